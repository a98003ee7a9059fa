/*
 * Sends analytics calls to three clients held in one process-wide registry, with a do-nothing
 * client standing in for an empty slot. The file-backed clients turn each call into an ordered
 * JSON object and pass it to a JsonLineFile, which opens its file at the first write and appends
 * one line. StartClients fills the registry if nobody has, then initialises, so the first lines
 * reach the right clients. The accessors return plain references, which can dangle once SetClients
 * or ResetClients replaces the client.
 */
#include "game/analytics/AnalyticsClients.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace game {

const char* ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only when a number outside 1 to 3 was cast to the enum. With no default case above,
    // compilers can warn about a status that lacks a name here.
    return "Unknown";
}

namespace {

using Json = nlohmann::ordered_json;

// ---- null clients: the state before boot installs anything -------------------------------------

class NullProgressionClient final : public ProgressionClient {
public:
    void Initialize() override {}
    void ProgressionEvent(ProgressionStatus, const std::string&) override {}
    void DesignEvent(const std::string&, const EventParams&, bool) override {}
};

class NullSocialClient final : public SocialClient {
public:
    void Initialize(const std::string&, const std::string&) override {}
    void LogAppEvent(const std::string&, std::optional<float>, const EventParams&) override {}
};

class NullPublisherLevel final : public PublisherLevel {
public:
    void ProgressionStart() override {}
    void ProgressionComplete() override {}
    void ProgressionFailed() override {}
};

class NullPublisherClient final : public PublisherClient {
public:
    // Returns a real object rather than null, so callers can report on a level without checking
    // whether clients are installed.
    std::shared_ptr<PublisherLevel> GetLevel(int) override { return std::make_shared<NullPublisherLevel>(); }
};

// ---- shipped clients: JSON lines in the data folder ---------------------------------------------

// One append-only file of JSON lines. Kept open between writes; every line is flushed so a crash
// loses nothing already reported. Failures warn once and are otherwise ignored (fire-and-forget);
// the next write tries again.
class JsonLineFile {
public:
    JsonLineFile(std::string dataFolder, std::string fileName)
        : dataFolder_(std::move(dataFolder)), fileName_(std::move(fileName)) {}

    // The compact dump (indent -1) has no line breaks of its own, and JSON escapes those inside
    // strings, so one call is exactly one line. If the file can't be opened, this line is dropped,
    // not queued.
    void Write(const Json& line) {
        if (!EnsureOpen()) return;
        // Event names and texts come from game data; a bad UTF-8 byte must not throw.
        out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        out_.flush();
        // Tested after the flush because a buffered stream may notice a full or missing disk only
        // when it hands the bytes over.
        if (!out_) {
            Fail("cannot write " + path_.string());
            // Closing makes the next EnsureOpen reopen the file. If it stayed open in its failed
            // state, EnsureOpen would return true and the stream would swallow every later line.
            out_.close();
        }
    }

private:
    // Opens on demand, so nothing is created on disk before the first write. After a failure each
    // later write comes through here again, so a folder that becomes available later is picked up.
    bool EnsureOpen() {
        if (out_.is_open()) return true;
        if (dataFolder_.empty()) {
            Fail("no data folder; " + fileName_ + " is not written");
            return false;
        }
        const std::filesystem::path folder = std::filesystem::path(dataFolder_) / "analytics";
        std::error_code ec;
        // The error_code overload reports failure without throwing. An existing folder is no
        // error, and ec only adds a reason to the warning if the open below fails too.
        std::filesystem::create_directories(folder, ec);
        path_ = folder / fileName_;
        out_.clear();
        // Append mode keeps the lines of earlier runs, and binary mode keeps '\n' a single byte on
        // Windows too.
        out_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
        if (!out_.is_open()) {
            Fail("cannot open " + path_.string() + (ec ? " (" + ec.message() + ")" : std::string()));
            return false;
        }
        return true;
    }

    // The flag is shared by all failure causes and is not reset by a later success, so a file that
    // recovers and fails again stays silent.
    void Fail(const std::string& why) {
        if (warned_) return;
        warned_ = true;
        engine::Log::Warning("Analytics: " + why);
    }

