// Tween service: end values, punch and jump shapes, axis moves, delays, callbacks, kills, dead targets,
// real-time updates and eases.
#include <algorithm>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "motion_test_util.h"

namespace {

using engine::Ease;
using engine::Tween;
using motiontest::MotionFixture;
using TweenTest = MotionFixture;

// Starts tweens on the fixture's box or on extra objects, ticks the headless engine for a known
// number of frames and compares the transforms with values worked out by hand. Creating a tween
// returns a handle for setting its ease, delay, clock and callback; the values then move during
// the ticks. A tolerance of zero demands the exact end value, while checks part of the way through
// allow about a frame of drift. Later tests cover a missing service and the ease functions, which
// are called directly without an engine.
void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TweenTest, ScaleMovesThroughAndEndsExactlyAtItsTarget) {
    auto& t = box.transform();
    tweens.DOScale(t, {3.0f, 2.0f, 1.0f}, 0.5f).SetEase(Ease::Linear);
    Seconds(0.25);
    ExpectVec(t.localScale(), {2.0f, 1.5f, 1.0f}, 0.02f);
    Seconds(0.25);
    Frames(1);
    ExpectVec(t.localScale(), {3.0f, 2.0f, 1.0f}, 0.0f);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, PunchScaleSwingsAroundTheStartAndSettlesOnIt) {
    auto& t = box.transform();
    t.SetLocalScale(glm::vec3(1.0f));
    tweens.DOPunchScale(t, glm::vec3(0.2f), 0.5f, 10, 1.0f);
    float highest = 1.0f, lowest = 1.0f;
    for (int i = 0; i < 29; ++i) {
        eng.Tick();
        highest = std::max(highest, t.localScale().x);
        lowest = std::min(lowest, t.localScale().x);
        EXPECT_FLOAT_EQ(t.localScale().x, t.localScale().y);
    }
    EXPECT_GT(highest, 1.1f);  // it really punches
    EXPECT_LE(highest, 1.2f + 1e-5f);
    EXPECT_LT(lowest, 0.95f);  // elastic: it swings below the rest value too
    Frames(2);
    ExpectVec(t.localScale(), glm::vec3(1.0f), 0.0f);
}

TEST_F(TweenTest, PunchWithoutElasticityNeverGoesPastTheRestValue) {
    auto& t = box.transform();
    t.SetLocalScale(glm::vec3(2.0f));
    tweens.DOPunchScale(t, glm::vec3(0.5f), 0.2f, 10, 0.0f);
    for (int i = 0; i < 14; ++i) {
        eng.Tick();
        EXPECT_GE(t.localScale().x, 2.0f - 1e-6f);
    }
    ExpectVec(t.localScale(), glm::vec3(2.0f), 0.0f);
}

TEST_F(TweenTest, JumpHopsAndLandsExactlyOnTheEnd) {
    auto& t = box.transform();
    t.SetPosition({0.0f, 1.0f, 0.0f});
    const glm::vec3 end{4.0f, 1.0f, -2.0f};
    tweens.DOJump(t, end, 2.0f, 1, 0.8f).SetEase(Ease::Linear);
    float peak = 0.0f;
    for (int i = 0; i < 47; ++i) {
        eng.Tick();
        // The start and the end share a height of 1, so subtracting it leaves the hop alone. Its
        // top comes half-way, at frame 24 of 48.
        peak = std::max(peak, t.position().y - 1.0f);
    }
    EXPECT_NEAR(peak, 2.0f, 0.01f);  // one hop of the jump power above the straight line
    Frames(2);
    ExpectVec(t.position(), end, 0.0f);
}

TEST_F(TweenTest, SeveralJumpsTouchTheLineBetweenHops) {
    auto& t = box.transform();
    t.SetPosition({0.0f, 0.0f, 0.0f});
    // Two hops share the one second, so each takes 0.5 s: the first top is at 0.25 s and the
    // landing between them at 0.5 s, when x is half of 6.
    tweens.DOJump(t, {6.0f, 0.0f, 0.0f}, 1.0f, 2, 1.0f).SetEase(Ease::Linear);
    Seconds(0.25);
    EXPECT_NEAR(t.position().y, 1.0f, 0.01f);  // top of the first hop
    Seconds(0.25);
    EXPECT_NEAR(t.position().y, 0.0f, 0.07f);  // between the hops
    EXPECT_NEAR(t.position().x, 3.0f, 0.11f);
    Seconds(0.5);
    Frames(1);
    ExpectVec(t.position(), {6.0f, 0.0f, 0.0f}, 0.0f);
}

