// Build-phase benchmarks on the shipped game: one physics step of the largest shipped level while the
// bot drives and the magnet pulls parts, and one whole headless build-phase frame (input, fixed steps,
// update, sequences, tweens, UI layout). Run with repetitions; read the medians.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/sim/Bot.h"
#include "app/sim/Sim.h"
#include "engine/core/Core.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/LevelSpawnManager.h"

namespace {

sim::SimOptions Options() {
    sim::SimOptions o;
    o.assetDir = MAGBOTS_ASSET_DIR;
    o.seed = 7;
    o.trace = std::getenv("MAGBOTS_SIM_TRACE") != nullptr;
    return o;
}

int CountParts(engine::Engine& eng) {
    std::vector<game::Collectables*> parts;
    eng.activeScene().FindObjectsOfType<game::Collectables>(parts);
    return static_cast<int>(parts.size());
}

int PulledParts(engine::Engine& eng) {
    std::vector<game::Collectables*> parts;
    eng.activeScene().FindObjectsOfType<game::Collectables>(parts);
    int n = 0;
    for (const game::Collectables* c : parts) n += c->IsStarted() && !c->IsCollected();
    return n;
}

// A booted game on the level with the most parts of the first pass, play started.
struct LargestLevel {
    std::unique_ptr<sim::Session> session;
    int levelIndex = 0;
    int parts = 0;
    bool ok = false;

    LargestLevel() {
        session = std::make_unique<sim::Session>(Options(), stdout);
        if (!session->Boot()) return;
        const int count = game::LevelSpawnManager::scr ? game::LevelSpawnManager::scr->levelCount : 1;
        for (int i = 0; i < count; ++i) {
            if (!session->StartLevel(i)) return;
            const int n = CountParts(session->engine());
            if (n > parts) {
                parts = n;
                levelIndex = i;
            }
        }
        ok = Restart();
    }

    bool Restart() { return session->StartLevel(levelIndex); }

    // One frame of bot play; a finished build phase starts the level again. False on failure.
    bool Frame() {
        if (session->BuildOver() && !Restart()) return false;
        return session->BuildFrame() || session->BuildOver();
    }
};

void BM_BuildPhysicsStep(benchmark::State& state) {
    LargestLevel level;
    if (!level.ok) {
        state.SkipWithError(level.session->error().c_str());
        return;
    }
    engine::Engine& eng = level.session->engine();
    for (int i = 0; i < 120; ++i) level.Frame();  // the car is out and pulling
    long pulled = 0;
    for (auto _ : state) {
        if (!level.Frame()) {
            state.SkipWithError(level.session->error().c_str());
            return;
        }
        // Time one step of the scene's physics (bodies pushed, Bullet's pass, contacts diffed and
        // delivered, which runs the parts' pull) on the state the frame left.
        engine::PhysicsWorld& world = eng.activeScene().System<engine::PhysicsWorld>();
        const auto t0 = std::chrono::steady_clock::now();
        world.FixedStep(eng.time().fixedDeltaTime);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        pulled += PulledParts(eng);
    }
    state.counters["parts"] = level.parts;
    state.counters["level"] = level.levelIndex + 1;
    state.counters["pulledPerStep"] = static_cast<double>(pulled) / static_cast<double>(std::max<long>(1, state.iterations()));
}
BENCHMARK(BM_BuildPhysicsStep)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BuildFrame(benchmark::State& state) {
    LargestLevel level;
    if (!level.ok) {
        state.SkipWithError(level.session->error().c_str());
        return;
    }
    for (int i = 0; i < 120; ++i) level.Frame();
    for (auto _ : state) {
        if (level.session->BuildOver()) {
            state.PauseTiming();
            const bool restarted = level.Restart();
            state.ResumeTiming();
            if (!restarted) {
                state.SkipWithError(level.session->error().c_str());
                return;
            }
        }
        if (!level.session->BuildFrame() && !level.session->BuildOver()) {
            state.SkipWithError(level.session->error().c_str());
            return;
        }
    }
    state.counters["parts"] = level.parts;
    state.counters["level"] = level.levelIndex + 1;
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
