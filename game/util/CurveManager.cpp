/*
 * Blends values without keeping state between calls. Clamped functions pass t through Clamp01;
 * vector, colour and float curves then share Nested, while rotation curves chain Lerp.
 */
#include "game/util/CurveManager.h"

#include <cmath>

#include <glm/ext/quaternion_common.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {

namespace {

// Blends twice, then blends the results: 0, 10, 0 at u = 0.5 gives p = 5, q = 5 and 5, so the
// curve doesn't reach the control value.
template <class T>
T Nested(const T& a, const T& b, const T& c, float u) {
    const T p = a + (b - a) * u;
    const T q = b + (c - b) * u;
    return p + (q - p) * u;
}

}  // namespace

float CurveManager::Clamp01(float t) {
    // Written as t <= 0, the test would let NaN through to the next line, which would return 1.
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    return t < 1.0f ? t : 1.0f;
}

glm::vec3 CurveManager::Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

float CurveManager::Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

glm::quat CurveManager::Lerp(const glm::quat& a, const glm::quat& b, float t) {
    // q and −q are the same rotation: flip b into a's hemisphere so the blend takes the shorter arc.
    const glm::quat target = glm::dot(a, b) < 0.0f ? -b : b;
    // A straight blend between unit quaternions falls short of unit length, hence the normalising.
    return glm::normalize(glm::lerp(a, target, Clamp01(t)));
}

glm::quat CurveManager::Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));  // glm takes the shorter arc itself
}

glm::vec3 CurveManager::Curve(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t) {
    return Nested(a, b, c, Clamp01(t));
}

glm::vec4 CurveManager::Curve(const glm::vec4& a, const glm::vec4& b, const glm::vec4& c, float t) {
    return Nested(a, b, c, Clamp01(t));
}

float CurveManager::Curve(float a, float b, float c, float t) {
    return Nested(a, b, c, Clamp01(t));
}

glm::quat CurveManager::Curve(const glm::quat& a, const glm::quat& b, const glm::quat& c, float t) {
    // Nested would skip the hemisphere flip and normalising; t goes in raw because each Lerp
    // limits it.
    return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

glm::vec3 CurveManager::CurveUnclamped(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t) {
    return Nested(a, b, c, t);
}

float CurveManager::CurveUnclamped(float a, float b, float c, float t) {
    return Nested(a, b, c, t);
}

}  // namespace game
