// TextScript: gives a UI text its named style (TextType) from the hub's text-style asset: font,
// scaled size, and a drop shadow and outline whose offsets grow with the font size.
#pragma once

#include <cstdint>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "game/ui/TextType.h"

namespace game {

class TextScript : public engine::Component {
public:
    // The font size at which a style's effect distances apply unscaled.
    static constexpr float kReferenceSize = 36.0f;
    // Upper bound of a scaled font size (a runaway scale must not overflow the int size).
    static constexpr int kMaxFontSize = 4096;

    std::int32_t realFontSize = 18;  // the design size before the style's scale
    TextType textType = TextType::none;
    engine::Text* text = nullptr;  // the text on this object; looked up by every Init

    // Applies the style: runs at creation, at every enable and at design-time validation.
    void Init();
    // Design-time reset: takes the text's current size as the design size.
    void Reset();

    void Awake() override { Init(); }
    void OnEnable() override { Init(); }
    void OnValidate() override { Init(); }
};

}  // namespace game