    std::string dataFolder_;
    std::string fileName_;
    std::filesystem::path path_;
    std::ofstream out_;
    bool warned_ = false;
};

// For example, level 7 with result "win" becomes [["level",7],["result","win"]]. A monostate value
// matches neither get_if and stays null, and empty params give [] rather than null.
Json ParamsJson(const EventParams& params) {
    // An array of [key, value] pairs keeps the insertion order visible to any reader.
    Json list = Json::array();
    for (const auto& [key, value] : params) {
        Json v;  // null for a missing value
        if (const auto* i = std::get_if<std::int32_t>(&value))
            v = *i;
        else if (const auto* s = std::get_if<std::string>(&value))
            v = *s;
        list.push_back(Json::array({key, std::move(v)}));
    }
    return list;
}

class FileProgressionClient final : public ProgressionClient {
public:
    explicit FileProgressionClient(const std::string& folder) : file_(folder, "progression.jsonl") {}
    // The JSON library reads a brace list made up of string-first pairs as an object, so this line
    // is {"call":"Initialize"}.
    void Initialize() override { file_.Write(Json{{"call", "Initialize"}}); }
    void ProgressionEvent(ProgressionStatus status, const std::string& progressionName) override {
        // A completed level 7 gives
        // {"call":"ProgressionEvent","status":2,"statusName":"Complete","name":"levelComplete_0007"};
        // ordered_json keeps the keys in this order.
        file_.Write(Json{{"call", "ProgressionEvent"},
                         {"status", static_cast<int>(status)},
                         {"statusName", ToString(status)},
                         {"name", progressionName}});
    }
    void DesignEvent(const std::string& eventName, const EventParams& fields, bool mergeFields) override {
        file_.Write(Json{{"call", "DesignEvent"},
                         {"name", eventName},
                         {"fields", ParamsJson(fields)},
                         {"mergeFields", mergeFields}});
    }

private:
    JsonLineFile file_;
};

class FileSocialClient final : public SocialClient {
public:
    explicit FileSocialClient(const std::string& folder) : file_(folder, "social.jsonl") {}
    void Initialize(const std::string& appId, const std::string& locale) override {
        file_.Write(Json{{"call", "Initialize"}, {"appId", appId}, {"locale", locale}});
    }
    void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                     const EventParams& parameters) override {
        Json line{{"call", "LogAppEvent"}, {"name", eventName}};
        // The key is written even without a value, as null, so a reader can tell "no value" from a
        // reported 0.
        line["valueToSum"] = valueToSum ? Json(*valueToSum) : Json(nullptr);
        line["parameters"] = ParamsJson(parameters);
        file_.Write(line);
    }

private:
    JsonLineFile file_;
};

class FilePublisherLevel final : public PublisherLevel {
public:
    // The level number is fixed here and stamped on each line, so lines of several levels in the
    // same file can be told apart.
    FilePublisherLevel(std::shared_ptr<JsonLineFile> file, int level)
        : file_(std::move(file)), level_(level) {}
    void ProgressionStart() override { Write("ProgressionStart"); }
    void ProgressionComplete() override { Write("ProgressionComplete"); }
    void ProgressionFailed() override { Write("ProgressionFailed"); }

private:
    void Write(const char* call) { file_->Write(Json{{"call", call}, {"level", level_}}); }
    std::shared_ptr<JsonLineFile> file_;  // shared with the client: a kept level outlives a client swap
    int level_;
};

class FilePublisherClient final : public PublisherClient {
public:
    // The client and all its levels write through this one JsonLineFile, so their lines keep call
    // order and share a single warning flag.
    explicit FilePublisherClient(const std::string& folder)
        : file_(std::make_shared<JsonLineFile>(folder, "publisher.jsonl")) {}
    // Nothing is cached or range-checked: asking twice for level 3 writes two GetLevel lines and
    // returns two objects, both appending to the same file.
    std::shared_ptr<PublisherLevel> GetLevel(int oneBasedLevel) override {
        file_->Write(Json{{"call", "GetLevel"}, {"level", oneBasedLevel}});
        return std::make_shared<FilePublisherLevel>(file_, oneBasedLevel);
    }

private:
    std::shared_ptr<JsonLineFile> file_;
};

// ---- registry -----------------------------------------------------------------------------------

struct Registry {
    std::shared_ptr<ProgressionClient> progression;
    std::shared_ptr<SocialClient> social;
    std::shared_ptr<PublisherClient> publisher;
    // Kept apart from the pointers so that installing three nulls still counts as a choice, which
    // StartClients then leaves alone.
    bool installed = false;
};

// Built on first use, so it is ready even if static initialisation elsewhere calls it.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// Replaces all three slots together. The registry's hold on the old clients ends here, which
// destroys those that nobody else owns.
void Analytics::SetClients(std::shared_ptr<ProgressionClient> progression,
                           std::shared_ptr<SocialClient> social, std::shared_ptr<PublisherClient> publisher) {
    Registry& r = registry();
    r.progression = std::move(progression);
    r.social = std::move(social);
    r.publisher = std::move(publisher);
    r.installed = true;
}

void Analytics::UseShippedClients(engine::Platform& platform) {
    // Read once: a data folder that changes later has no effect until this is called again.
    const std::string folder = platform.DataFolder();
    SetClients(std::make_shared<FileProgressionClient>(folder), std::make_shared<FileSocialClient>(folder),
               std::make_shared<FilePublisherClient>(folder));
}

void Analytics::StartClients(engine::Platform& platform) {
    // Has to come before the Initialize calls, which would otherwise go to the null clients and be
    // lost.
    if (!HasClients()) UseShippedClients(platform);
    social().Initialize(std::string(kSocialAppId), std::string(kSocialLocale));
    progression().Initialize();
}

bool Analytics::HasClients() {
    return registry().installed;
}

void Analytics::ResetClients() {
    // Clears the installed flag too, so the next StartClients installs the file clients again.
    registry() = Registry{};
}

// Fetch the client anew for each report instead of keeping the reference. The static null client
// holds no state, so sharing it is harmless; social() and publisher() work the same way.
ProgressionClient& Analytics::progression() {
    static NullProgressionClient none;
    const auto& c = registry().progression;
    return c ? *c : none;
}

SocialClient& Analytics::social() {
    static NullSocialClient none;
    const auto& c = registry().social;
    return c ? *c : none;
}

PublisherClient& Analytics::publisher() {
    static NullPublisherClient none;
    const auto& c = registry().publisher;
    return c ? *c : none;
}

}  // namespace game
