// Sequences (coroutines with waits) and named delayed calls (Invoke).
#include "core_test_util.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Sequence;

// Counts coroutine frames torn down (a local of this type dies with the frame).
struct FrameGuard {
    // Points at a counter inside the Runner, so the frame must be torn down while that component
    // still exists.
    int* destroyed;
    ~FrameGuard() { ++*destroyed; }
};

// The order matters: SelfCaseName uses the values as indices into its table of names.
enum class SelfAction { Deactivate, DestroyObject, DestroyComponent, StopSelf };

class Runner : public engine::Component {
public:
    explicit Runner(Trace& t) : trace_(&t) {}

    bool flag = false;
    int predicateCalls = 0;
    int framesDestroyed = 0;
    // Set by the test from what StartSequence returns, so it is still empty while a sequence runs
    // its first step.
    engine::SequenceHandle self;
    std::function<void(Runner&)> onUpdate;

    void Update() override {
        // Calling an empty std::function throws, so a Runner without a callback has to skip it.
        if (onUpdate) onUpdate(*this);
    }

    // Adds the frame number, so a trace line such as "seconds@16" checks what happened and when in
    // one comparison.
    void Mark(const std::string& what) {
        trace_->Add(what + "@" + std::to_string(engine().time().frameCount()));
    }

    Sequence Seconds(float s) {
        // The guard lives in the coroutine frame and is counted whether the body runs to its end
        // or is destroyed at a wait.
        FrameGuard g{&framesDestroyed};
        co_await engine::WaitForSeconds{s};
        Mark("seconds");
    }
    Sequence Realtime(float s) {
        co_await engine::WaitForSecondsRealtime{s};
        Mark("realtime");
    }
    Sequence Frames() {
        Mark("a");
        co_await engine::NextFrame{};
        Mark("b");
        co_await engine::NextFrame{};
        Mark("c");
    }
    Sequence Until() {
        co_await engine::WaitUntil{[this] {
            // Counting the calls lets a test tell how often the condition is polled, not just when
            // it came true.
            ++predicateCalls;
            return flag;
        }};
        Mark("until");
    }
    Sequence Inner(int depth) {
        Mark("inner" + std::to_string(depth) + "-begin");
        co_await engine::NextFrame{};
        // Awaiting a Sequence runs the child to its end before this one goes on. The recursion
        // stops at depth 1.
        if (depth > 1) co_await Inner(depth - 1);
        co_await engine::WaitForSeconds{0.05f};
        Mark("inner" + std::to_string(depth) + "-end");
    }
    Sequence Outer() {
        FrameGuard g{&framesDestroyed};
        Mark("outer-begin");
        co_await Inner(2);
        Mark("outer-end");
    }
    Sequence Forever() {
        FrameGuard g{&framesDestroyed};
        // The loop never ends, so a count from this guard proves that the frame was torn down from
        // outside.
        for (;;) {
            co_await engine::NextFrame{};
            Mark("tick");
        }
    }
    Sequence Immediate() {
        Mark("immediate");
        // Without this statement the body would hold no coroutine keyword and would be an ordinary
        // function that returns nothing.
        co_return;
    }
    void Act(SelfAction action) {
        switch (action) {
            case SelfAction::Deactivate: gameObject().SetActive(false); break;
            case SelfAction::DestroyObject: engine().Destroy(gameObject()); break;
            case SelfAction::DestroyComponent: engine().Destroy(*this); break;
            case SelfAction::StopSelf: StopSequence(self); break;
        }
    }
    // Acts on its own object, then keeps going to its next wait; it must never resume after that.
    Sequence SelfHarm(SelfAction action, bool firstRun, bool nested) {
        FrameGuard g{&framesDestroyed};
        // With firstRun the action happens inside the StartSequence call itself; otherwise it
        // happens when the sequence is resumed on the next frame.
        if (!firstRun) co_await engine::NextFrame{};
        if (nested) {
            // The child acts and then waits for a frame that must not come, so neither its last
            // line nor the parent's may be traced.
            co_await Harm(action);
        } else {
            Act(action);
            // The step goes on after the action and still uses the component, so the component and
            // this frame have to stay alive until the next wait.
            Mark("after-act");
        }
        co_await engine::NextFrame{};
        Mark("never");
    }
    Sequence Harm(SelfAction action) {
        FrameGuard g{&framesDestroyed};
        Act(action);
        Mark("after-act");
        co_await engine::NextFrame{};
        Mark("never-inner");
    }
    Sequence Spawner(int count) {
        // Starts new sequences while the engine is still running this one, so the engine's list
        // grows in the middle of a step.
        for (int i = 0; i < count; ++i) StartSequence(Seconds(0.01f));
        co_await engine::NextFrame{};
        Mark("spawner-end");
    }

private:
    Trace* trace_;
};

