// AnimationCurve: Hermite segments, clamped ends, smooth tangents and key bookkeeping.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/motion/AnimationCurve.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

// A cubic Hermite segment reproduces any cubic exactly from its end values and slopes.
TEST(AnimationCurve, HermiteSegmentReproducesACubic) {
    auto p = [](float t) { return t * t * t - 2.0f * t * t + 0.5f * t + 1.0f; };
    // The exact derivative of the cubic above, used as the slope at both keys.
    auto dp = [](float t) { return 3.0f * t * t - 4.0f * t + 0.5f; };
    const float t0 = 0.5f, t1 = 2.5f;
    // Each key holds time, value, incoming slope and outgoing slope. The segment is 2 seconds long
    // rather than 1, so slopes that are not scaled by the segment length would give wrong values
    // between the keys.
    AnimationCurve curve{{t0, p(t0), dp(t0), dp(t0)}, {t1, p(t1), dp(t1), dp(t1)}};
    // The step of 0.125 is exact in binary, so the loop lands on the last key itself.
    for (float t = t0; t <= t1; t += 0.125f) EXPECT_NEAR(curve.Evaluate(t), p(t), 1e-4f) << "t=" << t;
}

TEST(AnimationCurve, ChoosesTheSegmentAroundTheTime) {
    // Straight lines through three keys with matching slopes: every point is on the polyline.
    AnimationCurve curve{{0.0f, 0.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 2.0f, -1.0f}, {3.0f, 0.0f, -1.0f, -1.0f}};
    struct Case {
        float t, expected;
    };
    // At 0.25 the first line gives 0.25 * 2 = 0.5, and at 2.0 the second gives 2 - 1 = 1. Time 1.0
    // lies on the key shared by both segments.
    for (Case c : {Case{0.0f, 0.0f}, Case{0.25f, 0.5f}, Case{1.0f, 2.0f}, Case{2.0f, 1.0f}, Case{2.5f, 0.5f},
                   Case{3.0f, 0.0f}})
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;
}

