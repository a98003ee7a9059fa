#include "game/ui/ButtonClick.h"

#include <glm/geometric.hpp>

#include "game/frame/SA.h"
#include "game/sound/Sfx.h"

namespace game {

void ButtonClick::Start() {
    tr = &transform();
}

void ButtonClick::OnEnable() {
    firstDown = false;
}

void ButtonClick::OnDisable() {
    // A button hidden mid-animation (its click closed the panel) would otherwise come back shrunk, and
    // its next first press would take the shrunk scale as the design scale, shrinking it for good.
    if (firstDown && startAnimate && !joystick) (tr ? *tr : transform()).SetLocalScale(currentScale);
    startAnimate = false;
    animateUp = false;
}

void ButtonClick::OnPointerDown(const engine::PointerEventData&) {
    if (!firstDown) {
        firstDown = true;
        currentScale = transform().localScale();
    }
    startAnimate = true;
    animateUp = false;
    if (callOnHold) CallFunction();
}

void ButtonClick::OnPointerUp(const engine::PointerEventData&) {
    animateUp = true;
}

void ButtonClick::OnPointerClick(const engine::PointerEventData&) {
    if (!callOnHold) CallFunction();
}

void ButtonClick::CallFunction() {
    if (singleClick) {
        // Enabling the button again does not clear _clickedOnce, so hiding and showing it does not
        // re-arm it.
        if (_clickedOnce) return;
        _clickedOnce = true;
    }
    onClick.Raise();
    Sfx::Play("tap");
    SA::PlayHaptic(SA::HapticTypes::LightImpact);
}

void ButtonClick::LateUpdate() {
    if (!startAnimate || joystick) return;
    engine::Transform& t = tr ? *tr : transform();
    const glm::vec3 target = animateUp ? currentScale : currentScale * kPressedScale;
    const glm::vec3 delta = target - t.localScale();
    const float distance = glm::length(delta);
    const float step = kSpeed * engine().time().unscaledDeltaTime();
    t.SetLocalScale((distance <= step || distance == 0.0f) ? target
                                                           : t.localScale() + delta / distance * step);
    if (animateUp) {
        const glm::vec3 d = t.localScale() - currentScale;
        if (glm::dot(d, d) < 1e-10f) startAnimate = false;
    }
}

}  // namespace game
