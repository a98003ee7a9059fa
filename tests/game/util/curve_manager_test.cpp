/*
 * Checks linear and three-point curve interpolation on floats, vectors, colours and rotations
 * against values worked out by hand. Scalar and rotation cases run from tables through shared
 * loops, and rotations are compared by the angle between them instead of by component, since a
 * quaternion and its negation are the same turn. The clamped forms are driven past both ends of 0
 * to 1, and the unclamped form is expected to extrapolate.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "game/util/CurveManager.h"

namespace {

using game::CurveManager;

// Fed in as t: the clamped calls must then return the start value, as if t were 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kEps = 1e-5f;

TEST(CurveManager, FloatLerpCurveAndUnclampedCurve) {
    enum class Op { Lerp, Curve, Unclamped };
    struct Case {
        Op op;
        // Lerp ignores c, so its rows put 0 there. For the curves, a and c are the ends and b is
        // the control value, weighted u², 2ut and t² with u = 1 - t.
        float a, b, c, t, expected;
    };
    const Case cases[] = {
        {Op::Lerp, 0, 10, 0, 1.5f, 10.0f},   {Op::Lerp, 0, 10, 0, -1, 0.0f},
        {Op::Lerp, 0, 10, 0, 0.25f, 2.5f},   {Op::Lerp, 4, -4, 0, 0.5f, 0.0f},
        {Op::Lerp, 0, 10, 0, kNaN, 0.0f},    {Op::Curve, 1, 1.5f, 1, 0.5f, 1.25f},
        {Op::Curve, 2, 7, 3, 0, 2.0f},       {Op::Curve, 2, 7, 3, 1, 3.0f},
        {Op::Curve, 2, 7, 3, -1, 2.0f},      {Op::Curve, 2, 7, 3, 2, 3.0f},
        {Op::Curve, 0, 1, 0, 0.25f, 0.375f},  // 2·0.75·0.25
        {Op::Curve, 0, 0, 1, 0.5f, 0.25f},    // u²
        {Op::Curve, 2, 7, 3, kNaN, 2.0f},    {Op::Unclamped, 0, 1, 0, 2, -4.0f},
        {Op::Unclamped, 0, 1, 0, -1, -4.0f}, {Op::Unclamped, 1, 1.5f, 1, 0.5f, 1.25f},
    };
    // Worked row: Unclamped 0, 1, 0 at t = 2 has u = -1, so 2·(-1)·2·1 = -4, whereas a clamped
    // curve would stop at c.
    for (const Case& c : cases) {
        float got = 0.0f;
        switch (c.op) {
            case Op::Lerp:
                got = CurveManager::Lerp(c.a, c.b, c.t);
                break;
            case Op::Curve:
                got = CurveManager::Curve(c.a, c.b, c.c, c.t);
                break;
            case Op::Unclamped:
                got = CurveManager::CurveUnclamped(c.a, c.b, c.c, c.t);
                break;
        }
        EXPECT_NEAR(got, c.expected, kEps) << "op " << static_cast<int>(c.op) << " t " << c.t;
    }
}

TEST(CurveManager, VectorAndColourWorkComponentByComponent) {
    const glm::vec3 one(1.0f);
    // The countdown pulse: 1 → 1.25 at the half second → 1.
    EXPECT_EQ(CurveManager::Curve(one, one * 1.5f, one, 0.5f), glm::vec3(1.25f));
    EXPECT_EQ(CurveManager::Curve(one, one * 1.5f, one, 0.0f), one);
    // The y values of a and b are equal, so that component must stay at 2 while x and z move.
    const glm::vec3 a(0, 2, -4), b(10, 2, 4), c(0, -2, 8);
    EXPECT_EQ(CurveManager::Lerp(a, b, 0.5f), glm::vec3(5, 2, 0));
    EXPECT_EQ(CurveManager::Lerp(a, b, 3.0f), b);
    EXPECT_EQ(CurveManager::Curve(a, b, c, 2.0f), c);
    EXPECT_EQ(CurveManager::Curve(a, b, c, -2.0f), a);
    EXPECT_EQ(CurveManager::CurveUnclamped(glm::vec3(0), glm::vec3(0, 1, 2), glm::vec3(0), 2.0f),
              glm::vec3(0, -4, -8));

    // Alpha follows the same curve as r, g and b.
    const glm::vec4 ca(0, 0, 0, 0), cb(1, 0, 1, 1), cc(0, 1, 0, 0);
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so channels fed by cb give 0.5 and the one
    // fed by cc gives 0.25.
    const glm::vec4 mid = CurveManager::Curve(ca, cb, cc, 0.5f);
    EXPECT_NEAR(mid.x, 0.5f, kEps);
    EXPECT_NEAR(mid.y, 0.25f, kEps);
    EXPECT_NEAR(mid.z, 0.5f, kEps);
    EXPECT_NEAR(mid.w, 0.5f, kEps);
}

// Returns radians. The dot product of unit quaternions is the cosine of half the angle, hence the
// doubling; abs treats q and -q as equal, and min keeps rounding above 1 from making acos return
// NaN.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b))));
}

glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

TEST(CurveManager, RotationInterpolationsClampTakeTheShorterArcAndStayUnit) {
    struct Case {
        glm::quat a, b;
        float t;
        // Unsigned, because AngleBetween drops direction: a turn of -5° is listed as 5.
        float expectedYawFromA;  // degrees along the shorter arc
    };
    const Case cases[] = {
        {Yaw(0), Yaw(90), 0.0f, 0.0f},
        {Yaw(0), Yaw(90), 1.0f, 90.0f},
        {Yaw(0), Yaw(90), 2.0f, 90.0f},
        {Yaw(0), Yaw(90), -1.0f, 0.0f},
        {Yaw(0), Yaw(90), kNaN, 0.0f},
        {Yaw(0), Yaw(90), 0.5f, 45.0f},
        // The same 90° turn given as the negated quaternion: still the short way.
        {Yaw(0), -Yaw(90), 0.5f, 45.0f},
        // 350° is −10°: halfway is −5°, not 175°.
        {Yaw(0), Yaw(350), 0.5f, 5.0f},
    };
    for (const Case& c : cases) {
        const glm::quat l = CurveManager::Lerp(c.a, c.b, c.t);
        const glm::quat s = CurveManager::Slerp(c.a, c.b, c.t);
        // AngleBetween assumes unit inputs, so length is checked first; a short quaternion would
        // read as a larger angle.
        EXPECT_NEAR(glm::length(l), 1.0f, kEps);
        EXPECT_NEAR(glm::length(s), 1.0f, kEps);
        EXPECT_NEAR(glm::degrees(AngleBetween(c.a, s)), c.expectedYawFromA, 1e-2f) << "slerp t " << c.t;
        // The normalised lerp is exact at the ends and the middle of a symmetric turn.
        EXPECT_NEAR(glm::degrees(AngleBetween(c.a, l)), c.expectedYawFromA, 1e-2f) << "lerp t " << c.t;
    }
    // Between the ends the two differ (nlerp is not constant speed): a quarter of 160° is 40° for
    // slerp, more for nlerp.
    const float slerpQuarter =
        glm::degrees(AngleBetween(Yaw(0), CurveManager::Slerp(Yaw(0), Yaw(160), 0.25f)));
    const float lerpQuarter = glm::degrees(AngleBetween(Yaw(0), CurveManager::Lerp(Yaw(0), Yaw(160), 0.25f)));
    EXPECT_NEAR(slerpQuarter, 40.0f, 1e-2f);
    // Normalising the weighted sum gives about 34.5° here, well outside the margin; abs accepts a
    // gap on either side of 40.
    EXPECT_GT(std::abs(lerpQuarter - 40.0f), 1.0f);
}

TEST(CurveManager, RotationCurveHitsItsEndsAndClamps) {
    const glm::quat a = Yaw(0), b = Yaw(60), c = Yaw(120);
    // The tolerance is looser than kEps because acos is steep near 1: a dot product one float step
    // below 1 already reads as about 0.0007 radians.
    for (float t : {0.0f, -3.0f}) EXPECT_NEAR(AngleBetween(CurveManager::Curve(a, b, c, t), a), 0.0f, 1e-3f);
    for (float t : {1.0f, 4.0f}) EXPECT_NEAR(AngleBetween(CurveManager::Curve(a, b, c, t), c), 0.0f, 1e-3f);
    // The three yaws are evenly spaced, so by symmetry the midpoint lands on b, 60° from a.
    const glm::quat mid = CurveManager::Curve(a, b, c, 0.5f);
    EXPECT_NEAR(glm::degrees(AngleBetween(mid, a)), 60.0f, 1e-2f);
    EXPECT_NEAR(glm::length(mid), 1.0f, kEps);
}

}  // namespace
