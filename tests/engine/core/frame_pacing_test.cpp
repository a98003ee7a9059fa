// Long frames and suspension: a stalled real clock counts as at most maximumDeltaTime of any time,
// fixed steps per frame are bounded, the headless clock stays exact, and a suspended game stands still
// and resumes where it was.
#include "core_test_util.h"

namespace coretest {
namespace {

// A platform with a real-looking clock that the test moves by hand (a window's clock can stall).
class ManualClockPlatform final : public engine::Platform {
public:
    double now = 0.0;
    bool suspended = false;
    int renders = 0;

    std::string_view name() const override { return "manual"; }
    bool headless() const override { return false; }
    double Now() override { return now; }
    void PollEvents(engine::PlatformEvents& events) override {
        events.Clear();
        events.suspended = suspended;
    }
    void EndFrame() override {}
    void SetFrameRate(int, bool) override {}
    void Vibrate(std::span<const long>, std::span<const int>) override {}
    void ShowAlert(engine::AlertDialog) override {}
    bool OpenURL(std::string_view) override { return false; }
    bool InternetReachable() override { return false; }
    std::string DataFolder() override { return {}; }
    glm::ivec2 ScreenSize() const override { return {720, 1280}; }
    engine::SafeArea GetSafeArea() const override { return {0, 0, 720, 1280}; }
    void WriteLog(engine::LogLevel, std::string_view) override {}
};

struct StepCounter : engine::SceneSystem {
    explicit StepCounter(engine::Scene&) {}
    int steps = 0;
    void FixedStep(float) override { ++steps; }
};

struct Counter : engine::Component {
    int updates = 0, fixedUpdates = 0, invokes = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
};

struct InputAndRender : engine::EngineSystem {
    int inputs = 0, renders = 0, tweens = 0;
    std::size_t pointersSeen = 0;
    void Input(const engine::PlatformEvents& e) override {
        ++inputs;
        pointersSeen += e.pointers.size();
    }
    void Tweens() override { ++tweens; }
    void Render() override { ++renders; }
};

class RealClock : public ::testing::Test {
protected:
    ManualClockPlatform platform;
    engine::Engine eng{platform, {MAGBOTS_ASSET_DIR}};
    void SetUp() override {
        eng.scenes().Register(0, "Test", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
    }
    engine::Scene& scene() { return eng.activeScene(); }
    void Frame(double seconds) {
        platform.now += seconds;
        eng.Tick();
    }
};

TEST_F(RealClock, AStalledFrameCountsAsAtMostTheMaximumDelta) {
    auto& steps = scene().System<StepCounter>();
    Frame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(eng.time().unscaledDeltaTime(), 1.0f / 60.0f);
    struct Case {
        double stall;
        float expected;
    } const cases[] = {{0.25, 0.25f}, {5.0, 1.0f / 3.0f}, {3600.0, 1.0f / 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stall);
        const double unscaledBefore = eng.time().unscaledTime();
        const double timeBefore = eng.time().time();
        const int stepsBefore = steps.steps;
        Frame(c.stall);
        EXPECT_FLOAT_EQ(eng.time().unscaledDeltaTime(), c.expected);
        EXPECT_FLOAT_EQ(eng.time().deltaTime(), c.expected);
        EXPECT_NEAR(eng.time().unscaledTime() - unscaledBefore, c.expected, 1e-6);
        EXPECT_NEAR(eng.time().time() - timeBefore, c.expected, 1e-6);
        // 0.02 s steps catch up with at most 1/3 s: never more than 17 in one frame.
        EXPECT_LE(steps.steps - stepsBefore, 17);
        EXPECT_GE(steps.steps - stepsBefore, static_cast<int>(c.expected / 0.02f) - 1);
    }
    // The next ordinary frame is ordinary.
    Frame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(eng.time().unscaledDeltaTime(), 1.0f / 60.0f);
}

TEST_F(RealClock, WhileSuspendedNothingRunsAndTimeStandsStill) {
    Counter& counter = scene().CreateGameObject("C").AddComponent<Counter>();
    auto& sys = eng.AddSystem<InputAndRender>();
    counter.Invoke("Ping", 0.5f, [&counter] { ++counter.invokes; });
    for (int i = 0; i < 15; ++i) Frame(1.0 / 60.0);  // 0.25 s of play
    const int updates = counter.updates, fixed = counter.fixedUpdates, tweens = sys.tweens;
    const double time = eng.time().time(), unscaled = eng.time().unscaledTime();
    const auto frames = eng.time().frameCount();

    platform.suspended = true;
    for (int i = 0; i < 600; ++i) Frame(1.0 / 60.0);  // ten seconds minimised
    Frame(120.0);                                       // and a long sleep of the machine
    EXPECT_TRUE(eng.paused());
    EXPECT_EQ(counter.updates, updates);
    EXPECT_EQ(counter.fixedUpdates, fixed);
    EXPECT_EQ(counter.invokes, 0);
    EXPECT_EQ(sys.tweens, tweens);
    EXPECT_EQ(eng.time().time(), time);
    EXPECT_EQ(eng.time().unscaledTime(), unscaled);
    EXPECT_EQ(eng.time().frameCount(), frames);
    EXPECT_EQ(eng.time().deltaTime(), 0.0f);
    EXPECT_GE(sys.inputs, 601);  // input systems still hear about cancelled fingers
    EXPECT_GE(sys.renders, 601);  // the window is still drawn

    // Back: the first frame has an ordinary delta, and the invoke fires 0.25 s of play later.
    platform.suspended = false;
    Frame(1.0 / 60.0);
    EXPECT_FALSE(eng.paused());
    EXPECT_FLOAT_EQ(eng.time().unscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_EQ(counter.updates, updates + 1);
    for (int i = 0; i < 13; ++i) Frame(1.0 / 60.0);
    EXPECT_EQ(counter.invokes, 0);
    Frame(1.0 / 60.0);
    EXPECT_EQ(counter.invokes, 1);
}

class HeadlessPacing : public EngineTest {};

// The headless clock is what tests and the simulator choose: a long frame is its full length in real
// time (the scaled delta is still bounded, so physics never bursts).
TEST_F(HeadlessPacing, LongFramesStayExactInRealTime) {
    LoadEmptyScene();
    platform.SetFrameSeconds(2.0);
    eng.Tick();
    EXPECT_FLOAT_EQ(eng.time().unscaledDeltaTime(), 2.0f);
    EXPECT_DOUBLE_EQ(eng.time().unscaledTime(), 2.0);
    EXPECT_FLOAT_EQ(eng.time().deltaTime(), 1.0f / 3.0f);
    platform.SetFrameSeconds(1.0 / 60.0);
    eng.Run(1.0);
    EXPECT_EQ(eng.time().frameCount(), 61);
}

// A step size far below the frame cannot make a frame run more than maximumFixedStepsPerFrame steps;
// the time left over is dropped rather than carried into a growing backlog.
TEST_F(HeadlessPacing, FixedStepsPerFrameAreBounded) {
    LoadEmptyScene();
    auto& steps = scene().System<StepCounter>();
    eng.time().fixedDeltaTime = 0.001f;  // 16.7 steps due per 1/60 s frame
    eng.time().maximumFixedStepsPerFrame = 5;
    for (int i = 0; i < 10; ++i) {
        const int before = steps.steps;
        eng.Tick();
        EXPECT_EQ(steps.steps - before, 5);
    }
    // With the defaults a stalled frame needs 17 steps, within the bound of 20.
    eng.time().fixedDeltaTime = 0.02f;
    eng.time().maximumFixedStepsPerFrame = 20;
    platform.SetFrameSeconds(1.0);
    const int before = steps.steps;
    eng.Tick();
    EXPECT_GE(steps.steps - before, 16);
    EXPECT_LE(steps.steps - before, 17);
}

TEST_F(HeadlessPacing, SuspendedFramesPauseAndResumeWhereTheyWere) {
    LoadEmptyScene();
    Counter& counter = scene().CreateGameObject("C").AddComponent<Counter>();
    eng.Run(0.5);
    const int updates = counter.updates;
    const double time = eng.time().time();
    platform.SetSuspended(true);
    platform.QueuePointer({engine::PointerEvent::Phase::Cancel, 0, {}});
    auto& sys = eng.AddSystem<InputAndRender>();
    for (int i = 0; i < 100; ++i) eng.Tick();
    EXPECT_EQ(sys.pointersSeen, 1u);
    EXPECT_EQ(counter.updates, updates);
    EXPECT_EQ(eng.time().time(), time);
    platform.SetSuspended(false);
    eng.Run(0.5);
    EXPECT_EQ(counter.updates, updates + 30);
    EXPECT_NEAR(eng.time().time(), time + 0.5, 1e-6);
    // A quit while suspended still ends the run.
    platform.SetSuspended(true);
    platform.RequestQuit();
    eng.Run(10.0);
    EXPECT_TRUE(eng.quitRequested());
}

}  // namespace
}  // namespace coretest
