// AnimationController: the thin driver of a robot's animation state machine, shared by the player's
// robot and every enemy. It only sets the bool parameters and plays the states the robots define.
#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Core.h"
#include "engine/motion/Animator.h"

namespace game {

// Parameters every robot's Animator declares: bools "move", "shoot", "melee", "punch"; states
// "Shoot", "Melee" and "Punch" (played from their beginning).
class AnimationController : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;  // the robot's state machine; null: every call does nothing

    void Move();            // "move" = true
    void MoveStop();        // "move" = false
    void ShootAnim();       // play "Shoot"; "shoot" = true
    void ShootAnimStop();   // "shoot" = false
    void MeleeAnim();       // play "Melee"
    void MeleeAnimStop();   // "melee" = false
    void PunchAnim();       // play "Punch"
    void PunchAnimStop();   // "punch" = false
    void AttackAnimStop();  // melee, punch, then shoot stopped
    void Idle() {}

private:
    enum Parameter { kMove, kShoot, kMelee, kPunch, kParameterCount };
    // Where each parameter sits in the animator last driven: found by name once per animator, and
    // again while it is missing once the animator has more parameters than when it was looked for.
    struct Place {
        engine::ObjectId animator;
        bool known = false;
        std::size_t parametersSeen = 0;
        int index = -1;
    };
    void Set(engine::Animator& a, Parameter parameter, bool value);
    void Set(Parameter parameter, bool value);
    std::array<Place, kParameterCount> places_{};
};

}  // namespace game
