#include "game/arena/AnimationController.h"

#include <string_view>

namespace game {

namespace {
constexpr std::array<std::string_view, 4> kParameterNames{"move", "shoot", "melee", "punch"};
}  // namespace

void AnimationController::Set(engine::Animator& a, Parameter parameter, bool value) {
    Place& place = places_[parameter];
    const std::string_view name = kParameterNames[parameter];
    if (!place.known || !(place.animator == a.id()) || (place.index < 0 && place.parametersSeen != a.parameterCount())) {
        place.known = true;
        place.animator = a.id();
        place.parametersSeen = a.parameterCount();
        place.index = a.ParameterIndex(name);
    }
    if (place.index >= 0)
        a.SetBoolAt(place.index, value);
    else
        a.SetBool(name, value);  // warns once, as a missing name does
}

void AnimationController::Set(Parameter parameter, bool value) {
    if (engine::Animator* a = animator.get()) Set(*a, parameter, value);
}

void AnimationController::Move() {
    Set(kMove, true);
}
void AnimationController::MoveStop() {
    Set(kMove, false);
}

void AnimationController::ShootAnim() {
    if (engine::Animator* a = animator.get()) {
        a->Play("Shoot");
        Set(*a, kShoot, true);
    }
}
void AnimationController::ShootAnimStop() {
    Set(kShoot, false);
}

void AnimationController::MeleeAnim() {
    if (engine::Animator* a = animator.get()) a->Play("Melee");
}
void AnimationController::MeleeAnimStop() {
    Set(kMelee, false);
}

void AnimationController::PunchAnim() {
    if (engine::Animator* a = animator.get()) a->Play("Punch");
}
void AnimationController::PunchAnimStop() {
    Set(kPunch, false);
}

void AnimationController::AttackAnimStop() {
    MeleeAnimStop();
    PunchAnimStop();
    ShootAnimStop();
}

}  // namespace game
