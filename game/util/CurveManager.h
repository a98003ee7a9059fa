// CurveManager: pure interpolation helpers — clamped linear interpolation and the quadratic curve
// through a start, a control value and an end, for vectors, colours, floats and rotations.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace game {

// Declared as a component type like the rest of the frame; every member is static and no instance
// is needed. Every function is allocation-free. t is limited to 0..1 (NaN counts as 0) except in
// CurveUnclamped, which extrapolates along the parabola.
class CurveManager : public engine::Component {
public:
    // t limited to 0..1; NaN gives 0.
    static float Clamp01(float t);

    static glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
    static float Lerp(float a, float b, float t);
    // Normalised linear interpolation along the shorter arc.
    static glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t);
    // Spherical interpolation along the shorter arc.
    static glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);

    // Quadratic Bézier with control value b: (1 − u)²·a + 2(1 − u)u·b + u²·c, u = t limited to 0..1.
    static glm::vec3 Curve(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t);
    static glm::vec4 Curve(const glm::vec4& a, const glm::vec4& b, const glm::vec4& c,
                           float t);  // r, g, b, a
    static float Curve(float a, float b, float c, float t);
    // Nested rotation Lerp: Lerp(Lerp(a, b, t), Lerp(b, c, t), t).
    static glm::quat Curve(const glm::quat& a, const glm::quat& b, const glm::quat& c, float t);

    // The same curve with t not limited.
    static glm::vec3 CurveUnclamped(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t);
    static float CurveUnclamped(float a, float b, float c, float t);
};

}  // namespace game
