// Particle systems simulate headless in a fixed pool: bursts, rate, lifetime, gravity, play and stop.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Render.h"

namespace {

using engine::ParticleSystem;

// eng is built on a reference to platform, so platform has to stay declared above it: members are
// constructed in declaration order and destroyed in reverse.
struct ParticleFixture : ::testing::Test {
    engine::HeadlessPlatform platform;
    engine::Engine eng{platform, {MAGBOTS_ASSET_DIR}};
    engine::Scene* scene = nullptr;
    void SetUp() override {
        eng.scenes().Register(0, "Fx", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
        scene = &eng.activeScene();
    }
    ParticleSystem& Make(const char* name, glm::vec3 at = {0, 0, 0}) {
        auto& go = scene->CreateGameObject(name);
        go.transform().SetPosition(at);
        return go.AddComponent<ParticleSystem>();
    }
    void Frames(int n) {
        // The expected counts rest on a tick of about 1/60 s: 31 ticks reach about 0.52 s, and 60
        // ticks at a rate of 60 give about 60 particles.
        for (int k = 0; k < n; ++k) eng.Tick();
    }
};

TEST_F(ParticleFixture, BurstLivesItsLifetimeThenTheSystemStops) {
    auto& ps = Make("Burst", {2, 3, 4});
    // With a lifetime of 1 s the first 12 expire near 1.0 s and the later 5 near 1.5 s. The checks
    // fall at about 0.52 s (12 + 5 = 17), 1.18 s (5 left) and 2.18 s (none).
    ps.bursts = {{0.0f, 12}, {0.5f, 5}};
    ps.startLifetime = {1.0f, 1.0f};
    ps.duration = 1.0f;
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 12) << "a burst at time 0 appears at once";
    Frames(31);  // past 0.5 s
    EXPECT_EQ(ps.particleCount(), 17);
    Frames(40);  // the first burst is over 1 s old
    EXPECT_EQ(ps.particleCount(), 5);
    // About 1.18 s have passed, beyond the duration of 1 s, yet the system counts as playing while
    // particles from the second burst live.
    EXPECT_TRUE(ps.isPlaying());
    Frames(60);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying()) << "a finished one-shot stops by itself";
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleFixture, ParticlesStartAtTheEmitterWithTheStartColourAndFall) {
    auto& ps = Make("Fall", {0, 10, 0});
    ps.bursts = {{0.0f, 50}};
    // Zero speed and zero radius take away the spread, so each particle starts exactly at the
    // emitter and gravity alone moves it.
    ps.startSpeed = {0.0f, 0.0f};
    ps.shapeRadius = 0.0f;
    ps.gravityModifier = 1.0f;
    ps.startColor = {1.0f, 0.2f, 0.1f, 1.0f};
    ps.startLifetime = {5.0f, 5.0f};
    ps.Play();
    ASSERT_EQ(ps.particleCount(), 50);
    for (int i = 0; i < ps.particleCount(); ++i) {
        EXPECT_FLOAT_EQ(ps.particles()[i].position.y, 10.0f);
        EXPECT_EQ(ps.particles()[i].color, ps.startColor);
    }
    ps.Simulate(1.0f);
    // Semi-implicit Euler in one step of 1 s: v = −9.81, y = 10 − 9.81.
    EXPECT_NEAR(ps.particles()[0].position.y, 10.0f - 9.81f, 1e-3f);
}

TEST_F(ParticleFixture, PoolBoundsTheCountAndPlayingAgainRestartsBursts) {
    auto& ps = Make("Pool");
    ps.maxParticles = 20;
    ps.bursts = {{0.0f, 15}};
    ps.startLifetime = {3.0f, 3.0f};
    ps.Play();
    EXPECT_EQ(ps.particleCount(), 15);
    ps.Play();  // taken again before it finished: restarts, living particles stay
    // The second Play fires the burst at time 0 again: 15 living plus 15 new would be 30, and the
    // pool cuts that to 20.
    EXPECT_EQ(ps.particleCount(), 20);
    ps.Emit(100);
    EXPECT_EQ(ps.particleCount(), 20);
    // A negative count must neither remove particles nor upset the count.
    ps.Emit(-3);
    EXPECT_EQ(ps.particleCount(), 20);
}

TEST_F(ParticleFixture, StopEndsEmissionAndClearRemovesParticles) {
    auto& ps = Make("Stream");
    ps.looping = true;
    ps.bursts.clear();
    ps.rateOverTime = 60.0f;
    // Ten seconds outlast the 90 frames run here, so a change in the count can come from emission
    // or clearing but not from age.
    ps.startLifetime = {10.0f, 10.0f};
    ps.Play();
    Frames(60);
    EXPECT_NEAR(ps.particleCount(), 60, 2);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.IsAlive());
    const int before = ps.particleCount();
    Frames(30);
    EXPECT_EQ(ps.particleCount(), before) << "no new particles after Stop";
    // Plain Stop above left the living particles in place; with both flags true they go at once.
    ps.Stop(true, true);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleFixture, PlayAndStopReachChildSystems) {
    auto& parent = Make("Parent");
    auto& childGo = scene->CreateGameObject("Child", &parent.transform());
    auto& child = childGo.AddComponent<ParticleSystem>();
    child.bursts = {{0.0f, 3}};
    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    EXPECT_EQ(child.particleCount(), 3);
    parent.Stop(true, true);
    EXPECT_FALSE(child.isPlaying());
    EXPECT_EQ(child.particleCount(), 0);
    // Passing false keeps the call to the parent, so the child stays stopped.
    parent.Play(false);
    EXPECT_FALSE(child.isPlaying());
}

