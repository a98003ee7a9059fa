// Frame order, fixed steps and frame time.
#include "core_test_util.h"

#include <cmath>

namespace coretest {
namespace {

using engine::GameObject;
using engine::Scene;

// The constructor takes the scene because `System<T>()` builds the system for the scene it is
// asked on. Tests that just count steps leave `trace` null, so each callback checks it before
// writing.
struct RecordingSceneSystem : engine::SceneSystem {
    explicit RecordingSceneSystem(Scene&) {}
    Trace* trace = nullptr;
    int steps = 0;
    float lastDt = 0.0f;
    void FixedStep(float dt) override {
        ++steps;
        lastDt = dt;
        if (trace) trace->Add("FixedStep");
    }
    void LateFrame() override {
        if (trace) trace->Add("LateFrame");
    }
    void SceneUnloading() override {
        if (trace) trace->Add("SceneUnloading");
    }
};

// Holds a pointer to the caller's `Trace`, so that trace must outlive the system. The `Input` line
// carries the number of pointer events, so one queued pointer shows up as "Input:1".
struct RecordingEngineSystem : engine::EngineSystem {
    explicit RecordingEngineSystem(Trace& t) : trace(&t) {}
    Trace* trace;
    void Input(const engine::PlatformEvents& e) override { trace->Add("Input:" + std::to_string(e.pointers.size())); }
    void Tweens() override { trace->Add("Tweens"); }
    void CameraRig() override { trace->Add("CameraRig"); }
    void Render() override { trace->Add("Render"); }
    void FrameEnd() override { trace->Add("FrameEnd"); }
};

class Stepper : public engine::Component {
public:
    explicit Stepper(Trace& t) : trace(&t) {}
    Trace* trace;
    // The wait comes before the record, so starting the sequence adds no line; a line appears when
    // the engine resumes it after a `NextFrame` wait.
    engine::Sequence EveryFrame() {
        for (;;) {
            co_await engine::NextFrame{};
            trace->Add("sequence");
        }
    }
};

class FrameOrder : public EngineTest {};

TEST_F(FrameOrder, OneFrameRunsEveryStageInTheDocumentedOrder) {
    eng.AddSystem<RecordingEngineSystem>(trace);
    // Build functions run when their scene is built, so "build-next" marks the moment of the
    // switch. The `sceneLoaded` handler below filters on build index 1 to ignore loads of other
    // scenes.
    eng.scenes().Register(1, "Next", [this](Scene&) { trace.Add("build-next"); });
    eng.scenes().sceneLoaded.Subscribe([this](Scene& s) {
        if (s.buildIndex() == 1) trace.Add("sceneLoaded");
    });
    LoadScene([this](Scene& s) {
        s.System<RecordingSceneSystem>().trace = &trace;
        AddProbe(s.CreateGameObject("P"), "P");
        AddProbe(s.CreateGameObject("D"), "D");
        s.CreateGameObject("S").AddComponent<Stepper>(trace);
    });
    eng.Tick();  // frame 1: no fixed step (1/60 < 0.02)
    // Arm every stage for frame 2, which has one fixed step.
    Probe* p = scene().Find("P")->GetComponent<Probe>();
    // Runs inside P's `Update`, so both the destroy and the scene load are requested in mid-frame,
    // and the expected list shows that both are deferred. The hook resets itself as its last act,
    // because nothing captured should be touched once the running hook has been replaced.
    p->hook = [this](Probe& self, std::string_view what) {
        if (what != "Update") return;
        eng.Destroy(*scene().Find("D"));
        eng.scenes().LoadScene(1);
        self.hook = nullptr;
    };
    // The delay is one frame long, so the call falls due in the next tick, after sequences and
    // before tweens.
    p->Invoke("Inv", 1.0f / 60.0f, [this] { trace.Add("invoke"); });
    Stepper* st = scene().Find("S")->GetComponent<Stepper>();
    st->StartSequence(st->EveryFrame());
    platform.ShowAlert({"t", "m", "OK", "", [this] { trace.Add("platform-events"); }, nullptr, nullptr});
    // Answering does not run the callback here: its line is expected after the `Clear` below, so
    // it must come from within the next `Tick`.
    platform.AnswerDialog(engine::HeadlessPlatform::DialogAnswer::Positive);
    platform.QueuePointer({});
    // Drops the lines from loading and from frame 1, so the comparison covers frame 2 alone.
    trace.Clear();

    // The clock reaches 2/60 = 0.0333 s, past 0.02 but short of 0.04, which gives exactly one
    // fixed step.
    eng.Tick();
    // D was destroyed during P's `Update` yet still gets its own `Update` and `LateUpdate`; its
    // teardown waits until after `Render`. The scene switch follows that, and `FrameEnd` comes
    // after the new scene has loaded.
    EXPECT_EQ(trace.lines, (Lines{"platform-events", "Input:1",
                                  "P.FixedUpdate", "D.FixedUpdate", "FixedStep",
                                  "P.Update", "D.Update",
                                  "sequence", "invoke", "Tweens",
                                  "P.LateUpdate", "D.LateUpdate", "LateFrame",
                                  "CameraRig", "Render",
                                  "D.OnDisable", "D.OnDestroy",
                                  "SceneUnloading", "P.OnDisable", "P.OnDestroy", "build-next", "sceneLoaded",
                                  "FrameEnd"}));
}

TEST_F(FrameOrder, PersistentSceneSystemsGetFixedStepsAndLateFrames) {
    LoadEmptyScene();
    auto& sys = eng.scenes().persistentScene().System<RecordingSceneSystem>();
    sys.trace = &trace;
    EXPECT_EQ(eng.scenes().persistentScene().FindSystem<RecordingSceneSystem>(), &sys);
    // A system belongs to the scene it was asked for on, and `FindSystem` returns null instead of
    // creating one.
    EXPECT_EQ(scene().FindSystem<RecordingSceneSystem>(), nullptr);
    Ticks(2);
    // Frame 1 ends at 0.0167 s with no fixed step; frame 2 ends at 0.0333 s with one, which runs
    // before that frame's `LateFrame`.
    EXPECT_EQ(trace.lines, (Lines{"LateFrame", "FixedStep", "LateFrame"}));
}

TEST_F(FrameOrder, AddingAnEngineSystemTwiceReplacesIt) {
    auto& first = eng.AddSystem<RecordingEngineSystem>(trace);
    auto& second = eng.AddSystem<RecordingEngineSystem>(trace);
    // `first` is compared by address and not read, since the second `AddSystem` took its place.
    EXPECT_NE(&first, &second);
    EXPECT_EQ(eng.FindSystem<RecordingEngineSystem>(), &second);
    eng.Tick();
    // If the replaced system were still registered, this count would be 2.
    EXPECT_EQ(trace.Count("Render"), 1);
}

// `minPerFrame` and `maxPerFrame` are the smallest and largest number of fixed steps seen in a
// single frame; `total` is the sum over all `frames`.
struct FixedCase {
    double frameSeconds;
    float timeScale;
    int frames;
    int minPerFrame, maxPerFrame, total;
};

class FixedSteps : public EngineTest, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedSteps, PerFrameAndTotal) {
    const FixedCase c = GetParam();
    platform.SetFrameSeconds(c.frameSeconds);
    LoadEmptyScene();
    auto& sys = scene().System<RecordingSceneSystem>();
    eng.time().timeScale = c.timeScale;
    // The starting values lie outside any real count, so the first frame sets both.
    int lo = 1 << 30, hi = -1;
    for (int i = 0; i < c.frames; ++i) {
        const int before = sys.steps;
        eng.Tick();
        lo = std::min(lo, sys.steps - before);
        hi = std::max(hi, sys.steps - before);
    }
    EXPECT_EQ(lo, c.minPerFrame);
    EXPECT_EQ(hi, c.maxPerFrame);
    EXPECT_EQ(sys.steps, c.total);
    // With no step `lastDt` is still 0. Otherwise a step is 0.02 s long whatever the frame length
    // or time scale: slow motion gives fewer steps, not shorter ones.
    if (c.total > 0) {
        EXPECT_FLOAT_EQ(sys.lastDt, 0.02f);
    }
}

// Totals are scaled seconds divided by 0.02: half speed gives 0.5 / 0.02 = 25. A 30 fps frame
// holds 1.67 steps, hence 1 or 2. A clamped stall holds 16.67, hence 16 or 17, and three of them
// add up to 50.
INSTANTIATE_TEST_SUITE_P(Table, FixedSteps,
                         ::testing::Values(FixedCase{1.0 / 60.0, 1.0f, 60, 0, 1, 50},   // one second at 60 fps
                                           FixedCase{1.0 / 30.0, 1.0f, 30, 1, 2, 50},   // one second at 30 fps
                                           FixedCase{1.0 / 60.0, 0.5f, 60, 0, 1, 25},   // half speed
                                           FixedCase{1.0 / 60.0, 0.0f, 60, 0, 0, 0},    // paused
                                           FixedCase{1.0, 1.0f, 3, 16, 17, 50}));       // stalls clamp to 1/3 s

TEST_F(FrameOrder, FixedStepsOffAndOnAgainDoNotBurst) {
    LoadEmptyScene();
    auto& sys = scene().System<RecordingSceneSystem>();
    // Zero switches fixed steps off. The 120 frames below last 2 s, which would be 100 steps at
    // once if that time were saved up.
    eng.time().fixedDeltaTime = 0.0f;
    Ticks(120);
    EXPECT_EQ(sys.steps, 0);
    eng.time().fixedDeltaTime = 0.02f;
    eng.Tick();
    EXPECT_LE(sys.steps, 1);
}

class FrameTime : public EngineTest {};

TEST_F(FrameTime, DeltasInUpdateAndFixedUpdate) {
    // The -1 values show up in a failed check if a callback did not run.
    struct Clock : engine::Component {
        float updateDt = -1, fixedDt = -1, unscaledDt = -1;
        double fixedTime = -1, updateTime = -1;
        bool inFixed = false;
        // Within a fixed step `deltaTime()` gives the step length and `time()` the start of the
        // step, not the frame's values.
        void FixedUpdate() override {
            fixedDt = engine().time().deltaTime();
            fixedTime = engine().time().time();
            inFixed = engine().time().inFixedStep();
        }
        void Update() override {
            updateDt = engine().time().deltaTime();
            unscaledDt = engine().time().unscaledDeltaTime();
            updateTime = engine().time().time();
        }
    };
    LoadEmptyScene();
    Clock& c = scene().CreateGameObject("Clock").AddComponent<Clock>();
    Ticks(3);
    EXPECT_FLOAT_EQ(c.updateDt, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(c.fixedDt, 0.02f);
    EXPECT_TRUE(c.inFixed);
    EXPECT_FALSE(eng.time().inFixedStep());
    EXPECT_NEAR(c.updateTime, 3.0 / 60.0, 1e-6);
    EXPECT_NEAR(c.fixedTime, 0.02, 1e-6);  // the second step covers 0.02..0.04
    EXPECT_EQ(eng.time().frameCount(), 3);

    // A zero scale freezes scaled time at 3/60 while `Update` still runs, with a delta of 0;
    // unscaled time goes on to 4/60.
    eng.time().timeScale = 0.0f;
    eng.Tick();
    EXPECT_FLOAT_EQ(c.updateDt, 0.0f);
    EXPECT_FLOAT_EQ(c.unscaledDt, 1.0f / 60.0f);
    EXPECT_NEAR(eng.time().unscaledTime(), 4.0 / 60.0, 1e-9);
    EXPECT_NEAR(eng.time().time(), 3.0 / 60.0, 1e-6);
}

// Start runs outside the fixed step even when a fixed step comes first, so it sees the frame's time.
TEST_F(FrameTime, StartSeesFrameTimeNotFixedTime) {
    // The initial values are all wrong answers, so a `Start` that did not run fails the test.
    struct Starter : engine::Component {
        double time = -1;
        float dt = -1;
        bool inFixed = true;
        void Start() override {
            time = engine().time().time();
            dt = engine().time().deltaTime();
            inFixed = engine().time().inFixedStep();
        }
    };
    // A 0.05 s frame holds two whole fixed steps, so the very first tick has fixed steps in it.
    platform.SetFrameSeconds(0.05);
    LoadEmptyScene();
    Starter& s = scene().CreateGameObject("S").AddComponent<Starter>();
    eng.Tick();
    EXPECT_FALSE(s.inFixed);
    EXPECT_NEAR(s.time, 0.05, 1e-6);
    EXPECT_FLOAT_EQ(s.dt, 0.05f);
}

TEST_F(FrameTime, RunCountsSecondsFromTheCallAndStopsOnQuit) {
    LoadEmptyScene();
    eng.Run(1.0);
    EXPECT_EQ(eng.time().frameCount(), 60);
    // The limit counts from this call: 0.5 s adds 30 frames to the 60 already run. A limit of zero
    // below runs no frame.
    eng.Run(0.5);
    EXPECT_EQ(eng.time().frameCount(), 90);
    eng.Run(0.0);
    EXPECT_EQ(eng.time().frameCount(), 90);

    struct Quitter : engine::Component {
        // Quitting in `Update` lets frame 95 be counted and starts no frame 96, which is what ends
        // the unlimited `Run`.
        void Update() override {
            if (engine().time().frameCount() == 95) engine().Quit();
        }
    };
    scene().CreateGameObject("Q").AddComponent<Quitter>();
    eng.Run();
    EXPECT_TRUE(eng.quitRequested());
    EXPECT_EQ(eng.time().frameCount(), 95);
}

TEST(FrameTimeQuit, PlatformQuitEndsRun) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {MAGBOTS_ASSET_DIR});
    eng.Run(0.1);
    // The first run takes 6 frames. The request is picked up in the next one, so the second run
    // stops after a single frame, at 7.
    platform.RequestQuit();
    eng.Run(10.0);
    EXPECT_TRUE(eng.quitRequested());
    EXPECT_EQ(eng.time().frameCount(), 7);
}

}  // namespace
}  // namespace coretest
