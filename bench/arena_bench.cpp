// One arena frame's simulation, headless, on the shipped game: the busiest shipped fight (the first
// level whose arena fights the most enemies), reached by the simulator's bot through the real build
// phase, hand-over and walk through the gate. Three benchmarks on the same kind of fight:
//   BM_ArenaFrame        a whole frame (input, fixed steps with the physics, robots' updates, AI,
//                        weapons and projectiles, tweens, animators, the crowd, UI layout)
//   BM_ArenaPhysicsStep  one physics step of the fight (bodies pushed, Bullet, contacts delivered)
//   BM_ArenaCrowd        one crowd update (Detour crowd and the agents' transforms)
// The two parts are timed on an extra call after each frame, so they run on the state the frame left.
// Every robot gets health far above a few seconds of damage, so the count of fighters holds while
// timing; the fight itself is unchanged. Read the medians (repetitions); on a busy machine the CPU
// column is the steadier figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/sim/Sim.h"
#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/arena/LevelManager.h"
#include "game/arena/Robot.h"
#include "game/buildphase/GameManager.h"
#include "game/frame/SA.h"

namespace {

constexpr int kWarmFrames = 30;  // arena frames before timing: the first shots are out

std::FILE* Sink() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

// The enemy list's length: level index L fights (L + 1) mod n enemies (n when that is 0), so index
// n - 1 is the first level with the most.
int BusiestLevelIndex() {
    const engine::Resources resources(std::string(MAGBOTS_ASSET_DIR) + "/Resources");
    const auto arena = resources.LoadJson("Arena");
    int templates = 5;
    if (arena && arena->contains("enemies") && (*arena)["enemies"].is_array())
        templates = static_cast<int>((*arena)["enemies"].size());
    return std::max(0, templates - 1);
}

struct Fight {
    std::unique_ptr<sim::Session> session;
    std::string error;
    int levelIndex = 0, enemies = 0, robots = 0;

    bool Fail(const std::string& why) {
        error = why;
        return false;
    }

    bool Open() {
        sim::SimOptions o;
        o.assetDir = MAGBOTS_ASSET_DIR;
        o.seed = 7;
        session = std::make_unique<sim::Session>(o, Sink());
        if (!session->Boot()) return Fail(session->error());
        levelIndex = BusiestLevelIndex();
        if (!session->StartLevel(levelIndex)) return Fail(session->error());
        while (session->BuildFrame()) {
        }
        engine::Engine& eng = session->engine();
        // Hand-over, the walk through the gate, the enemies waking.
        const double until = eng.time().unscaledTime() + 60.0;
        auto fighting = [] {
            return game::GameManager::instance && game::GameManager::instance->isArena && game::LevelManager::Instance &&
                   game::LevelManager::Instance->enemyRobot > 0;
        };
        while (game::SA::IsGame() && eng.time().unscaledTime() < until && !fighting()) eng.Tick();
        if (!game::SA::IsGame() || !fighting())
            return Fail("the arena fight did not begin (robot incomplete on level " + std::to_string(levelIndex + 1) + "?)");
        enemies = game::LevelManager::Instance->enemyRobot;
        std::vector<game::Robot*> all;
        eng.activeScene().FindObjectsOfType<game::Robot>(all);
        robots = static_cast<int>(all.size());
        for (game::Robot* r : all) {
            r->MaxHealth(1000000);
            r->CurrentHealth(1000000);
        }
        for (int i = 0; i < kWarmFrames; ++i) eng.Tick();
        return true;
    }

    bool Frame(benchmark::State& state) {
        if (!game::SA::IsGame()) {
            state.SkipWithError("the fight ended inside the timed frames");
            return false;
        }
        session->engine().Tick();
        return true;
    }

    void Counters(benchmark::State& state) const {
        state.counters["level"] = levelIndex + 1;
        state.counters["enemies"] = enemies;
        state.counters["robots"] = robots;
        state.counters["alive_after"] = game::LevelManager::Instance ? game::LevelManager::Instance->enemyRobot : 0;
    }
};

void BM_ArenaFrame(benchmark::State& state) {
    Fight fight;
    if (!fight.Open()) {
        state.SkipWithError(fight.error.c_str());
        return;
    }
    for (auto _ : state)
        if (!fight.Frame(state)) return;
    fight.Counters(state);
    state.counters["colliders"] =
        static_cast<double>(fight.session->engine().activeScene().System<engine::PhysicsWorld>().colliderCount());
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_ArenaPhysicsStep(benchmark::State& state) {
    Fight fight;
    if (!fight.Open()) {
        state.SkipWithError(fight.error.c_str());
        return;
    }
    engine::Engine& eng = fight.session->engine();
    for (auto _ : state) {
        if (!fight.Frame(state)) return;
        engine::PhysicsWorld& world = eng.activeScene().System<engine::PhysicsWorld>();
        const auto t0 = std::chrono::steady_clock::now();
        world.FixedStep(eng.time().fixedDeltaTime);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    fight.Counters(state);
    state.counters["bodies"] = static_cast<double>(eng.activeScene().System<engine::PhysicsWorld>().bodyCount());
}
BENCHMARK(BM_ArenaPhysicsStep)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(600);

void BM_ArenaCrowd(benchmark::State& state) {
    Fight fight;
    if (!fight.Open()) {
        state.SkipWithError(fight.error.c_str());
        return;
    }
    engine::Engine& eng = fight.session->engine();
    for (auto _ : state) {
        if (!fight.Frame(state)) return;
        engine::NavWorld& nav = eng.activeScene().System<engine::NavWorld>();
        const auto t0 = std::chrono::steady_clock::now();
        nav.Step(1.0f / 60.0f);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    fight.Counters(state);
}
BENCHMARK(BM_ArenaCrowd)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