TEST_F(ParticleFixture, SteadyPlayDoesNotAllocate) {
    std::vector<ParticleSystem*> systems;
    for (int k = 0; k < 8; ++k) {
        auto& ps = Make("Loop");
        ps.looping = true;
        ps.rateOverTime = 100.0f;
        ps.bursts = {{0.0f, 30}};
        ps.duration = 0.5f;
        ps.Play();
        systems.push_back(&ps);
    }
    Frames(30);  // warm up
    {
        // Counting starts after the warm-up and after the vector is filled, so their allocations
        // stay out of the result.
        testsupport::CountAllocations counter;
        for (int f = 0; f < 120; ++f) {
            // Restarts are covered as well as steady play: f = 0, 20, ..., 100 picks systems 0 to
            // 5, within the 8 created.
            if (f % 20 == 0) systems[static_cast<std::size_t>(f / 20)]->Play();
            eng.Tick();
        }
        EXPECT_EQ(counter.count(), 0);
    }
    // Guards against a hollow pass, where nothing was allocated because nothing was emitted.
    EXPECT_GT(systems[0]->particleCount(), 0);
}

TEST_F(ParticleFixture, BadSettingsAreSafe) {
    auto& ps = Make("Odd");
    ps.maxParticles = -5;
    ps.startLifetime = {-1.0f, 0.0f};
    ps.startSize = {-2.0f, -1.0f};
    ps.duration = 0.0f;
    ps.shapeAngle = 720.0f;
    ps.shape = engine::ParticleShape::Cone;
    ps.bursts = {{0.0f, 4}};
    ps.Play();
    // The burst asks for 4, but a pool size of -5 is raised to 1, so one particle appears.
    EXPECT_EQ(ps.particleCount(), 1) << "pool clamped to at least one particle";
    ps.Simulate(-1.0f);
    ps.Simulate(std::nanf(""));
    EXPECT_GE(ps.particles()[0].size, 0.0f);
    Frames(3);
    EXPECT_EQ(ps.particleCount(), 0);
}

