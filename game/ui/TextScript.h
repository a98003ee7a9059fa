// TextScript: gives a UI text its named style (TextType) from the hub's text-style asset: font,
// scaled size, and a drop shadow and outline whose offsets grow with the font size.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/ui/TextType.h"

namespace game {

// Also a mesh modifier of its own text: each rebuild reports the size the layout chose, and when that
// size differs from the one the effects were scaled for (a best-fit text styled before its first
// layout has size 0), the shadow and outline distances are scaled again. Keep it before the effects
// on the object (Init adds them after it) so they draw with the new distances in the same rebuild.
class TextScript : public engine::Component, public engine::IMeshModifier {
public:
    // The font size at which a style's effect distances apply unscaled.
    static constexpr float kReferenceSize = 36.0f;
    // Upper bound of a scaled font size (a runaway scale must not overflow the int size).
    static constexpr int kMaxFontSize = 4096;

    std::int32_t realFontSize = 18;  // the design size before the style's scale
    TextType textType = TextType::none;
    engine::Text* text = nullptr;  // the text on this object; looked up by every Init

    // Applies the style: runs at creation, at every enable and at design-time validation. A text
    // sizing itself for best fit also gets its best-fit bounds scaled, so the style's scale changes
    // what is drawn (the design bounds are the text's own until something else changes them).
    void Init();
    // Design-time reset: takes the text's current size as the design size.
    void Reset();

    void Awake() override { Init(); }
    void OnEnable() override { Init(); }
    void OnValidate() override { Init(); }

    // Rescales the effects when the size in use changed since they were set; the stream is untouched.
    void ModifyMesh(std::vector<engine::UiVertex>& stream, const engine::Graphic& graphic) override;

    // The size the shadow and outline distances were last scaled for (-1: no effects applied).
    int effectsScaledForSize() const { return effectsApplied_ ? effectsSize_ : -1; }

private:
    static int ScaledSize(float scale, int designSize);
    void ScaleEffects(int sizeInUse);
    void TakeDesignBounds();
    void RestoreDesignBounds();

    // What the last successful Init applied, so a later size can rescale the effects without it.
    bool effectsApplied_ = false;
    int effectsSize_ = 0;
    glm::vec2 shadowDistance_{0.0f};
    glm::vec2 outlineDistance_{0.0f};

    // Best-fit bounds before the style's scale, and the scaled bounds last written to the text: when
    // the text's bounds no longer equal what we wrote, someone set new design bounds.
    bool boundsWritten_ = false;
    int designMinSize_ = 0, designMaxSize_ = 0;
    int writtenMinSize_ = 0, writtenMaxSize_ = 0;
};

}  // namespace game
