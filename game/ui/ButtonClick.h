// ButtonClick: the kit's button. It shrinks while pressed, springs back when released, fires its
// action once per click (or once ever), and gives a light haptic tick.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Core.h"
#include "engine/ui/PointerEvents.h"

namespace game {

class ButtonClick : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler {
public:
    bool singleClick = false;  // only the first fire in the button's life goes through
    bool callOnHold = false;   // fire on press instead of on click
    engine::Event<> onClick;
    bool _clickedOnce = false;
    bool joystick = false;  // no press animation
    bool startAnimate = false;
    bool animateUp = false;
    engine::Transform* tr = nullptr;
    glm::vec3 currentScale{1.0f};  // the scale before the first press after an enable
    bool firstDown = false;

    void CallFunction();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;
    void OnPointerClick(const engine::PointerEventData& data) override;

    // Pressed scale as a share of the design scale, and the spring speed in scale units per real second.
    static constexpr float kPressedScale = 0.875f;
    static constexpr float kSpeed = 3.0f;
};

}  // namespace game
