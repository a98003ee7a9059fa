#include "game/ui/AnimationPopup.h"

namespace game {

void AnimationPopup::Awake() {
    tr = &transform();
    currentScale = tr->localScale();
}

void AnimationPopup::OnEnable() {
    SetUpCurve();
    reverse = false;
    t = 0.0f;
    startAnimation = true;
    ApplyScale();
}

void AnimationPopup::StartPopup(bool reversed) {
    SetUpCurve();
    reverse = reversed;
    // Needs the curve set up first: its last key time is the reverse start.
    t = reversed ? scaleCurve.lastKeyTime() : 0.0f;
    startAnimation = true;
    ApplyScale();
}

void AnimationPopup::LateUpdate() {
    if (!startAnimation) return;
    const float step = engine().time().deltaTime() * kSpeed;
    t += reverse ? -step : step;
    ApplyScale();
    // Tested after applying, so the final step is still shown: 0.1 s frames give t = 0.4, 0.8,
    // 1.2, then stop.
    if (reverse ? t <= 0.0f : t >= scaleCurve.lastKeyTime()) startAnimation = false;
}

void AnimationPopup::SetUpCurve() {
    if (ownCurve) return;
    // Clearing keeps the key storage, so re-making the curve at each show allocates nothing.
    scaleCurve.Clear();
    scaleCurve.AddKey(engine::Keyframe{0.0f, 0.0f});
    scaleCurve.AddKey(engine::Keyframe{0.5f, 1.1f});
    scaleCurve.AddKey(engine::Keyframe{1.0f, 1.0f});
    for (int i = 0; i < 3; ++i) scaleCurve.SmoothTangents(i, 0.0f);
}

void AnimationPopup::ApplyScale() {
    engine::Transform& target = tr ? *tr : transform();
    target.SetLocalScale(currentScale * scaleCurve.Evaluate(t));
}

}  // namespace game
