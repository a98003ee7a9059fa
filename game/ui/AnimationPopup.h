// AnimationPopup: pops a scene object in whenever it is shown (scale from 0 through a slight
// overshoot to its design scale, 0.25 s of game time with the built-in curve) and can play backwards.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Core.h"
#include "engine/motion/AnimationCurve.h"
#include "game/util/ConditionalHideAttribute.h"

namespace game {

class AnimationPopup : public engine::Component {
public:
    // Curve time per second of game time: the built-in curve (0..1) plays in 0.25 s.
    static constexpr float kSpeed = 4.0f;

    engine::Transform* tr = nullptr;    // own transform, set at creation
    bool reverse = false;               // playing backwards (popping out)
    glm::vec3 currentScale{1.0f};       // the design scale, remembered at creation
    bool startAnimation = false;        // playing
    float t = 0.0f;                     // position on the curve
    bool ownCurve = false;              // keep the designer's scaleCurve instead of the built-in one
    engine::AnimationCurve scaleCurve;  // scale factor over curve time

    static constexpr FieldAnnotation kFieldAnnotations[] = {
        {"scaleCurve", ConditionalHideAttribute("ownCurve", true)},
    };

    // Plays the pop forwards (false) or backwards (true) from its start.
    void StartPopup(bool reverse);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    // Unless ownCurve: exactly the keys (0, 0), (0.5, 1.1), (1, 1) with smooth tangents.
    void SetUpCurve();
    void ApplyScale();
};

}  // namespace game
