// SettingsData: the project's designer-edited settings asset (release flavour and privacy-policy
// texts, loading behaviour, fade timings, UI texts and the text-style asset), read once at boot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace game {

struct SettingsData {
    struct ReleaseSettings {
        // Only effect: a release build deactivates every object carrying a DisableOnRelease marker.
        enum class BuildType : std::int32_t { release = 0, development = 1 };

        BuildType buildType = BuildType::development;
        std::string privacyPolicyTitle;
        std::string privacyPolicyURL;
        std::string privacyPolicyDescription;
    };

    struct LoadSettings {
        enum class LoadingType : std::int32_t { directly = 0, async = 1 };
        enum class LoadingStyle : std::int32_t { black = 0, loadingScreen = 1 };

        bool loadSaveData = true;  // false: every run starts from a new record and saving does nothing
        LoadingType loadingType = LoadingType::directly;
        LoadingStyle loadingStyle = LoadingStyle::black;
        glm::vec4 loadingColor{0.0f, 0.0f, 0.0f, 1.0f};  // r, g, b, a in 0..1
    };

    struct OtherSettings {
        bool haptics = true;
        float fadeTime = 0.375f;  // seconds of the screen fade, >= 0
        float timeDistance = 0.5f;
        float imageFadeInTime = 0.25f;  // seconds, >= 0
    };

    struct UISettings {
        // Resources path of the text-style asset ("TextSettingsData"); empty = none.
        std::string textStyles;
        std::string levelText = "LEVEL";
        bool includeCurrentLevel = false;
        std::string levelCompletedText = "COMPLETED!";
        std::string levelFailedText = "FAILED!";
    };

    ReleaseSettings releaseSettings;
    LoadSettings loadSettings;
    OtherSettings otherSettings;
    UISettings uiSettings;
};

// Fills `out` from the asset's JSON. A missing field keeps the value `out` already has; a field of
// the wrong type, out of range, an unknown enumeration name or an unknown field is reported in
// `errors` as "<fileName>: <JSON pointer>: <what was expected>" and the field keeps its value.
// Enumerations are given by name ("directly") or by their integer value. Returns errors.empty().
bool SettingsDataFromJson(const nlohmann::json& j, std::string_view fileName, SettingsData& out,
                          std::vector<std::string>& errors);

const char* ToString(SettingsData::ReleaseSettings::BuildType value);
const char* ToString(SettingsData::LoadSettings::LoadingType value);
const char* ToString(SettingsData::LoadSettings::LoadingStyle value);

}  // namespace game
