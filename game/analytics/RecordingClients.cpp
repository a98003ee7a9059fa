/*
 * Records analytics calls in memory by installing clients that append to one shared
 * AnalyticsRecorder. Each client method adds an entry through Add and then fills in the fields
 * that its call has; the others keep their defaults. Because the three clients and the level
 * objects share the same list, the order of calls across services is preserved.
 */
#include "game/analytics/RecordingClients.h"

#include <utility>

namespace game {

namespace {

using Client = AnalyticsCall::Client;

// The reference is good only until the next Add, since growing the vector may move its entries.
// Callers fill in the fields at once and don't keep it.
AnalyticsCall& Add(AnalyticsRecorder& r, Client client, const char* call) {
    AnalyticsCall& c = r.calls.emplace_back();
    c.client = client;
    c.call = call;
    return c;
}

class RecordingProgressionClient final : public ProgressionClient {
public:
    explicit RecordingProgressionClient(std::shared_ptr<AnalyticsRecorder> r) : r_(std::move(r)) {}
    void Initialize() override { Add(*r_, Client::Progression, "Initialize"); }
    void ProgressionEvent(ProgressionStatus status, const std::string& progressionName) override {
        AnalyticsCall& c = Add(*r_, Client::Progression, "ProgressionEvent");
        c.name = progressionName;
        c.status = status;
    }
    void DesignEvent(const std::string& eventName, const EventParams& fields, bool mergeFields) override {
        AnalyticsCall& c = Add(*r_, Client::Progression, "DesignEvent");
        c.name = eventName;
        // A copy, so the record still shows what was reported if the caller changes its parameters
        // afterwards.
        c.params = fields;
        c.mergeFields = mergeFields;
    }

private:
    std::shared_ptr<AnalyticsRecorder> r_;
};

class RecordingSocialClient final : public SocialClient {
public:
    explicit RecordingSocialClient(std::shared_ptr<AnalyticsRecorder> r) : r_(std::move(r)) {}
    void Initialize(const std::string& appId, const std::string& locale) override {
        AnalyticsCall& c = Add(*r_, Client::Social, "Initialize");
        c.name = appId;
        c.locale = locale;
    }
    void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                     const EventParams& parameters) override {
        AnalyticsCall& c = Add(*r_, Client::Social, "LogAppEvent");
        c.name = eventName;
        // Stored as an optional, so a test can tell a missing value from a reported 0.
        c.valueToSum = valueToSum;
        c.params = parameters;
    }

private:
    std::shared_ptr<AnalyticsRecorder> r_;
};

class RecordingPublisherLevel final : public PublisherLevel {
public:
    RecordingPublisherLevel(std::shared_ptr<AnalyticsRecorder> r, int level)
        : r_(std::move(r)), level_(level) {}
    void ProgressionStart() override { Record("ProgressionStart"); }
    void ProgressionComplete() override { Record("ProgressionComplete"); }
    void ProgressionFailed() override { Record("ProgressionFailed"); }

private:
    // Sets the level on the entry just added, so calls on several level objects stay
    // distinguishable in the one list.
    void Record(const char* call) { Add(*r_, Client::Publisher, call).level = level_; }
    std::shared_ptr<AnalyticsRecorder> r_;
    int level_;
};

class RecordingPublisherClient final : public PublisherClient {
public:
    explicit RecordingPublisherClient(std::shared_ptr<AnalyticsRecorder> r) : r_(std::move(r)) {}
    std::shared_ptr<PublisherLevel> GetLevel(int oneBasedLevel) override {
        Add(*r_, Client::Publisher, "GetLevel").level = oneBasedLevel;
        // The level object shares ownership of the recorder, so one kept by the game goes on
        // recording even after other clients are installed.
        return std::make_shared<RecordingPublisherLevel>(r_, oneBasedLevel);
    }

private:
    std::shared_ptr<AnalyticsRecorder> r_;
};

}  // namespace

// The recorder must not be null, because the clients dereference it on each call without a check.
// Existing entries are kept, so installing the same recorder again continues its list.
void AnalyticsRecorder::Install(const std::shared_ptr<AnalyticsRecorder>& recorder) {
    Analytics::SetClients(std::make_shared<RecordingProgressionClient>(recorder),
                          std::make_shared<RecordingSocialClient>(recorder),
                          std::make_shared<RecordingPublisherClient>(recorder));
}

// Returns copies, which stay valid while more calls are recorded but do not pick them up.
std::vector<AnalyticsCall> AnalyticsRecorder::Of(AnalyticsCall::Client client) const {
    std::vector<AnalyticsCall> out;
    for (const AnalyticsCall& c : calls)
        if (c.client == client) out.push_back(c);
    return out;
}

}  // namespace game
