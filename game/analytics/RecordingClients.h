// Recording analytics clients: every call of the three services lands, in call order, in one shared
// list. Used by tests and by tools that want to inspect the reports without files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/analytics/AnalyticsClients.h"

namespace game {

struct AnalyticsCall {
    enum class Client { Progression, Social, Publisher };
    Client client = Client::Progression;
    std::string call;    // "Initialize", "ProgressionEvent", "DesignEvent", "LogAppEvent", "GetLevel",
                         // "ProgressionStart", "ProgressionComplete", "ProgressionFailed"
    std::string name;    // progression or event name; the app id for the social Initialize
    std::string locale;  // social Initialize
    ProgressionStatus status = ProgressionStatus::Start;  // ProgressionEvent
    std::optional<float> valueToSum;                      // LogAppEvent
    EventParams params;                                   // DesignEvent fields, LogAppEvent parameters
    bool mergeFields = false;                             // DesignEvent
    int level = 0;                                        // publisher calls: the one-based level
};

class AnalyticsRecorder {
public:
    std::vector<AnalyticsCall> calls;

    // Installs three recording clients that append to `recorder` (they share its ownership).
    static void Install(const std::shared_ptr<AnalyticsRecorder>& recorder);

    // The calls of one client, in order.
    std::vector<AnalyticsCall> Of(AnalyticsCall::Client client) const;
};

}  // namespace game