TEST_F(TweenTest, LocalMoveOnOneAxisLeavesTheOthersFree) {
    auto& t = box.transform();
    t.SetLocalPosition({1.0f, 2.0f, 3.0f});
    tweens.DOLocalMoveY(t, 0.55f, 0.25f);
    Frames(3);
    {
        glm::vec3 edited = t.localPosition();
        edited.x = 9.0f;
        t.SetLocalPosition(edited);
    }  // someone else moves x meanwhile
    Frames(20);
    EXPECT_FLOAT_EQ(t.localPosition().x, 9.0f);
    EXPECT_FLOAT_EQ(t.localPosition().y, 0.55f);
    EXPECT_FLOAT_EQ(t.localPosition().z, 3.0f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadAfterIt) {
    auto& t = box.transform();
    tweens.DOLocalMoveX(t, 10.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.0f);
    {
        glm::vec3 edited = t.localPosition();
        edited.x = 6.0f;
        t.SetLocalPosition(edited);
    }  // moved during the delay: the tween starts from here
    Seconds(0.1);
    Seconds(0.25);
    EXPECT_NEAR(t.localPosition().x, 8.0f, 0.1f);
    Seconds(0.25);
    Frames(1);
    EXPECT_FLOAT_EQ(t.localPosition().x, 10.0f);
}

TEST_F(TweenTest, OnCompleteRunsOnceAtTheEnd) {
    int calls = 0;
    glm::vec3 scaleAtCall{0.0f};
    auto& t = box.transform();
    tweens.DOScale(t, glm::vec3(0.25f), 0.8f).OnComplete([&] {
        ++calls;
        scaleAtCall = t.localScale();
    });
    Seconds(0.7);
    EXPECT_EQ(calls, 0);
    Frames(8);
    EXPECT_EQ(calls, 1);
    ExpectVec(scaleAtCall, glm::vec3(0.25f), 0.0f);
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillCompleteJumpsToTheEnd) {
    auto& t = box.transform();
    int calls = 0;
    tweens.DOScale(t, glm::vec3(5.0f), 1.0f).OnComplete([&] { ++calls; });
    Frames(10);
    const glm::vec3 mid = t.localScale();
    EXPECT_EQ(tweens.Kill(t), 1);
    Frames(60);
    ExpectVec(t.localScale(), mid, 0.0f);
    EXPECT_EQ(calls, 0);

    tweens.DOScale(t, glm::vec3(7.0f), 1.0f).OnComplete([&] { ++calls; });
    tweens.DOLocalMoveZ(t, 3.0f, 1.0f);
    Frames(2);
    EXPECT_EQ(tweens.Kill(box, true), 2);  // by game object: every tween of its transform
    ExpectVec(t.localScale(), glm::vec3(7.0f), 0.0f);
    EXPECT_FLOAT_EQ(t.localPosition().z, 3.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(tweens.IsTweening(t));
}

TEST_F(TweenTest, KillLeavesOtherTargetsAlone) {
    auto& other = eng.activeScene().CreateGameObject("Other");
    tweens.DOScale(box.transform(), glm::vec3(2.0f), 1.0f);
    tweens.DOScale(other.transform(), glm::vec3(2.0f), 1.0f);
    // Tweens are matched by target, so an equal tween on another object keeps running.
    tweens.Kill(box.transform());
    EXPECT_FALSE(tweens.IsTweening(box.transform()));
    EXPECT_TRUE(tweens.IsTweening(other.transform()));
}

TEST_F(TweenTest, TweensOnADestroyedTargetStopQuietly) {
    engine::Log::Capture log;
    int calls = 0;
    tweens.DOScale(box.transform(), glm::vec3(2.0f), 0.5f).OnComplete([&] { ++calls; });
    Tween handle = tweens.DOJump(box.transform(), {1.0f, 1.0f, 1.0f}, 1.0f, 1, 0.5f);
    Frames(5);
    // The target disappears with two tweens in progress. Both must be dropped without touching the
    // dead transform, without running the callback and without logging.
    eng.Destroy(box);
    Frames(60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tweens.activeCount(), 0u);
    EXPECT_FALSE(handle.IsActive());
    // Setters on a dead handle still return a handle, so a chain of calls stays valid even when
    // nothing is left to change.
    handle.SetEase(Ease::OutBack).Kill(true);  // a stale handle does nothing
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
    auto& other = eng.activeScene().CreateGameObject("Other");
    eng.time().timeScale = 0.0f;
    tweens.DOScale(box.transform(), glm::vec3(2.0f), 0.25f).SetUpdate(true);
    tweens.DOScale(other.transform(), glm::vec3(2.0f), 0.25f);
    Frames(20);
    ExpectVec(box.transform().localScale(), glm::vec3(2.0f), 0.0f);
    ExpectVec(other.transform().localScale(), glm::vec3(1.0f), 0.0f);
}

struct Tint : engine::Component {
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};
// Inherits the colour without declaring one, so the test can pair a Label object with a member
// pointer that belongs to its base.
struct Label : Tint {};

TEST_F(TweenTest, ColourOfAComponentFieldAndThroughAGetterAndSetter) {
    auto& label = box.AddComponent<Label>();
    // Half-way, green has gone from 1 to 0.5 and alpha from 1 to 0.75, the middle between 1 and
    // 0.5.
    engine::DOColor(label, &Tint::color, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f), 1.0f).SetEase(Ease::Linear);
    float seen = -1.0f;
    tweens
        .DOFloat(
            label, [] { return 2.0f; }, [&](float v) { seen = v; }, 4.0f, 1.0f)
        .SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(label.color.y, 0.5f, 0.02f);
    EXPECT_NEAR(label.color.w, 0.75f, 0.02f);
    EXPECT_NEAR(seen, 3.0f, 0.04f);
    Seconds(0.5);
    Frames(1);
    EXPECT_EQ(label.color, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_FLOAT_EQ(seen, 4.0f);
}

TEST_F(TweenTest, ACompletionCallbackMayStartTheNextTween) {
    auto& t = box.transform();
    std::vector<int> frames;
    tweens.DOScale(t, glm::vec3(2.0f), 0.1f).OnComplete([&] {
        frames.push_back(static_cast<int>(eng.time().frameCount()));
        tweens.DOScale(t, glm::vec3(1.0f), 0.1f).OnComplete([&] {
            frames.push_back(static_cast<int>(eng.time().frameCount()));
        });
    });
    Frames(30);
    ASSERT_EQ(frames.size(), 2u);
    // The follow-up starts in the next frame, so it takes its full duration.
    EXPECT_GE(frames[1] - frames[0], 6);
    ExpectVec(t.localScale(), glm::vec3(1.0f), 0.0f);
}

TEST_F(TweenTest, AHandleNeverReachesATweenThatReusedItsSlot) {
    auto& t = box.transform();
    Tween first = tweens.DOScale(t, glm::vec3(2.0f), 0.05f);
    Frames(5);
    EXPECT_FALSE(first.IsActive());
    // The first tween ended after about 3 frames and its slot is free for this one. The old handle
    // must notice that the slot has changed hands, or its Kill would stop the wrong tween.
    Tween second = tweens.DOScale(t, glm::vec3(3.0f), 1.0f);
    first.Kill();
    EXPECT_TRUE(second.IsActive());
}

TEST_F(TweenTest, ManyTweensAtOnceGrowThePool) {
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < 300; ++i) {
        auto& go = eng.activeScene().CreateGameObject("O");
        tweens.DOLocalMoveX(go.transform(), static_cast<float>(i), 0.1f);
        objects.push_back(&go);
    }
    EXPECT_EQ(tweens.activeCount(), 300u);
    Frames(8);
    EXPECT_EQ(tweens.activeCount(), 0u);
    EXPECT_FLOAT_EQ(objects[299]->transform().localPosition().x, 299.0f);
}

TEST_F(TweenTest, ZeroOrBadDurationsFinishOnTheNextFrame) {
    auto& t = box.transform();
    tweens.DOScale(t, glm::vec3(4.0f), 0.0f);
    tweens.DOLocalMoveX(t, 2.0f, std::nanf(""));
    Frames(1);
    ExpectVec(t.localScale(), glm::vec3(4.0f), 0.0f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 2.0f);
}

TEST(TweenWithoutService, ReportsOnceAndReturnsAnInactiveHandle) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {MAGBOTS_ASSET_DIR});
    auto& go = eng.activeScene().CreateGameObject("Box");
    engine::Log::Capture log;
    Tween t = engine::DOScale(go.transform(), glm::vec3(2.0f), 1.0f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(log.Contains("no TweenSystem", engine::LogLevel::Error));
    engine::DOScale(go.transform(), glm::vec3(2.0f), 1.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    eng.Tick();
    EXPECT_EQ(go.transform().localScale(), glm::vec3(1.0f));
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < engine::kEaseCount; ++i) {
        // The cast relies on the ease values running from 0 to the count without gaps. Progress
        // outside 0 to 1 is clamped: -3 acts as 0 and 7 as 1.
        const auto e = static_cast<Ease>(i);
        EXPECT_NEAR(engine::EaseProgress(e, 0.0f), 0.0f, 1e-5f) << engine::ToString(e);
        EXPECT_NEAR(engine::EaseProgress(e, 1.0f), 1.0f, 1e-5f) << engine::ToString(e);
        EXPECT_NEAR(engine::EaseProgress(e, -3.0f), 0.0f, 1e-5f) << engine::ToString(e);
        EXPECT_NEAR(engine::EaseProgress(e, 7.0f), 1.0f, 1e-5f) << engine::ToString(e);
    }
}

