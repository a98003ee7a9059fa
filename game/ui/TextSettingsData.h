// Text styles: the TextSettingsData asset (five named styles t1..t4, b1) and the FontSettings assets
// they refer to (font and scale), their loading from assets/Resources/ and the hub's loader hook.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Resources.h"
#include "game/ui/TextType.h"
#include "game/util/ConditionalHideAttribute.h"

namespace game {

// A font and the factor applied to every design size that uses it.
class FontSettings {
public:
    // The built-in display font's file; the font library falls back to the built-in copy when the
    // assets folder lacks it.
    static constexpr const char* kDefaultFont = "fonts/LeagueSpartan-Black.otf";

    // A font file of the UI font library, relative to the assets folder; empty: no font. Read from an
    // asset, a missing or null "font" gives no font (the default here serves settings built in code).
    std::string font = kDefaultFont;
    float fontScaleSize = 1.0f;  // > 0; font size = trunc(fontScaleSize × design size)
    std::string name;            // the resources path it was loaded from ("FontSettings/Title"), for messages
};

class TextSettingsData {
public:
    struct TextSettings {
        std::shared_ptr<const FontSettings> fontSettings;  // null: the style is incomplete
        bool outline = false;
        glm::vec2 outlineEffectDistance{2.0f, 2.0f};  // canvas units at a 36-point text
        glm::vec4 outlineEffectColor{0.0f, 0.0f, 0.0f, 1.0f};
        bool shadow = false;
        glm::vec2 shadowEffectDistance{0.0f, -5.0f};  // canvas units at a 36-point text
        glm::vec4 shadowEffectColor{0.0f, 0.0f, 0.0f, 1.0f};

        static constexpr FieldAnnotation kFieldAnnotations[] = {
            {"outlineEffectDistance", ConditionalHideAttribute("outline", true, false)},
            {"outlineEffectColor", ConditionalHideAttribute("outline", true, false)},
            {"shadowEffectDistance", ConditionalHideAttribute("shadow", true, false)},
            {"shadowEffectColor", ConditionalHideAttribute("shadow", true, false)},
        };
    };

    TextSettings t1, t2, t3, t4, b1;
    std::string name;  // the resources path it was loaded from, for messages

    // The style of a type; null for `none` and values outside the enumeration.
    const TextSettings* Find(TextType type) const;

    // Design-time validation: reloads the settings and the text styles into the hub.
    static void OnValidate();
};

// Reads a TextSettingsData asset ("TextSettingsData") and the FontSettings assets its styles name.
// Every problem is logged as a warning naming the file and the field; a broken field keeps its
// default and a missing FontSettings leaves that style without one. Null when the asset itself is
// missing or not an object.
std::shared_ptr<const TextSettingsData> LoadTextSettingsData(const engine::Resources& resources,
                                                             const std::string& path);

// Reads one FontSettings asset; null (with a warning) when it is missing or not an object.
std::shared_ptr<const FontSettings> LoadFontSettings(const engine::Resources& resources,
                                                     const std::string& path);

// The two loaders above on an asset already parsed from `path` (no extension): the same checks and
// warnings, without reading the asset itself. The text styles still read the FontSettings assets
// they name from `resources`.
std::shared_ptr<const TextSettingsData> TextSettingsDataFromJson(const nlohmann::json& root,
                                                                 const std::string& path,
                                                                 const engine::Resources& resources);
std::shared_ptr<const FontSettings> FontSettingsFromJson(const nlohmann::json& root, const std::string& path);

// Makes the hub load its text styles through LoadTextSettingsData with the bound engine's resources.
// Call once before the boot loads the settings (SA::Hide::Load).
void InstallTextStyleLoader();

}  // namespace game
