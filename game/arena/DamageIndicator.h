// DamageIndicator: a fixed pool of floating texts ("Size UP!", the praise texts, "+1s"). A caller hands
// it a position, a text, a colour name and one of two animation styles; a pooled label rises and
// scales along the style's curves, then hides. The pool is built at the first frame; showing a text
// only reuses the slots in a fixed cycle and allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "engine/motion/AnimationCurve.h"

namespace engine {
class RectTransform;
}

namespace game {

class DamageTextScript;

class DamageIndicator : public engine::Component {
public:
    enum class ColorType : std::int32_t { White = 0, Red = 1, Orange = 2, Yellow = 3, Green = 4, Blue = 5, Purple = 6 };

    struct ColorClass {
        std::string n;  // label of the entry (the colour type's name)
        ColorType colorType = ColorType::White;
        glm::vec4 color{1.0f};
    };

    static DamageIndicator* scr;
    // Texts up to this many characters show without allocating.
    static constexpr std::size_t kWarmUpLength = 24;

    unsigned count = 10;     // pool size
    std::string prefText;    // template: a DamageTextScript on its root, a text label below it
    float speed = 1.0f;      // curve time per second of frame time
    engine::AnimationCurve moveCurve;   // rise of the first style (canvas units)
    engine::AnimationCurve scaleCurve;  // scale of the first style
    engine::AnimationCurve moveCurve2;  // rise of the second style
    engine::AnimationCurve scaleCurve2;
    std::vector<ColorClass> colors;

    // position: window pixels for a screen-space pool (see ScreenPositionOf), world units for a
    // world-space one. time true selects moveCurve/scaleCurve, false the second pair.
    void Show(glm::vec3 position, std::string_view txt, ColorType color, bool time);
    // The first table entry of that type; white (with one warning per type) when the table has none.
    glm::vec4 GetColor(ColorType color);

    // The centre of a laid-out UI element in window pixels (its output space).
    static glm::vec3 ScreenPositionOf(const engine::RectTransform& rect);
    static const char* ToString(ColorType type);

    // The pool's texts (tests, tools).
    const std::vector<DamageTextScript*>& texts() const { return damageTexts; }
    int shownCount() const { return index; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SpawnIndicators();
    std::vector<DamageTextScript*> damageTexts;
    int index = 0;
    unsigned warnedTypes_ = 0;  // bit per colour type already reported missing
};

}  // namespace game
