// Steady play must not allocate: counts global allocations across frames of a busy but steady scene
// (updates, waiting and resuming sequences, repeating invokes, events, scene systems).
#include "core_test_util.h"

#include "allocation_counter.h"

namespace coretest {
namespace {

using testsupport::CountAllocations;

struct Busy : engine::Component {
    engine::Event<int>* event = nullptr;
    int beats = 0, frames = 0, waits = 0;
    bool never = false;
    void Update() override {
        ++frames;
        if (event) event->Raise(frames);
    }
    engine::Sequence Idle() {
        co_await engine::WaitForSeconds{1000.0f};
    }
    engine::Sequence Blocked() {
        co_await engine::WaitUntil{[this] { return never; }};
    }
    engine::Sequence Pulse() {
        for (;;) {
            co_await engine::NextFrame{};
            co_await engine::WaitForSecondsRealtime{0.05f};
            ++waits;
        }
    }
};

struct Stepper : engine::SceneSystem {
    explicit Stepper(engine::Scene&) {}
    int steps = 0;
    void FixedStep(float) override { ++steps; }
};

// The counter itself sees allocations (else every zero below would prove nothing).
TEST(AllocationCounter, CountsAllocations) {
    CountAllocations counter;
    std::vector<int>* volatile v = new std::vector<int>(64);
    delete v;
    EXPECT_GE(counter.count(), 2);
}

TEST_F(EngineTest, SteadyFramesDoNotAllocate) {
    LoadEmptyScene();
    engine::Event<int> event;
    int heard = 0;
    event.Subscribe([&heard](int) { ++heard; });
    scene().System<Stepper>();
    std::vector<Busy*> busy;
    for (int i = 0; i < 50; ++i) {
        engine::GameObject& go = scene().CreateGameObject("Busy");
        Busy& b = go.AddComponent<Busy>();
        b.event = &event;
        b.StartSequence(b.Idle());
        b.StartSequence(b.Blocked());
        b.StartSequence(b.Pulse());
        // A callable too big for std::function's small buffer: copying it would allocate.
        double pad[4] = {1, 2, 3, 4};
        b.Invoke("Beat", 0.0f, [&b, pad] { b.beats += pad[0] > 0 ? 1 : 0; }, 0.05f);
        busy.push_back(&b);
    }
    Ticks(120);  // warm up: every vector reaches its working size

    long allocations = 0;
    {
        CountAllocations counter;
        Ticks(120);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    // The frames did real work.
    EXPECT_GT(busy.front()->beats, 20);
    EXPECT_GT(busy.front()->waits, 20);
    EXPECT_EQ(busy.front()->frames, 240);
    EXPECT_EQ(heard, 50 * 240);
    EXPECT_EQ(eng.runningSequenceCount(), 150u);
    EXPECT_GT(scene().FindSystem<Stepper>()->steps, 150);
}

// Destroying and making objects allocates, but the destroy pass itself adds no scratch allocations.
TEST_F(EngineTest, DestroyPassUsesNoScratchAllocations) {
    LoadEmptyScene();
    for (int round = 0; round < 3; ++round) {
        std::vector<engine::GameObject*> made;
        for (int i = 0; i < 20; ++i) made.push_back(&scene().CreateGameObject("Tmp"));
        for (int i = 1; i < 20; ++i) made[i]->transform().SetParent(&made[i - 1]->transform());
        eng.Tick();
        eng.Destroy(*made[0]);
        long allocations = 0;
        {
            CountAllocations counter;
            eng.Tick();
            allocations = counter.count();
        }
        if (round > 0) {
            EXPECT_EQ(allocations, 0) << round;
        }
    }
    EXPECT_EQ(scene().objectCount(), 0u);
}

}  // namespace
}  // namespace coretest
