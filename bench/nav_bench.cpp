// Navigation costs: one crowd update of an arena's six robots (five enemies walking, the player's
// robot moved along the surface), and the bake of a 60 x 60 arena with obstacles.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

// A 60 x 60 ground, four boundary walls and a scatter of obstacles, as the arena builder lays them out.
std::vector<engine::NavBuildBox> ArenaBoxes() {
    std::vector<engine::NavBuildBox> boxes;
    // Takes the centre, full size and yaw of a box. The matrix is translation times rotation, so
    // the box turns about its own centre, and it holds no scale: BM_CrowdUpdate6 relies on that
    // when it takes position and rotation back out.
    auto box = [&](glm::vec3 c, glm::vec3 s, engine::NavArea a, float yawDegrees = 0.0f) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), c);
        m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
        boxes.push_back({m, glm::vec3(0.0f), s, a});
    };
    using engine::NavArea;
    // The ground is 1 high and centred at y = -0.5, so its top lies at y = 0. The walls are 1
    // thick and centred 30.5 out, so their inner faces meet the ground's edge at 30, and their
    // length of 62 closes the corners.
    box({0, -0.5f, 0}, {60, 1, 60}, NavArea::Walkable);
    box({0, 1, 30.5f}, {62, 2, 1}, NavArea::Obstacle);
    box({0, 1, -30.5f}, {62, 2, 1}, NavArea::Obstacle);
    box({30.5f, 1, 0}, {1, 2, 62}, NavArea::Obstacle);
    box({-30.5f, 1, 0}, {1, 2, 62}, NavArea::Obstacle);
    const glm::vec3 obstacles[] = {{-15, 0, -12}, {12, 0, -18}, {0, 0, 0}, {-20, 0, 15}, {18, 0, 10}, {5, 0, 20},
                                   {-8, 0, 8},    {22, 0, -2}};
    // Sizes and yaw vary with the index: i = 5 gives a 4 x 2 x 4 box turned 100 degrees. Raising
    // the centre by 1 stands the 2-high box on the ground.
    for (int i = 0; i < 8; ++i)
        box(obstacles[i] + glm::vec3(0, 1, 0), {2.0f + i % 3, 2, 3.0f + i % 2}, NavArea::Obstacle, i * 20.0f);
    return boxes;
}

void BM_BakeArena60(benchmark::State& state) {
    const std::vector<engine::NavBuildBox> boxes = ArenaBoxes();
    engine::NavMeshBuildSettings settings;
    // Benchmark arguments are integers, so the cell size is passed in hundredths: 25 becomes 0.25.
    settings.cellSize = static_cast<float>(state.range(0)) / 100.0f;
    int polys = 0;
    for (auto _ : state) {
        engine::NavMeshBakeResult r = engine::BakeNavMesh(boxes, settings);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        polys = r.polygonCount;
        benchmark::DoNotOptimize(r.data.data());
    }
    state.counters["polygons"] = polys;
}
BENCHMARK(BM_BakeArena60)->Arg(25)->Arg(30)->Unit(benchmark::kMillisecond);

// What a reloaded arena pays for its mesh once the first load baked it: the memo's lookup (the key of
// every box and setting compared bit for bit) and a copy of the remembered data.
void BM_BakeArena60Again(benchmark::State& state) {
    const std::vector<engine::NavBuildBox> boxes = ArenaBoxes();
    const engine::NavMeshBuildSettings settings;
    engine::NavBakeCache::Clear();
    if (!engine::NavBakeCache::Bake(boxes, settings).ok) state.SkipWithError("the arena did not bake");
    std::size_t bytes = 0;
    for (auto _ : state) {
        engine::NavMeshBakeResult r = engine::NavBakeCache::Bake(boxes, settings);
        bytes = r.data.size();
        benchmark::DoNotOptimize(r.data.data());
    }
    const engine::NavBakeCache::Stats stats = engine::NavBakeCache::stats();
    state.counters["bakes"] = static_cast<double>(stats.misses);
    state.counters["nav_bytes"] = static_cast<double>(bytes);
    engine::NavBakeCache::Clear();
}
BENCHMARK(BM_BakeArena60Again)->Unit(benchmark::kMicrosecond);

void BM_CrowdUpdate6(benchmark::State& state) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {MAGBOTS_ASSET_DIR});
    eng.scenes().Register(0, "Arena", [](engine::Scene&) {});
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    engine::Scene& scene = eng.activeScene();
    for (const engine::NavBuildBox& b : ArenaBoxes()) {
        engine::GameObject& go = scene.CreateGameObject("Static");
        go.transform().SetLocalPosition(glm::vec3(b.localToWorld[3]));
        go.transform().SetLocalRotation(glm::quat_cast(glm::mat3(b.localToWorld)));
        go.AddComponent<engine::NavMeshSource>(b.center, b.size, b.area);
    }
    scene.CreateGameObject("Arena").AddComponent<engine::NavMeshSurface>();
    std::vector<engine::NavMeshAgent*> enemies;
    const glm::vec3 patrol[] = {{-25, 0, -25}, {25, 0, -25}, {25, 0, 25}, {-25, 0, 25}, {0, 0, -25}, {0, 0, 25}};
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& go = scene.CreateGameObject("Enemy");
        go.transform().SetLocalPosition(patrol[i]);
        engine::NavMeshAgent& a = go.AddComponent<engine::NavMeshAgent>();
        a.speed = 6.0f;
        a.stoppingDistance = 0.5f;
        enemies.push_back(&a);
    }
    engine::GameObject& robot = scene.CreateGameObject("Robot");
    robot.transform().SetLocalPosition({0, 0, -5});
    engine::NavMeshAgent& player = robot.AddComponent<engine::NavMeshAgent>();
    player.speed = 0.0f;
    eng.Tick();  // bake, join
    engine::NavWorld& world = scene.System<engine::NavWorld>();
    if (!world.hasMesh() || world.crowdAgentCount() != 6) state.SkipWithError("arena did not bake");

    std::vector<int> next(enemies.size(), 0);
    for (std::size_t i = 0; i < enemies.size(); ++i) enemies[i]->SetDestination(patrol[(i + 3) % 6]);
    const float dt = 1.0f / 60.0f;
    float t = 0.0f;
    for (auto _ : state) {
        // The game's side of a frame: patrol points when arrived, the player's joystick move.
        t += dt;
        for (std::size_t i = 0; i < enemies.size(); ++i)
            if (enemies[i]->remainingDistance() <= enemies[i]->stoppingDistance) {
                next[i] = (next[i] + 1) % 6;
                enemies[i]->SetDestination(patrol[next[i]]);
            }
        player.Move(glm::vec3(std::cos(t * 0.5f), 0.0f, std::sin(t * 0.5f)) * (5.0f * dt));
        world.Step(dt);
    }
}
BENCHMARK(BM_CrowdUpdate6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
