/*
 * Passes movement and attack cues to the robot's Animator and does nothing while that reference is
 * empty. Attacks start their state directly by name, while movement and every stop go through
 * bools, so the two kinds of call can be mixed freely.
 */
#include "game/arena/AnimationController.h"

namespace game {

void AnimationController::Set(std::string_view parameter, bool value) {
    if (engine::Animator* a = animator.get()) a->SetBool(parameter, value);
}

void AnimationController::Move() {
    Set("move", true);
}
void AnimationController::MoveStop() {
    Set("move", false);
}

void AnimationController::ShootAnim() {
    if (engine::Animator* a = animator.get()) {
        a->Play("Shoot");
        // Stays true until ShootAnimStop or AttackAnimStop clears it.
        a->SetBool("shoot", true);
    }
}
void AnimationController::ShootAnimStop() {
    Set("shoot", false);
}

void AnimationController::MeleeAnim() {
    if (engine::Animator* a = animator.get()) a->Play("Melee");
}
void AnimationController::MeleeAnimStop() {
    Set("melee", false);
}

void AnimationController::PunchAnim() {
    if (engine::Animator* a = animator.get()) a->Play("Punch");
}
void AnimationController::PunchAnimStop() {
    Set("punch", false);
}

void AnimationController::AttackAnimStop() {
    MeleeAnimStop();
    PunchAnimStop();
    ShootAnimStop();
}

}  // namespace game