class Sequences : public EngineTest {
protected:
    void SetUp() override {
        LoadEmptyScene();
        go = &scene().CreateGameObject("Runner");
        runner = &go->AddComponent<Runner>(trace);
        // Sequences started from a test body therefore begin at frame 1. A delay of n frames ends
        // on frame n + 1.
        eng.Tick();  // frame 1, time 1/60
    }
    GameObject* go = nullptr;
    Runner* runner = nullptr;
};

struct SecondsCase {
    float seconds;
    float timeScale;
    std::int64_t expectedFrame;
};

class SequenceSeconds : public Sequences, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SequenceSeconds, ResumeOnTheFirstFrameAtOrAfterTheScaledDelay) {
    const SecondsCase c = GetParam();
    eng.time().timeScale = c.timeScale;
    runner->StartSequence(runner->Seconds(c.seconds));
    // Runs well past the latest expected frame, 31, so a second resume would show up as an extra
    // line.
    Ticks(80);
    EXPECT_EQ(trace.lines, (Lines{"seconds@" + std::to_string(c.expectedFrame)}));
    EXPECT_EQ(eng.runningSequenceCount(), 0u);
    EXPECT_EQ(runner->framesDestroyed, 1);
}

// The expected frame is 1 plus the delay in frames divided by the time scale: 0.5 s is 30 frames,
// or 15 at double speed, giving frame 16. At half speed 0.25 s takes 30 frames, giving 31.
INSTANTIATE_TEST_SUITE_P(Table, SequenceSeconds,
                         ::testing::Values(SecondsCase{0.25f, 1.0f, 16},  // started at 1/60, due 16/60
                                           SecondsCase{0.5f, 1.0f, 31}, SecondsCase{1.0f / 60.0f, 1.0f, 2},
                                           SecondsCase{0.0f, 1.0f, 2},   // a zero wait still yields a frame
                                           SecondsCase{0.5f, 2.0f, 16},  // double speed
                                           SecondsCase{0.25f, 0.5f, 31}));

TEST_F(Sequences, TimeScaleZeroFreezesScaledWaitsButNotRealtimeWaits) {
    runner->StartSequence(runner->Seconds(0.25f));
    runner->StartSequence(runner->Realtime(0.25f));
    eng.time().timeScale = 0.0f;
    // The realtime wait of 15 frames ends on frame 16 although scaled time stands still. The clock
    // is at frame 101 afterwards, and the scaled wait still has its full 15 frames to go, hence
    // 116.
    Ticks(100);
    EXPECT_EQ(trace.lines, (Lines{"realtime@16"}));
    eng.time().timeScale = 1.0f;
    Ticks(15);
    EXPECT_EQ(trace.lines, (Lines{"realtime@16", "seconds@116"}));
}

TEST_F(Sequences, NextFrameResumesOncePerFrameStartingWithTheFollowingOne) {
    runner->onUpdate = [](Runner& r) {
        // The first step runs inside StartSequence, so "a" carries the frame of the call. The
        // resume phase later in that same frame must not already continue it.
        if (r.engine().time().frameCount() == 3) r.StartSequence(r.Frames());
    };
    Ticks(5);
    EXPECT_EQ(trace.lines, (Lines{"a@3", "b@4", "c@5"}));
}

