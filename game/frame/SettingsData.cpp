#include "game/frame/SettingsData.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/core/Resources.h"
#include "game/levels/DataLimits.h"
#include "game/levels/FieldTable.h"

namespace game {

namespace {

using Json = nlohmann::json;
using BuildType = SettingsData::ReleaseSettings::BuildType;
using LoadingType = SettingsData::LoadSettings::LoadingType;
using LoadingStyle = SettingsData::LoadSettings::LoadingStyle;

// Typed reads come from the engine's asset reader; on top of it the settings reader checks that
// each nested record is an object, that no field is misspelt (it would silently keep its
// default) and that durations and colours are in range.
class SettingsReader {
public:
    // Keeps references to the JSON and the error list and a view of the file name, so all three
    // must outlive the reader.
    SettingsReader(const Json& root, std::string_view fileName, std::vector<std::string>& errors)
        : root_(root), reader_(root, std::string(fileName)), file_(fileName), errors_(errors) {}

    // The body runs before the members are destroyed, so reader_ still holds its messages here.
    // They land behind the unknown-field messages of the same load.
    ~SettingsReader() { errors_.insert(errors_.end(), reader_.errors().begin(), reader_.errors().end()); }

    engine::AssetReader& fields() { return reader_; }

    // True when `pointer` names an object; a present value of another type is reported.
    bool Record(const std::string& pointer, std::initializer_list<std::string_view> known) {
        const Json* v = pointer.empty() ? &root_ : reader_.At(pointer);
        // An absent record returns false with no message added here, and the caller then skips its
        // fields, leaving their defaults.
        if (!v) return false;
        if (!v->is_object()) {
            reader_.Fail(pointer.empty() ? "/" : pointer, "an object");
            return false;
        }
        // An unknown key is reported without failing the record, so its known fields are still
        // read. A key "a/b" in "/uiSettings" is reported as "/uiSettings/a~1b".
        for (auto it = v->begin(); it != v->end(); ++it) {
            bool found = false;
            for (std::string_view k : known) found = found || it.key() == k;
            if (!found)
                errors_.push_back(std::string(file_) + ": " + pointer + "/" + Escape(it.key()) +
                                  ": unknown field");
        }
        return true;
    }

    // A number held to `range` (game/levels/DataLimits.h); out of range it keeps its value.
    void Number(const std::string& pointer, float& out, const limits::Range& range) {
        float v = out;
        if (!reader_.Read(pointer, v)) return;
        if (!range.Holds(v)) {
            reader_.Fail(pointer, limits::Expected("a number", range) + ", got " +
                                      content::fieldtable::Number(static_cast<double>(v)) + " (keeping " +
                                      content::fieldtable::Number(static_cast<double>(out)) + ")");
            return;
        }
        out = v;
    }

    // A text of at most limits::kMaxSettingsText bytes; a longer one keeps its value.
    void Text(const std::string& pointer, std::string& out) {
        std::string v;
        if (!reader_.Read(pointer, v)) return;
        if (v.size() > limits::kMaxSettingsText) {
            reader_.Fail(pointer, "a text of at most " + std::to_string(limits::kMaxSettingsText) +
                                      " characters, got " + std::to_string(v.size()));
            return;
        }
        out = std::move(v);
    }

