#include "game/ui/TextScript.h"

#include <cmath>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "game/frame/SA.h"
#include "game/ui/NicerShadow.h"
#include "game/ui/TextSettingsData.h"

namespace game {

namespace {
template <class T>
T& GetOrAdd(engine::GameObject& go) {
    if (T* existing = go.GetComponent<T>()) return *existing;
    return go.AddComponent<T>();
}
}  // namespace

void TextScript::Reset() {
    text = GetComponent<engine::Text>();
    if (text) realFontSize = text->fontSize;
}

void TextScript::Init() {
    text = GetComponent<engine::Text>();
    if (!text) {
        engine::Log::Error("TextScript: no Text on " + SA::GetHierachyPath(transform()));
        return;
    }
    text->fontSize = realFontSize;

    const TextSettingsData::TextSettings* style =
        SA::TextSettingsData ? SA::TextSettingsData->Find(textType) : nullptr;
    if (!style) {
        if (textType != TextType::none) engine::Log::Error("TextSettings null");
        return;
    }
    if (!style->fontSettings) {
        engine::Log::Error("textSettings " + std::string(TextTypeName(textType)) + " FontSettings null");
        return;
    }
    const FontSettings& fontSettings = *style->fontSettings;
    if (fontSettings.font.empty()) {
        engine::Log::Error("textSettings " + std::string(TextTypeName(textType)) + " FontSettings Font null");
        return;
    }
    // Fonts live in the UI system's library; a missing file is reported there once and falls back to
    // the built-in font.
    if (engine::UiSystem* ui = engine().FindSystem<engine::UiSystem>())
        text->font = &ui->fonts().Load(fontSettings.font, fontSettings.name + ".json: /font");

    const float scaled = fontSettings.fontScaleSize * static_cast<float>(realFontSize);
    if (std::isfinite(scaled))
        text->fontSize = static_cast<int>(
            std::clamp(scaled, static_cast<float>(-kMaxFontSize), static_cast<float>(kMaxFontSize)));

    if (textType == TextType::b1) return;  // button texts keep their own effects

    const int sizeInUse = text->resizeTextForBestFit ? text->fontSizeUsedForBestFit() : text->fontSize;
    const float k = static_cast<float>(sizeInUse) / kReferenceSize;
    engine::GameObject& go = gameObject();

    NicerShadow& shadow = GetOrAdd<NicerShadow>(go);
    shadow.SetEnabled(style->shadow);
    shadow.SetEffectDistance(style->shadowEffectDistance * k);
    shadow.SetEffectColor(style->shadowEffectColor);

    engine::Outline& outline = GetOrAdd<engine::Outline>(go);
    outline.SetEnabled(style->outline);
    outline.SetEffectDistance(style->outlineEffectDistance * k);
    outline.SetEffectColor(style->outlineEffectColor);
}

}  // namespace game