TEST_F(Sequences, WaitsStartedDuringUpdateNeverResumeInTheSameFrame) {
    runner->onUpdate = [](Runner& r) {
        if (r.engine().time().frameCount() != 3) return;
        r.StartSequence(r.Seconds(0.0f));
        // The flag has to be false when the sequence starts, or WaitUntil would not wait at all
        // and the line would be traced on frame 3.
        r.flag = false;
        r.StartSequence(r.Until());
        r.flag = true;  // true before sequences run this frame: still waits for the next frame
    };
    Ticks(4);
    EXPECT_EQ(trace.lines, (Lines{"seconds@4", "until@4"}));
}

TEST_F(Sequences, WaitUntilChecksEveryFrameAndSkipsTheWaitWhenAlreadyTrue) {
    runner->StartSequence(runner->Until());
    Ticks(4);  // frames 2..5
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(runner->predicateCalls, 5);  // once when awaited, then once per frame
    runner->flag = true;
    eng.Tick();
    EXPECT_EQ(trace.lines, (Lines{"until@6"}));

    trace.Clear();
    // No Tick follows this call, so the line must come from StartSequence itself.
    runner->StartSequence(runner->Until());  // already true: no wait at all
    EXPECT_EQ(trace.lines, (Lines{"until@6"}));
}

TEST_F(Sequences, NestedSequencesRunToTheirEndBeforeTheParentContinues) {
    runner->StartSequence(runner->Outer());
    Ticks(20);
    // Started between frames 1 and 2; each inner level waits a frame, then 0.05 s (3 frames).
    EXPECT_EQ(trace.lines, (Lines{"outer-begin@1", "inner2-begin@1", "inner1-begin@2", "inner1-end@6",
                                  "inner2-end@9", "outer-end@9"}));
    // Only Outer holds a guard, so the two Inner frames are not counted here. In the trace, inner1
    // waits until frame 3 and then 3 frames to 6, and inner2 adds its own 3 to reach 9.
    EXPECT_EQ(runner->framesDestroyed, 1);
    EXPECT_EQ(eng.runningSequenceCount(), 0u);
}

TEST_F(Sequences, FinishingAtOnceReturnsAHandleAndLeavesNothingRunning) {
    engine::SequenceHandle h = runner->StartSequence(runner->Immediate());
    // The handle is valid even though the sequence was over before StartSequence returned, so a
    // valid handle does not mean that something is still running.
    EXPECT_TRUE(h);
    EXPECT_EQ(trace.lines, (Lines{"immediate@1"}));
    EXPECT_EQ(eng.runningSequenceCount(), 0u);
    runner->StopSequence(h);  // stopping a finished sequence is harmless
}

