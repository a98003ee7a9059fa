// Physics benchmarks: one fixed step of a build-phase-like scene (300 static triggers, a moving magnet
// sphere, 10 kinematic movers) and the queries the arena's robots make. Run with repetitions; read the
// medians.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

// Seconds per fixed step. Step passes it to FixedStep and also derives the poses from it, so 50
// steps are one second of motion.
constexpr float kDt = 0.02f;

struct Level {
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    engine::Transform* magnet = nullptr;
    std::vector<engine::Transform*> movers;
    int step = 0;

    Level() {
        eng = std::make_unique<engine::Engine>(platform, engine::EngineConfig{});
        eng->scenes().Register(0, "Bench", [](engine::Scene&) {});
        eng->scenes().LoadScene(0);
        eng->Run(0.0);
        engine::Scene& scene = eng->activeScene();
        // 300 static trigger parts on a 20 x 15 grid, 2 units apart, boxes and spheres mixed.
        for (int i = 0; i < 300; ++i) {
            engine::GameObject& go = scene.CreateGameObject("Part" + std::to_string(i));
            go.transform().SetLocalPosition(
                {static_cast<float>(i % 20) * 2.0f - 20.0f, 0.3f, static_cast<float>(i / 20) * 2.0f - 15.0f});
            go.SetLayer(8);
            if (i % 2 == 0)
                go.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(0.6f)).SetIsTrigger(true);
            else
                go.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.35f).SetIsTrigger(true);
        }
        engine::GameObject& m = scene.CreateGameObject("Magnet");
        m.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 1.5f).SetIsTrigger(true);
        magnet = &m.transform();
        for (int i = 0; i < 10; ++i) {
            engine::GameObject& go = scene.CreateGameObject("Mover" + std::to_string(i));
            go.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(1.0f));
            go.AddComponent<engine::Rigidbody>().isKinematic = true;
            movers.push_back(&go.transform());
        }
        for (int i = 0; i < 100; ++i) Step();  // warm up: pairs, pools and bounds settled
    }

    engine::PhysicsWorld& world() { return eng->activeScene().System<engine::PhysicsWorld>(); }

    void Step() {
        ++step;
        const float t = static_cast<float>(step) * kDt;
        magnet->SetLocalPosition({std::cos(t * 0.5f) * 15.0f, 0.5f, std::sin(t * 0.5f) * 12.0f});
        for (std::size_t i = 0; i < movers.size(); ++i) {
            const float a = t + static_cast<float>(i) * 0.6f;
            movers[i]->SetLocalPosition({std::cos(a) * 10.0f, 0.5f, std::sin(a * 0.7f) * 10.0f});
        }
        world().FixedStep(kDt);
    }
};

void BM_StepBuildPhase(benchmark::State& state) {
    Level level;
    for (auto _ : state) level.Step();
    state.counters["contacts"] = static_cast<double>(level.world().contactPairCount());
}
BENCHMARK(BM_StepBuildPhase)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_OverlapSphere(benchmark::State& state) {
    Level level;
    std::vector<engine::Collider*> found;
    found.reserve(64);
    int i = 0;
    for (auto _ : state) {
        // Centres visit the parts' own grid and wrap after 300 queries: i = 300 gives row 15 % 15
        // = 0 again.
        const glm::vec3 center(static_cast<float>(i % 20) * 2.0f - 20.0f, 0.0f,
                               static_cast<float>((i / 20) % 15) * 2.0f - 15.0f);
        ++i;
        benchmark::DoNotOptimize(level.world().OverlapSphere(center, 3.0f, found, engine::LayerBit(8)));
    }
    state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Raycast(benchmark::State& state) {
    Level level;
    engine::RaycastHit hit;
    int i = 0;
    for (auto _ : state) {
        // Turns the ray 0.1 radians per iteration, about 63 rays a circle. The direction already
        // has length one.
        const float a = static_cast<float>(i++) * 0.1f;
        benchmark::DoNotOptimize(level.world().Raycast({0, 0.3f, 0}, {std::cos(a), 0, std::sin(a)}, hit,
                                                       30.0f, engine::kAllLayers));
    }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
