// Fuzz target: arbitrary text read as the designer-edited assets the game loads at boot — the
// settings asset, the text-style asset and a font-settings asset — through the same parse and the
// same loaders the game uses. Damaged text must end in messages and sane values, never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resources.h"
#include "fuzz/fuzz_check.h"
#include "game/frame/SettingsData.h"
#include "game/levels/DataLimits.h"
#include "game/ui/TextSettingsData.h"

namespace {

bool Finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool UnitColor(glm::vec4 c) {
    for (int i = 0; i < 4; ++i)
        if (!(c[i] >= 0.0f && c[i] <= 1.0f)) return false;
    return true;
}

void CheckFontSettings(const std::shared_ptr<const game::FontSettings>& fs) {
    if (!fs) return;
    fuzz::Check(std::isfinite(fs->fontScaleSize) && fs->fontScaleSize > 0.0f, "font scale not above 0");
}

void CheckStyle(const game::TextSettingsData::TextSettings& s) {
    CheckFontSettings(s.fontSettings);
    fuzz::Check(Finite(s.outlineEffectDistance) && Finite(s.shadowEffectDistance),
                "effect distance not finite");
    fuzz::Check(UnitColor(s.outlineEffectColor) && UnitColor(s.shadowEffectColor),
                "effect colour outside 0..1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    // The styles resolve the FontSettings assets they name against the shipped ones.
    static const engine::Resources resources(MAGBOTS_ASSET_DIR "/Resources");
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string error;
    const auto json = engine::Resources::ParseJson(text, "SettingsData.json", &error);
    if (!json) {
        fuzz::Check(error.rfind("SettingsData.json: ", 0) == 0, "a parse failure without the file name");
        return 0;
    }

    // As the boot reads it: an object only, every problem one message naming the file.
    if (json->is_object()) {
        game::SettingsData settings;
        std::vector<std::string> errors;
        const bool ok = game::SettingsDataFromJson(*json, "SettingsData.json", settings, errors);
        fuzz::Check(ok == errors.empty(), "the result disagrees with the messages");
        for (const std::string& e : errors)
            fuzz::Check(e.rfind("SettingsData.json: ", 0) == 0, "a settings message without the file name");
        fuzz::Check(std::isfinite(settings.otherSettings.fadeTime) && settings.otherSettings.fadeTime >= 0.0f,
                    "fade time below 0");
        fuzz::Check(std::isfinite(settings.otherSettings.imageFadeInTime) &&
                        settings.otherSettings.imageFadeInTime >= 0.0f,
                    "image fade-in time below 0");
        fuzz::Check(std::isfinite(settings.otherSettings.timeDistance), "time distance not finite");
        // Every fade ends.
        fuzz::Check(game::limits::kFadeSeconds.Holds(settings.otherSettings.fadeTime) &&
                        game::limits::kFadeSeconds.Holds(settings.otherSettings.imageFadeInTime),
                    "a fade outside its range");
        fuzz::Check(UnitColor(settings.loadSettings.loadingColor), "loading colour outside 0..1");
    }

    if (const auto styles = game::TextSettingsDataFromJson(*json, "TextSettingsData", resources)) {
        for (game::TextType type : {game::TextType::t1, game::TextType::t2, game::TextType::t3,
                                    game::TextType::t4, game::TextType::b1}) {
            const auto* style = styles->Find(type);
            fuzz::Check(style != nullptr, "a style type without a style");
            CheckStyle(*style);
        }
    } else {
        fuzz::Check(!json->is_object(), "an object gave no text styles");
    }
    CheckFontSettings(game::FontSettingsFromJson(*json, "FontSettings/Fuzz"));
    return 0;
}