TEST_F(Sequences, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
    engine::Log::Capture cap;
    go->SetActive(false);
    engine::SequenceHandle h = runner->StartSequence(runner->Frames());
    EXPECT_FALSE(h);
    EXPECT_TRUE(cap.Contains("Runner", engine::LogLevel::Warning));
    // The body of a refused sequence does not run at all, not even up to its first wait.
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(Sequences, StopsForGoodWhenTheObjectDeactivates) {
    runner->StartSequence(runner->Forever());
    Ticks(2);
    EXPECT_EQ(trace.lines, (Lines{"tick@2", "tick@3"}));
    go->SetActive(false);
    EXPECT_EQ(runner->framesDestroyed, 1);  // torn down at once
    EXPECT_EQ(eng.runningSequenceCount(), 0u);
    go->SetActive(true);
    // Activating the object again must not revive the old sequence; the trace stays at two lines.
    Ticks(3);
    EXPECT_EQ(trace.lines.size(), 2u);
}

// Only the object's activity stops sequences and invokes; disabling the component does not.
TEST_F(Sequences, DisablingTheComponentKeepsItsSequencesAndInvokes) {
    runner->StartSequence(runner->Forever());
    runner->Invoke("Fire", 0.05f, [this] { trace.Add("fire"); });
    runner->SetEnabled(false);
    Ticks(3);
    // The delay of 0.05 s is 3 frames, so the invoke is due on frame 4. It fires after the
    // sequences have been resumed in that frame.
    EXPECT_EQ(trace.lines, (Lines{"tick@2", "tick@3", "tick@4", "fire"}));
    EXPECT_EQ(eng.runningSequenceCount(), 1u);
}

TEST_F(Sequences, StopsWhenTheParentDeactivates) {
    GameObject& parent = scene().CreateGameObject("Parent");
    go->transform().SetParent(&parent.transform());
    runner->StartSequence(runner->Forever());
    // The runner's own object is not switched off itself. Losing its activity through the parent
    // is enough to tear the sequence down at once.
    parent.SetActive(false);
    EXPECT_EQ(runner->framesDestroyed, 1);
}

TEST_F(Sequences, StopsWhenTheObjectOrComponentIsDestroyed) {
    for (bool componentOnly : {false, true}) {
        SCOPED_TRACE(componentOnly ? "component" : "object");
        GameObject& g = scene().CreateGameObject("Doomed");
        Runner& r = g.AddComponent<Runner>(trace);
        // Destroy takes effect by the end of the Tick, after which g and r dangle. Only the Ref
        // may be asked whether the component is gone.
        engine::Ref<Runner> ref = r;
        r.StartSequence(r.Forever());
        r.StartSequence(r.Seconds(10.0f));
        if (componentOnly)
            eng.Destroy(r);
        else
            eng.Destroy(g);
        eng.Tick();
        EXPECT_FALSE(ref);
        EXPECT_EQ(eng.runningSequenceCount(), 0u);
    }
}

TEST_F(Sequences, StopSequenceStopsOnlyThatOne) {
    engine::SequenceHandle a = runner->StartSequence(runner->Forever());
    engine::SequenceHandle b = runner->StartSequence(runner->Seconds(0.1f));
    EXPECT_NE(a, b);
    EXPECT_EQ(eng.runningSequenceCount(), 2u);
    runner->StopSequence(a);
    EXPECT_EQ(runner->framesDestroyed, 1);
    runner->StopSequence(a);                     // twice: no effect
    runner->StopSequence(engine::SequenceHandle{});  // null: no effect
    Ticks(10);
    // Stopping the other sequence leaves this one's timing alone: 0.1 s is 6 frames, counted from
    // frame 1.
    EXPECT_EQ(trace.lines, (Lines{"seconds@7"}));
    // Both earlier sequences are over by now, so a new one is needed for StopAllSequences to have
    // something to stop.
    runner->StartSequence(runner->Forever());
    runner->StopAllSequences();
    EXPECT_EQ(eng.runningSequenceCount(), 0u);
}

TEST_F(Sequences, ManySequencesStartedFromInsideASequence) {
    runner->StartSequence(runner->Spawner(300));  // more than the reserved capacity
    // The spawner and its 300 children have each reached their first wait before StartSequence
    // returns. Their 0.01 s is shorter than one frame, so they resume together on frame 2.
    EXPECT_EQ(eng.runningSequenceCount(), 301u);
    Ticks(3);
    EXPECT_EQ(trace.Count("seconds@2"), 300);
    EXPECT_EQ(trace.Count("spawner-end@2"), 1);
    EXPECT_EQ(eng.runningSequenceCount(), 0u);
}

struct SelfCase {
    SelfAction action;
    bool firstRun;  // act while StartSequence runs it the first time (else on a later frame)
    bool nested;    // act from inside an awaited child sequence
};

// Gives each case a readable test name such as StopSelf_Later_Nested. GoogleTest needs these names
// to be unique and without spaces or punctuation.
std::string SelfCaseName(const ::testing::TestParamInfo<SelfCase>& info) {
    static const char* names[] = {"Deactivate", "DestroyObject", "DestroyComponent", "StopSelf"};
    return std::string(names[static_cast<int>(info.param.action)]) + (info.param.firstRun ? "_FirstRun" : "_Later") +
           (info.param.nested ? "_Nested" : "");
}

class SequenceSelfHarm : public Sequences, public ::testing::WithParamInterface<SelfCase> {};

// The sequence finishes its current step, then never resumes; its frames are torn down safely
// (ASan checks the frame is not used after it is freed).
TEST_P(SequenceSelfHarm, NeverResumesAfterActingOnItsOwnObject) {
    const SelfCase c = GetParam();
    // The runner may be destroyed during the ticks, so the test asks this Ref afterwards and not
    // the plain pointer.
    engine::Ref<Runner> ref = *runner;
    // Started from Update on frame 2, as game code would.
    runner->onUpdate = [c](Runner& r) {
        // The handle is stored only after the first step has run. StopSelf therefore needs the
        // sequence to act on a later frame.
        if (r.engine().time().frameCount() == 2) r.self = r.StartSequence(r.SelfHarm(c.action, c.firstRun, c.nested));
    };
    Ticks(5);
    // The action falls in frame 2 on the first run and in frame 3 otherwise. An exact match also
    // rules out the "never" lines.
    EXPECT_EQ(trace.lines, (Lines{std::string("after-act@") + (c.firstRun ? "2" : "3")}));
    EXPECT_EQ(eng.runningSequenceCount(), 0u);
    if (ref) {
        // A nested case has two frames to tear down, SelfHarm and the awaited Harm. The counter
        // can be read only while the component exists.
        EXPECT_EQ(ref->framesDestroyed, c.nested ? 2 : 1);
        if (c.action == SelfAction::Deactivate) {
            go->SetActive(true);
            // The callback starts a sequence on frame 2 only, so a new line after reactivation
            // could come only from the old one resuming.
            Ticks(2);
            EXPECT_EQ(trace.lines.size(), 1u);
        }
    } else {
        EXPECT_NE(c.action, SelfAction::Deactivate);
        EXPECT_NE(c.action, SelfAction::StopSelf);
    }
}

// Four actions with two flags give 16 combinations. Leaving out StopSelf on the first run, nested
// or not, makes it 14.
std::vector<SelfCase> AllSelfCases() {
    std::vector<SelfCase> out;
    for (SelfAction a : {SelfAction::Deactivate, SelfAction::DestroyObject, SelfAction::DestroyComponent,
                         SelfAction::StopSelf})
        for (bool first : {true, false})
            for (bool nested : {false, true})
                // A sequence learns its own handle only once StartSequence returns.
                if (!(a == SelfAction::StopSelf && first)) out.push_back({a, first, nested});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, SequenceSelfHarm, ::testing::ValuesIn(AllSelfCases()), SelfCaseName);

// ---- Invoke --------------------------------------------------------------------------------------

class Invokes : public Sequences {
protected:
    // Callbacks are given a label and record the frame they ran in, in the same form as
    // Runner::Mark.
    void Fire(const std::string& name) {
        trace.Add(name + "@" + std::to_string(eng.time().frameCount()));
    }
};

TEST_F(Invokes, FiresOnceAfterTheDelay) {
    runner->Invoke("Fire", 0.5f, [this] { Fire("fire"); });
    EXPECT_TRUE(runner->IsInvoking("Fire"));
    EXPECT_FALSE(runner->IsInvoking("Other"));
    Ticks(60);
    EXPECT_EQ(trace.lines, (Lines{"fire@31"}));
    EXPECT_FALSE(runner->IsInvoking("Fire"));
}

TEST_F(Invokes, RepeatsAtTheRepeatRate) {
    runner->Invoke("Beat", 0.1f, [this] { Fire("beat"); }, 0.2f);
    // The first beat is due 6 frames after frame 1, and later ones every 12 frames: 7, 19, 31, 43,
    // 55. The next would be 67, past the last tick at frame 61.
    Ticks(60);  // until 61/60 s: due at 0.117, 0.317, 0.517, 0.717, 0.917
    EXPECT_EQ(trace.lines, (Lines{"beat@7", "beat@19", "beat@31", "beat@43", "beat@55"}));
    EXPECT_TRUE(runner->IsInvoking("Beat"));
    runner->CancelInvoke("Beat");
    Ticks(30);
    EXPECT_EQ(trace.lines.size(), 5u);
}

TEST_F(Invokes, CancelByNameOrAll) {
    runner->Invoke("A", 0.1f, [this] { Fire("a"); });
    runner->Invoke("B", 0.1f, [this] { Fire("b"); });
    // Several invokes may share one name. This one does not replace the first, and cancelling by
    // name has to remove both.
    runner->Invoke("A", 0.2f, [this] { Fire("a2"); });
    runner->CancelInvoke("A");
    EXPECT_FALSE(runner->IsInvoking("A"));
    EXPECT_TRUE(runner->IsInvoking("B"));
    Ticks(20);
    EXPECT_EQ(trace.lines, (Lines{"b@7"}));

    runner->Invoke("A", 0.1f, [this] { Fire("a"); });
    runner->Invoke("B", 0.1f, [this] { Fire("b"); });
    // Without a name the call drops each pending invoke of this component, so the trace keeps its
    // single earlier line.
    runner->CancelInvoke();
    Ticks(20);
    EXPECT_EQ(trace.lines.size(), 1u);
}

TEST_F(Invokes, CallbacksMayCancelThemselvesAndChainNewInvokes) {
    int beats = 0;
    runner->Invoke("Beat", 0.0f, [&] {
        // The third call cancels the invoke that is running at that moment. The repeat must not be
        // scheduled again afterwards, so the count stays at 3 over the remaining ticks.
        if (++beats == 3) runner->CancelInvoke("Beat");
    }, 1.0f / 60.0f);
    runner->Invoke("Chain", 0.05f, [this] {
        Fire("first");
        // Invoking the same name from inside its own callback starts a fresh delay at frame 4, so
        // it fires 3 frames later, on frame 7.
        runner->Invoke("Chain", 0.05f, [this] { Fire("second"); });
    });
    Ticks(20);
    EXPECT_EQ(beats, 3);
    EXPECT_EQ(trace.lines, (Lines{"first@4", "second@7"}));
}

TEST_F(Invokes, DeactivationAndDestroyCancelAndTimeScaleZeroFreezes) {
    runner->Invoke("Fire", 0.1f, [this] { Fire("fire"); });
    go->SetActive(false);
    EXPECT_FALSE(runner->IsInvoking("Fire"));
    go->SetActive(true);
    // Twenty ticks are far more than the 6 the delay needed, so an invoke that survived the
    // deactivation would have fired.
    Ticks(20);
    EXPECT_TRUE(trace.lines.empty());

    runner->Invoke("Frozen", 0.1f, [this] { Fire("frozen"); });
    eng.time().timeScale = 0.0f;
    Ticks(30);
    EXPECT_TRUE(trace.lines.empty());
    eng.time().timeScale = 1.0f;
    Ticks(6);
    // Invoked on frame 21 and frozen until frame 51, the call still has its whole 0.1 s left, so
    // it fires 6 frames later, on 57.
    EXPECT_EQ(trace.lines, (Lines{"frozen@57"}));

    runner->Invoke("Late", 0.1f, [this] { Fire("late"); });
    // The component is destroyed while its invoke is pending. The callback must not fire, and
    // runner must not be used from here on.
    eng.Destroy(*runner);
    Ticks(10);
    EXPECT_EQ(trace.lines.size(), 1u);
}

}  // namespace
}  // namespace coretest
