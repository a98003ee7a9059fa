#include "game/ui/TextScript.h"

#include <algorithm>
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

int SizeInUse(const engine::Text& text) {
    return text.resizeTextForBestFit() ? text.fontSizeUsedForBestFit() : text.fontSize();
}
}  // namespace

void TextScript::Reset() {
    text = GetComponent<engine::Text>();
    if (!text) return;
    realFontSize = text->fontSize();
    boundsWritten_ = false;
    TakeDesignBounds();
}

// trunc(scale × size), kept within ±kMaxFontSize; a non-finite product leaves the design size.
int TextScript::ScaledSize(float scale, int designSize) {
    const float scaled = scale * static_cast<float>(designSize);
    if (!std::isfinite(scaled)) return designSize;
    return static_cast<int>(std::clamp(scaled, static_cast<float>(-kMaxFontSize), static_cast<float>(kMaxFontSize)));
}

// A bound still equal to what we wrote is ours (scaled); one that differs was set by someone else and
// becomes the design bound.
void TextScript::TakeDesignBounds() {
    if (!boundsWritten_ || text->resizeTextMinSize() != writtenMinSize_) designMinSize_ = text->resizeTextMinSize();
    if (!boundsWritten_ || text->resizeTextMaxSize() != writtenMaxSize_) designMaxSize_ = text->resizeTextMaxSize();
}

void TextScript::RestoreDesignBounds() {
    text->SetResizeTextMinSize(writtenMinSize_ = designMinSize_);
    text->SetResizeTextMaxSize(writtenMaxSize_ = designMaxSize_);
    boundsWritten_ = true;
}

void TextScript::Init() {
    text = GetComponent<engine::Text>();
    effectsApplied_ = false;
    if (!text) {
        engine::Log::Error("TextScript: no Text on " + SA::GetHierachyPath(transform()));
        return;
    }
    text->SetFontSize(realFontSize);
    TakeDesignBounds();
    RestoreDesignBounds();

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
    // A font loaded before is found without building the message (an enable must not allocate).
    if (engine::UiSystem* ui = engine().FindSystem<engine::UiSystem>()) {
        const engine::Font* loaded = ui->fonts().Find(fontSettings.font);
        text->SetFont(loaded ? loaded : &ui->fonts().Load(fontSettings.font, fontSettings.name + ".json: /font"));
    }

    const float scale = fontSettings.fontScaleSize;
    text->SetFontSize(ScaledSize(scale, realFontSize));
    // Best fit picks its size between the bounds, never the font size: scale the bounds as well, or
    // the style's scale would not change what is drawn. The layout keeps the lower bound at 1 or more.
    text->SetResizeTextMaxSize(writtenMaxSize_ = ScaledSize(scale, designMaxSize_));
    text->SetResizeTextMinSize(writtenMinSize_ = std::min(ScaledSize(scale, designMinSize_), writtenMaxSize_));

    if (textType == TextType::b1) return;  // button texts keep their own effects

    engine::GameObject& go = gameObject();
    NicerShadow& shadow = GetOrAdd<NicerShadow>(go);
    shadow.SetEnabled(style->shadow);
    shadow.SetEffectColor(style->shadowEffectColor);
    engine::Outline& outline = GetOrAdd<engine::Outline>(go);
    outline.SetEnabled(style->outline);
    outline.SetEffectColor(style->outlineEffectColor);

    shadowDistance_ = style->shadowEffectDistance;
    outlineDistance_ = style->outlineEffectDistance;
    effectsApplied_ = true;
    // Before its first layout a best-fit text reports the size 0: the distances are 0 until the
    // layout's size arrives through ModifyMesh.
    ScaleEffects(SizeInUse(*text));
}

void TextScript::ScaleEffects(int sizeInUse) {
    effectsSize_ = sizeInUse;
    const float k = static_cast<float>(sizeInUse) / kReferenceSize;
    engine::GameObject& go = gameObject();
    if (NicerShadow* shadow = go.GetComponent<NicerShadow>()) shadow->SetEffectDistance(shadowDistance_ * k);
    if (engine::Outline* outline = go.GetComponent<engine::Outline>()) outline->SetEffectDistance(outlineDistance_ * k);
}

void TextScript::ModifyMesh(std::vector<engine::UiVertex>&, const engine::Graphic& graphic) {
    if (!effectsApplied_ || !text || &graphic != text) return;
    const int size = SizeInUse(*text);
    if (size != effectsSize_) ScaleEffects(size);
}

}  // namespace game