TEST(AnimationCurve, EndsAreClamped) {
    AnimationCurve curve{{1.0f, 3.0f, 5.0f, 5.0f}, {2.0f, 7.0f, 5.0f, 5.0f}};
    EXPECT_FLOAT_EQ(curve.Evaluate(-10.0f), 3.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 7.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(100.0f), 7.0f);
    // Comparisons with NaN are false, so it needs a defined result: the value of the first key.
    EXPECT_FLOAT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 3.0f);
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves) {
    AnimationCurve empty;
    EXPECT_FLOAT_EQ(empty.Evaluate(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(empty.lastKeyTime(), 0.0f);
    AnimationCurve single{{0.3f, 4.0f, 1.0f, 1.0f}};
    for (float t : {-1.0f, 0.3f, 9.0f}) EXPECT_FLOAT_EQ(single.Evaluate(t), 4.0f);
    EXPECT_FLOAT_EQ(single.lastKeyTime(), 0.3f);
}

TEST(AnimationCurve, SmoothTangentsAverageTheNeighbouringSlopes) {
    AnimationCurve curve;
    curve.AddKey({0.0f, 0.0f});
    curve.AddKey({0.5f, 1.1f});
    curve.AddKey({1.0f, 1.0f});
    // Weight 0 gives both neighbours an equal say. The slopes around the middle key are 2.2 and
    // -0.2, so its tangent becomes 1.0.
    for (int i = 0; i < 3; ++i) curve.SmoothTangents(i, 0.0f);
    const float before = 1.1f / 0.5f, after = -0.1f / 0.5f;
    EXPECT_NEAR(curve[1].inTangent, 0.5f * (before + after), 1e-5f);
    EXPECT_FLOAT_EQ(curve[1].inTangent, curve[1].outTangent);
    // End keys follow their only segment.
    EXPECT_NEAR(curve[0].outTangent, before, 1e-5f);
    EXPECT_NEAR(curve[2].inTangent, after, 1e-5f);
    // The pop-in curve passes through its keys: 0, an overshoot of 1.1 half-way, and 1.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.1f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.lastKeyTime(), 1.0f);
    // Before the overshoot key each sample must lie above the one 0.05 earlier, so the curve
    // climbs without a dip.
    for (float t = 0.05f; t < 0.5f; t += 0.05f) EXPECT_LT(curve.Evaluate(t - 0.05f), curve.Evaluate(t)) << t;
}

TEST(AnimationCurve, SmoothTangentWeightLeansToOneSide) {
    AnimationCurve curve{{0.0f, 0.0f}, {1.0f, 2.0f}, {2.0f, 1.0f}};
    // Weight 1 takes only the slope before the key, (2 - 0) / 1 = 2. Weight -1 takes only the
    // slope after it, (1 - 2) / 1 = -1.
    curve.SmoothTangents(1, 1.0f);
    EXPECT_NEAR(curve[1].outTangent, 2.0f, 1e-6f);
    curve.SmoothTangents(1, -1.0f);
    EXPECT_NEAR(curve[1].outTangent, -1.0f, 1e-6f);
    curve.SmoothTangents(7, 0.0f);  // out of range: ignored
    curve.SmoothTangents(-1, 0.0f);
    EXPECT_EQ(curve.length(), 3u);
}

TEST(AnimationCurve, AddKeyByValueComputesSmoothTangents) {
    AnimationCurve curve;
    curve.AddKey(0.0f, 0.0f);
    curve.AddKey(2.0f, 4.0f);
    // The key lands between the other two and gets the mean of the slopes to them, 1 and 3. The
    // returned index is its sorted place, not the order of adding.
    const int mid = curve.AddKey(1.0f, 1.0f);
    EXPECT_EQ(mid, 1);
    EXPECT_NEAR(curve[1].outTangent, 0.5f * (1.0f + 3.0f), 1e-6f);
}

TEST(AnimationCurve, KeysStaySortedAndEqualTimesReplace) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey({2.0f, 20.0f}), 0);
    // An earlier key also goes to index 0 and pushes the first one back, so indices held from
    // before an insertion may no longer fit.
    EXPECT_EQ(curve.AddKey({0.0f, 0.0f}), 0);
    EXPECT_EQ(curve.AddKey({1.0f, 10.0f}), 1);
    EXPECT_EQ(curve.AddKey({1.0f, 11.0f}), 1);
    ASSERT_EQ(curve.length(), 3u);
    EXPECT_FLOAT_EQ(curve[0].time, 0.0f);
    EXPECT_FLOAT_EQ(curve[1].value, 11.0f);
    EXPECT_FLOAT_EQ(curve[2].time, 2.0f);
    // Moving a key can change its place: from time 0 to 3 it passes both others and ends at index
    // 2. A bad index gives -1 and changes nothing.
    EXPECT_EQ(curve.MoveKey(0, {3.0f, 30.0f}), 2);
    EXPECT_FLOAT_EQ(curve.firstKeyTime(), 1.0f);
    EXPECT_EQ(curve.MoveKey(9, {0.0f, 0.0f}), -1);
    curve.RemoveKey(0);
    // An index past the end is ignored, so only one of the three keys is gone.
    curve.RemoveKey(5);
    EXPECT_EQ(curve.length(), 2u);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheValue) {
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope on the segment turns it into a step. It needs its own path, since infinity
    // times zero in the Hermite formula would give NaN. The new value appears exactly at the
    // second key.
    AnimationCurve curve{{0.0f, 1.0f, 0.0f, inf}, {1.0f, 5.0f, inf, 0.0f}};
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.999f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, Factories) {
    const AnimationCurve line = AnimationCurve::Linear(0.0f, 2.0f, 4.0f, 10.0f);
    // The line rises from 2 to 10 over 4 seconds, so one second in it stands at 2 + 8 / 4 = 4.
    EXPECT_NEAR(line.Evaluate(1.0f), 4.0f, 1e-5f);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(ease.Evaluate(0.25f), 3 * 0.0625f - 2 * 0.015625f, 1e-6f);  // smoothstep
    const AnimationCurve flat = AnimationCurve::Constant(0.0f, 1.0f, 7.0f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.6f), 7.0f);
}

}  // namespace
