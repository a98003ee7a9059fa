/*
 * Turns one finger's touch into a stick direction and a knob position. A touch-down that passes
 * Accepts claims the stick by its serial; later moves and the lift count only with that serial, so
 * other fingers are ignored until Release clears it. Track works out knob and direction from the
 * same base and radius.
 */
#include "engine/input/VirtualJoystick.h"

#include <algorithm>

namespace engine {

namespace {
// Below this travel (pixels) the stick cannot be read meaningfully; it also guards the division.
constexpr float kMinRadiusPixels = 1e-3f;
}  // namespace

float VirtualJoystick::radiusPixels() const {
    return std::max(radius * pixelsPerUnit, kMinRadiusPixels);
}

glm::vec2 VirtualJoystick::ComputeDirection(glm::vec2 offset, float radiusPixels, float deadZone) {
    const float r = std::max(radiusPixels, kMinRadiusPixels);
    glm::vec2 d = offset / r;
    const float length = glm::length(d);
    // The negated test also sends a NaN length to zero. With a radius of 100 and a dead zone of
    // 0.2, an offset of 10 pixels reads zero and one of 30 reads 0.3: values past the dead zone
    // are not rescaled.
    if (!(length > std::clamp(deadZone, 0.0f, 1.0f)) || length <= 0.0f) return glm::vec2(0.0f);
    if (length > 1.0f) d /= length;
    return d;
}

bool VirtualJoystick::Accepts(glm::vec2 p) const {
    if (ignoreTouch && ignoreTouch(p)) return false;
    if (!area.empty()) return area.Contains(p);
    if (mode == JoystickMode::Fixed) return glm::length(p - fixedCenter) <= radiusPixels();
    return true;
}

void VirtualJoystick::OnFingerDown(const Finger& finger) {
    if (held() || !isActiveAndEnabled() || !Accepts(finger.screenPosition)) return;
    fingerSerial_ = finger.serial;
    fingerId_ = finger.id;
    base_ = mode == JoystickMode::Floating ? finger.screenPosition : fixedCenter;
    Track(finger.screenPosition);
}

void VirtualJoystick::OnFingerMove(const Finger& finger) {
    if (finger.serial == fingerSerial_ && held()) Track(finger.screenPosition);
}

void VirtualJoystick::OnFingerUp(const Finger& finger) {
    if (finger.serial == fingerSerial_ && held()) Release();
}

void VirtualJoystick::Track(glm::vec2 position) {
    const float r = radiusPixels();
    glm::vec2 offset = position - base_;
    const float length = glm::length(offset);
    if (length > r) offset *= r / length;
    knob_ = base_ + offset;
    direction_ = ComputeDirection(position - base_, r, deadZone);
}

void VirtualJoystick::Release() {
    fingerSerial_ = 0;
    fingerId_ = -1;
    knob_ = base_;
    direction_ = glm::vec2(0.0f);
}

}  // namespace engine