// Simulates every frame, idle or not: the reference for a system that sits out the update loop.
struct AlwaysSimulated : ParticleSystem {
    void Update() override {
        const engine::Time& t = engine().time();
        Simulate(useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
    }
};
struct Watched : ParticleSystem {
    using ParticleSystem::updatesPaused;
};
// A game component that acts on the systems from inside the update loop.
struct Driver : engine::Component {
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

struct FrameState {
    bool playing = false, emitting = false;
    int count = 0;
    float time = 0.0f;
    std::vector<ParticleSystem::Particle> particles;
};

// Each way an idle system comes back: it must go on exactly as one that simulated every frame
// (same particles, same random draws, same clock and flags), frame by frame.
TEST_F(ParticleFixture, AnIdleSystemWokenByEachPathMatchesOneThatNeverSatOut) {
    struct Path {
        const char* name;
        std::function<void(ParticleSystem&)> setup;
        // Runs before frame `f` (outside the frame loop), `inLoop` from a game component's Update.
        std::function<void(ParticleSystem&, int f)> before, inLoop;
        int frames = 200;
    };
    const auto burst = [](ParticleSystem& ps) {
        ps.bursts = {{0.0f, 8}, {0.3f, 5}};
        ps.startLifetime = {0.2f, 0.5f};
        ps.duration = 0.5f;
        ps.drag = 0.5f;
    };
    const std::vector<Path> paths = {
        {"Play, twice", burst,
         [](ParticleSystem& ps, int f) {
             if (f == 20 || f == 120) ps.Play();
         },
         nullptr},
        {"Emit while not playing", burst,
         [](ParticleSystem& ps, int f) {
             if (f == 10) ps.Emit(6);
             if (f == 90) ps.Emit(3);
         },
         nullptr},
        {"Play with only a later burst",
         [](ParticleSystem& ps) {
             ps.bursts = {{0.25f, 5}};
             ps.startLifetime = {0.3f, 0.3f};
         },
         [](ParticleSystem& ps, int f) {
             if (f == 10) ps.Play();
         },
         nullptr},
        {"Looping with a delayed burst, stopped and played again",
         [](ParticleSystem& ps) {
             ps.looping = true;
             ps.duration = 0.6f;
             ps.bursts = {{0.4f, 4}};
             ps.startLifetime = {0.2f, 0.4f};
             ps.shape = engine::ParticleShape::Cone;
         },
         [](ParticleSystem& ps, int f) {
             if (f == 5 || f == 150) ps.Play();
             if (f == 80) ps.Stop();
         },
         nullptr},
        {"Rate over time, then stop and clear, then emit",
         [](ParticleSystem& ps) {
             ps.bursts.clear();
             ps.rateOverTime = 45.0f;
             ps.startLifetime = {0.1f, 0.6f};
         },
         [](ParticleSystem& ps, int f) {
             if (f == 10) ps.Play();
             if (f == 100) ps.Play();
             if (f == 110) ps.Stop(true, true);
             if (f == 130) ps.Emit(4);
         },
         nullptr},
        {"Disabled and enabled, played while disabled", burst,
         [](ParticleSystem& ps, int f) {
             if (f == 10) ps.Play();
             if (f == 15) ps.SetEnabled(false);  // particles alive, frozen
             if (f == 40) ps.SetEnabled(true);
             if (f == 120) ps.SetEnabled(false);  // idle by now
             if (f == 125) ps.Play();
             if (f == 135) ps.SetEnabled(true);
         },
         nullptr},
        {"Played and emitted from a game component's Update", burst, nullptr,
         [](ParticleSystem& ps, int f) {
             if (f == 30) ps.Play();
             if (f == 130) ps.Emit(5);
         }},
    };

    auto& driverGo = scene->CreateGameObject("Driver");
    auto& driver = driverGo.AddComponent<Driver>();
    auto& go = scene->CreateGameObject("Fx");
    go.transform().SetPosition({1.0f, 2.0f, 3.0f});
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        const auto run = [&](ParticleSystem& ps, Watched* watched) {
            path.setup(ps);
            std::vector<FrameState> states;
            int pausedFrames = 0;
            for (int f = 0; f < path.frames; ++f) {
                if (path.before) path.before(ps, f);
                driver.onUpdate = [&ps, &path, f] {
                    if (path.inLoop) path.inLoop(ps, f);
                };
                eng.Tick();
                FrameState s{ps.isPlaying(), ps.isEmitting(), ps.particleCount(), ps.time(), {}};
                s.particles.assign(ps.particles(), ps.particles() + ps.particleCount());
                states.push_back(std::move(s));
                if (watched && watched->updatesPaused()) {
                    ++pausedFrames;
                    EXPECT_FALSE(ps.IsAlive()) << "frame " << f << ": paused with work to do";
                }
            }
            driver.onUpdate = nullptr;
            if (watched) {
                EXPECT_GT(pausedFrames, 20) << "the idle frames sat out the loop";
            }
            return states;
        };
        auto& reference = go.AddComponent<AlwaysSimulated>();
        const auto slot = reference.id().index;
        const std::vector<FrameState> expected = run(reference, nullptr);
        eng.Destroy(reference);
        eng.Tick();
        // The particle stream is seeded by the object slot: the new system takes the freed one.
        auto& subject = go.AddComponent<Watched>();
        ASSERT_EQ(subject.id().index, slot);
        const std::vector<FrameState> got = run(subject, &subject);
        ASSERT_EQ(got.size(), expected.size());
        int busyFrames = 0;
        for (std::size_t f = 0; f < got.size(); ++f) {
            const FrameState &a = got[f], &b = expected[f];
            ASSERT_EQ(a.playing, b.playing) << "frame " << f;
            ASSERT_EQ(a.emitting, b.emitting) << "frame " << f;
            ASSERT_EQ(a.count, b.count) << "frame " << f;
            ASSERT_EQ(a.time, b.time) << "frame " << f;
            for (std::size_t k = 0; k < a.particles.size(); ++k) {
                const auto &p = a.particles[k], &q = b.particles[k];
                ASSERT_TRUE(p.position == q.position && p.velocity == q.velocity && p.age == q.age &&
                            p.lifetime == q.lifetime && p.size == q.size && p.color == q.color)
                    << "frame " << f << ", particle " << k;
            }
            if (a.count > 0) ++busyFrames;
        }
        EXPECT_GT(busyFrames, 5) << "the path woke the system";
        eng.Destroy(subject);
        eng.Tick();
    }
}

TEST_F(ParticleFixture, PlayingAParentWakesIdleChildSystems) {
    auto& parent = Make("Parent");
    auto& childGo = scene->CreateGameObject("Child", &parent.transform());
    auto& child = childGo.AddComponent<ParticleSystem>();
    child.bursts = {{0.0f, 4}, {0.2f, 2}};
    child.startLifetime = {0.5f, 0.5f};
    Frames(10);  // both idle
    parent.Play();
    EXPECT_EQ(child.particleCount(), 4);
    Frames(15);  // past 0.2 s: the child's second burst came from its own update
    EXPECT_EQ(child.particleCount(), 6);
    Frames(60);
    EXPECT_EQ(child.particleCount(), 0);
    EXPECT_FALSE(child.isPlaying());
}

}  // namespace