TEST(Ease, KnownMidpoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // OutQuad mirrors InQuad, so at 0.5 it gives 1 - 0.25 = 0.75. InOutQuad at 0.25 is 2 * 0.0625
    // = 0.125. OutBounce first touches 1 at 1 / 2.75, the end of its first arc.
    for (Case c : {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::InQuad, 0.5f, 0.25f},
                   Case{Ease::OutQuad, 0.5f, 0.75f}, Case{Ease::InOutQuad, 0.25f, 0.125f},
                   Case{Ease::InOutSine, 0.5f, 0.5f}, Case{Ease::OutCubic, 0.5f, 0.875f},
                   Case{Ease::InCubic, 0.5f, 0.125f}, Case{Ease::OutBounce, 1.0f / 2.75f, 1.0f}})
        EXPECT_NEAR(engine::EaseProgress(c.ease, c.t), c.expected, 1e-5f) << engine::ToString(c.ease);
}

TEST(Ease, BackOvershootsAndMonotoneEasesStayInRange) {
    float top = 0.0f;
    // Samples the whole range because the overshoot lies before the end, where the ease has
    // already returned to 1.
    for (float t = 0.0f; t <= 1.0f; t += 0.01f) top = std::max(top, engine::EaseProgress(Ease::OutBack, t));
    EXPECT_GT(top, 1.05f);
    for (Ease e :
         {Ease::InSine, Ease::OutSine, Ease::InOutQuad, Ease::OutQuart, Ease::InOutExpo, Ease::OutCirc}) {
        // Reset for each ease, since the rising check compares a sample with the one before it.
        // The small tolerance only absorbs float rounding.
        float last = 0.0f;
        for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
            const float v = engine::EaseProgress(e, t);
            EXPECT_GE(v, last - 1e-6f) << engine::ToString(e);
            EXPECT_LE(v, 1.0f + 1e-6f) << engine::ToString(e);
            last = v;
        }
    }
}

