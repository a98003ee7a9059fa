// Particle systems simulate headless in a fixed pool: bursts, rate, lifetime, gravity, play and stop.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