    void Color(const std::string& pointer, glm::vec4& out) {
        float rgba[4] = {out.x, out.y, out.z, out.w};  // r, g, b, a
        if (!reader_.ReadColor(pointer, rgba)) return;
        for (float c : rgba) {
            // Written as a negated range so that NaN, which fails both comparisons, is rejected
            // too. One bad channel, such as r = 1.5, leaves the whole colour unchanged.
            if (!(c >= 0.0f && c <= 1.0f)) {
                reader_.Fail(pointer, "a colour with r, g, b and a in 0..1");
                return;
            }
        }
        out = glm::vec4(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

private:
    // A JSON pointer segment: '~' and '/' are written ~0 and ~1.
    static std::string Escape(std::string_view key) {
        std::string s;
        for (char c : key) {
            if (c == '~') {
                s += "~0";
            } else if (c == '/') {
                s += "~1";
            } else {
                s += c;
            }
        }
        return s;
    }

    const Json& root_;
    engine::AssetReader reader_;
    std::string_view file_;
    std::vector<std::string>& errors_;
};

}  // namespace

// These three functions return string literals, so the pointers stay valid and need no freeing. A
// value other than the one tested gets the second name.
const char* ToString(BuildType value) {
    return value == BuildType::release ? "release" : "development";
}
const char* ToString(LoadingType value) {
    return value == LoadingType::async ? "async" : "directly";
}
const char* ToString(LoadingStyle value) {
    return value == LoadingStyle::loadingScreen ? "loadingScreen" : "black";
}

bool SettingsDataFromJson(const nlohmann::json& j, std::string_view fileName, SettingsData& out,
                          std::vector<std::string>& errors) {
    const std::size_t errorsBefore = errors.size();
    {
        SettingsReader r(j, fileName, errors);
        engine::AssetReader& f = r.fields();
        if (r.Record("", {"releaseSettings", "loadSettings", "otherSettings", "uiSettings"})) {
            if (r.Record("/releaseSettings", {"buildType", "privacyPolicyTitle", "privacyPolicyURL",
                                              "privacyPolicyDescription"})) {
                SettingsData::ReleaseSettings& s = out.releaseSettings;
                f.ReadEnum("/releaseSettings/buildType", s.buildType,
                           {{"release", BuildType::release}, {"development", BuildType::development}});
                r.Text("/releaseSettings/privacyPolicyTitle", s.privacyPolicyTitle);
                r.Text("/releaseSettings/privacyPolicyURL", s.privacyPolicyURL);
                r.Text("/releaseSettings/privacyPolicyDescription", s.privacyPolicyDescription);
            }
            if (r.Record("/loadSettings", {"loadSaveData", "loadingType", "loadingStyle", "loadingColor"})) {
                SettingsData::LoadSettings& s = out.loadSettings;
                f.Read("/loadSettings/loadSaveData", s.loadSaveData);
                f.ReadEnum("/loadSettings/loadingType", s.loadingType,
                           {{"directly", LoadingType::directly}, {"async", LoadingType::async}});
                f.ReadEnum("/loadSettings/loadingStyle", s.loadingStyle,
                           {{"black", LoadingStyle::black}, {"loadingScreen", LoadingStyle::loadingScreen}});
                r.Color("/loadSettings/loadingColor", s.loadingColor);
            }
            if (r.Record("/otherSettings", {"haptics", "fadeTime", "timeDistance", "imageFadeInTime"})) {
                SettingsData::OtherSettings& s = out.otherSettings;
                f.Read("/otherSettings/haptics", s.haptics);
                r.Number("/otherSettings/fadeTime", s.fadeTime, limits::kFadeSeconds);
                r.Number("/otherSettings/timeDistance", s.timeDistance, limits::kTimeDistance);
                r.Number("/otherSettings/imageFadeInTime", s.imageFadeInTime, limits::kFadeSeconds);
            }
            if (r.Record("/uiSettings", {"textStyles", "levelText", "includeCurrentLevel",
                                         "levelCompletedText", "levelFailedText"})) {
                SettingsData::UISettings& s = out.uiSettings;
                r.Text("/uiSettings/textStyles", s.textStyles);
                r.Text("/uiSettings/levelText", s.levelText);
                f.Read("/uiSettings/includeCurrentLevel", s.includeCurrentLevel);
                r.Text("/uiSettings/levelCompletedText", s.levelCompletedText);
                r.Text("/uiSettings/levelFailedText", s.levelFailedText);
            }
        }
    }  // the reader hands its messages over when it goes out of scope
    return errors.size() == errorsBefore;
}

}  // namespace game