// The pass clears only the tweens it made, and kills and look-ups stop at the highest slot ever
// handed out: for each case of a table (a tween made during the pass, at a reused low slot and at
// a new slot past every earlier one, made by a kill's completion, a kill that finds the tween its
// own completion made), a fresh tween first moves in the frame after the one that made it, and
// kills and IsTweening see every tween there is.
TEST_F(TweenTest, TweensMadeInPassesAndKillsAreSeenWhereverTheirSlotIs) {
    auto& t = box.transform();
    engine::GameObject& other = eng.activeScene().CreateGameObject("Other");
    auto& o = other.transform();
    // Fill slots so later ones land past them, then free the low ones.
    std::vector<Tween> filler;
    for (int i = 0; i < 40; ++i) filler.push_back(tweens.DOScale(o, glm::vec3(1.0f), 100.0f));
    for (int i = 0; i < 10; ++i) filler[static_cast<std::size_t>(i)].Kill();
    Frames(1);

    // Made during the pass (at a reused low slot), its first move is in the next frame.
    glm::vec3 before{0.0f};
    tweens.DOScale(t, glm::vec3(2.0f), 0.01f).OnComplete([&] {
        before = t.localPosition();
        tweens.DOMove(t, glm::vec3(0.0f, 0.0f, 5.0f), 1.0f).SetEase(Ease::Linear);
    });
    Frames(1);  // the scale ends, the move is made in the pass and waits
    EXPECT_EQ(t.localPosition(), before) << "a tween made in a pass waits for the next frame";
    Frames(1);
    EXPECT_GT(t.localPosition().z, before.z) << "and then moves";
    EXPECT_TRUE(tweens.IsTweening(t));

    // Made by a kill's completion past every slot handed out before.
    for (int i = 0; i < 10; ++i) filler.push_back(tweens.DOScale(o, glm::vec3(1.0f), 100.0f));
    const std::size_t activeBefore = tweens.activeCount();
    tweens.DOScale(t, glm::vec3(3.0f), 50.0f).OnComplete([&] {
        for (int i = 0; i < 5; ++i) tweens.DOScale(o, glm::vec3(1.0f), 100.0f);
        // A follow-up on the target being killed, in a slot after every earlier one: the same kill
        // reaches it.
        tweens.DOMove(t, glm::vec3(1.0f), 100.0f);
    });
    const int killed = tweens.Kill(t, true);
    EXPECT_EQ(killed, 3) << "the move, the scale and the move its completion made";
    EXPECT_FALSE(tweens.IsTweening(t));
    EXPECT_TRUE(tweens.IsTweening(o));
    EXPECT_EQ(tweens.activeCount(), activeBefore - 1 + 5);
    EXPECT_EQ(tweens.KillAll(), static_cast<int>(activeBefore - 1 + 5));
    EXPECT_EQ(tweens.activeCount(), 0u);
    EXPECT_FALSE(tweens.IsTweening(o));
}

}  // namespace
