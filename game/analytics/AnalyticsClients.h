// The three analytics services behind EventScript (progression/design events, a social SDK's app
// events, a publisher's per-level progression objects) and the process-wide registry that holds them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/analytics/EventParams.h"

namespace engine {
class Platform;
}

namespace game {

// Status of a progression event; the numbers are the service's own.
enum class ProgressionStatus : int { Start = 1, Complete = 2, Fail = 3 };
const char* ToString(ProgressionStatus status);

// Progression and design events. Fire-and-forget: nothing the game does depends on a result.
class ProgressionClient {
public:
    virtual ~ProgressionClient() = default;
    virtual void Initialize() = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progressionName) = 0;
    // mergeFields: merge with the service's global fields (the game always passes false).
    virtual void DesignEvent(const std::string& eventName, const EventParams& fields, bool mergeFields) = 0;
};

// A social SDK's app events.
class SocialClient {
public:
    virtual ~SocialClient() = default;
    virtual void Initialize(const std::string& appId, const std::string& locale) = 0;
    // valueToSum: the optional number the SDK sums per event (the game sends none).
    virtual void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                             const EventParams& parameters) = 0;
};

// One level's progression object of the publisher's SDK.
class PublisherLevel {
public:
    virtual ~PublisherLevel() = default;
    virtual void ProgressionStart() = 0;
    virtual void ProgressionComplete() = 0;
    virtual void ProgressionFailed() = 0;
};

class PublisherClient {
public:
    virtual ~PublisherClient() = default;
    // The progression object of a one-based level; never null. The caller may keep it for the level.
    virtual std::shared_ptr<PublisherLevel> GetLevel(int oneBasedLevel) = 0;
};

// The installed clients. Without any, reports go nowhere (null clients). Main thread only.
class Analytics {
public:
    // The social SDK's application id: a value of this build.
    static constexpr std::string_view kSocialAppId = "magbots-app";
    static constexpr std::string_view kSocialLocale = "en_US";

    // Installs clients; a null argument installs the null client for that service.
    static void SetClients(std::shared_ptr<ProgressionClient> progression,
                           std::shared_ptr<SocialClient> social, std::shared_ptr<PublisherClient> publisher);
    // The shipped clients: one JSON line per call appended to analytics/progression.jsonl,
    // analytics/social.jsonl and analytics/publisher.jsonl in the platform's data folder. Every line is
    // flushed; a failing write logs one warning per file and is otherwise ignored.
    static void UseShippedClients(engine::Platform& platform);
    // Boot: installs the shipped clients on `platform` unless clients were installed before (tests
    // install recording ones), then initialises the social client (kSocialAppId, kSocialLocale) and
    // the progression client, in that order.
    static void StartClients(engine::Platform& platform);
    static bool HasClients();
    // Back to the null clients (tests start each case from a fresh process state).
    static void ResetClients();

    static ProgressionClient& progression();
    static SocialClient& social();
    static PublisherClient& publisher();
};

}  // namespace game
