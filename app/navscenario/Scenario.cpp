#include "app/navscenario/Scenario.h"

#include <cstdio>
#include <vector>

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace navscenario {

namespace {

constexpr int kFrames = 600;      // ten seconds of game time
constexpr int kRecordEvery = 30;  // frames between two records of the positions

engine::GameObject& Box(engine::Scene& s, const char* name, glm::vec3 center, glm::vec3 size, engine::NavArea area) {
    engine::GameObject& go = s.CreateGameObject(name);
    go.transform().SetLocalPosition(center);
    go.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), size, area);
    return go;
}

void Append(std::string& out, const char* format, double a, double b, double c) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), format, a, b, c);
    out += buf;
}

}  // namespace

std::string Run(const std::string& assetDir) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {assetDir});
    eng.scenes().Register(0, "Nav scenario", [](engine::Scene&) {});
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    engine::Scene& s = eng.activeScene();

    // A 24 x 24 m floor, walls around it, a wall across the middle with two gaps, two crates, a ramp.
    Box(s, "Floor", {0.0f, -0.5f, 0.0f}, {24.0f, 1.0f, 24.0f}, engine::NavArea::Walkable);
    Box(s, "Wall N", {0.0f, 1.0f, 12.5f}, {26.0f, 2.0f, 1.0f}, engine::NavArea::Obstacle);
    Box(s, "Wall S", {0.0f, 1.0f, -12.5f}, {26.0f, 2.0f, 1.0f}, engine::NavArea::Obstacle);
    Box(s, "Wall E", {12.5f, 1.0f, 0.0f}, {1.0f, 2.0f, 24.0f}, engine::NavArea::Obstacle);
    Box(s, "Wall W", {-12.5f, 1.0f, 0.0f}, {1.0f, 2.0f, 24.0f}, engine::NavArea::Obstacle);
    Box(s, "Middle L", {-7.0f, 1.0f, 0.0f}, {8.0f, 2.0f, 0.6f}, engine::NavArea::Obstacle);
    Box(s, "Middle C", {0.0f, 1.0f, 0.0f}, {3.0f, 2.0f, 0.6f}, engine::NavArea::Obstacle);
    Box(s, "Middle R", {7.0f, 1.0f, 0.0f}, {8.0f, 2.0f, 0.6f}, engine::NavArea::Obstacle);
    engine::GameObject& crate = s.CreateGameObject("Crate");
    crate.transform().SetLocalPosition({-4.0f, 0.75f, -6.0f});
    crate.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), glm::vec3(2.0f, 1.5f, 2.0f), engine::NavArea::Walkable);
    crate.AddComponent<engine::NavMeshObstacle>(glm::vec3(0.0f), glm::vec3(2.0f, 1.5f, 2.0f));
    Box(s, "Block", {5.0f, 0.5f, 6.0f}, {3.0f, 1.0f, 1.5f}, engine::NavArea::Obstacle);
    engine::NavMeshSurface& surface = s.CreateGameObject("Arena").AddComponent<engine::NavMeshSurface>();
    eng.Tick();  // the surface bakes in its Start
    engine::NavWorld& world = s.System<engine::NavWorld>();

    std::string out = "{";
    const engine::NavMeshBakeResult& bake = surface.lastBake();
    out += "\"bake\":{\"ok\":" + std::string(bake.ok ? "true" : "false") +
           ",\"polygons\":" + std::to_string(bake.polygonCount) + ",\"vertices\":" + std::to_string(bake.vertexCount) +
           ",\"bytes\":" + std::to_string(bake.data.size()) + "},";

    // Path queries: across the gaps, into the crate, onto the block (solid), off the floor.
    struct Query { glm::vec3 from, to; };
    const Query queries[] = {{{-10, 0, -10}, {10, 0, 10}}, {{0, 0, -8}, {0, 0, 8}}, {{-10, 0, 10}, {-4, 0, -6}},
                             {{10, 0, -10}, {5, 1, 6}}, {{0, 0, 0}, {30, 0, 30}}};
    out += "\"paths\":[";
    for (std::size_t i = 0; i < std::size(queries); ++i)
        out += std::string(i ? "," : "") + (world.HasPath(queries[i].from, queries[i].to) ? "true" : "false");
    out += "],\"samples\":[";
    const glm::vec3 samples[] = {{0.3f, 0.0f, 0.2f}, {-4.0f, 0.0f, -6.0f}, {11.9f, 0.0f, 11.9f}, {0.0f, 0.0f, 0.0f}};
    for (std::size_t i = 0; i < std::size(samples); ++i) {
        glm::vec3 hit(0.0f);
        const bool ok = world.SamplePosition(samples[i], 3.0f, hit);
        if (i) out += ",";
        if (ok) Append(out, "[%.3f,%.3f,%.3f]", hit.x, hit.y, hit.z);
        else out += "null";
    }
    out += "],";

    // The crowd: four pairs crossing to the opposite side through the gaps, so they meet there.
    struct Walker { glm::vec3 start, goal; float speed; };
    const Walker walkers[] = {{{-9, 0, -9}, {9, 0, 9}, 3.5f},  {{9, 0, 9}, {-9, 0, -9}, 3.5f},
                              {{-9, 0, 9}, {9, 0, -9}, 3.0f},  {{9, 0, -9}, {-9, 0, 9}, 3.0f},
                              {{-2, 0, -10}, {-2, 0, 10}, 4.0f}, {{-2, 0, 10}, {-2, 0, -10}, 4.0f},
                              {{6, 0, -3}, {-6, 0, 3}, 2.5f},  {{-6, 0, 3}, {6, 0, -3}, 2.5f}};
    std::vector<engine::NavMeshAgent*> agents;
    for (std::size_t i = 0; i < std::size(walkers); ++i) {
        engine::GameObject& go = s.CreateGameObject("Walker " + std::to_string(i));
        go.transform().SetLocalPosition(walkers[i].start);
        auto& a = go.AddComponent<engine::NavMeshAgent>();
        a.speed = walkers[i].speed;
        a.radius = 0.5f;
        a.stoppingDistance = 0.3f;
        agents.push_back(&a);
    }
    // The steered one: moved by hand along a line that runs into the middle wall and along it.
    engine::GameObject& steeredGo = s.CreateGameObject("Steered");
    steeredGo.transform().SetLocalPosition({3.0f, 0.0f, -4.0f});
    auto& steered = steeredGo.AddComponent<engine::NavMeshAgent>();
    agents.push_back(&steered);
    eng.Tick();
    for (std::size_t i = 0; i < std::size(walkers); ++i) agents[i]->SetDestination(walkers[i].goal);

    out += "\"frames\":[";
    for (int f = 1; f <= kFrames; ++f) {
        const glm::vec3 step = f < 300 ? glm::vec3(0.01f, 0.0f, 0.05f) : glm::vec3(-0.05f, 0.0f, 0.0f);
        steered.Move(step);
        eng.Tick();
        if (f % kRecordEvery != 0) continue;
        out += std::string(f == kRecordEvery ? "" : ",") + "{\"frame\":" + std::to_string(f) + ",\"agents\":[";
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const glm::vec3 p = agents[i]->transform().position();
            if (i) out += ",";
            Append(out, "[%.3f,%.3f,%.3f]", p.x, p.y, p.z);
        }
        out += "],\"remaining\":[";
        for (std::size_t i = 0; i + 1 < agents.size(); ++i) {
            char buf[32];
            std::snprintf(buf, sizeof(buf), "%s%.3f", i ? "," : "", agents[i]->remainingDistance());
            out += buf;
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace navscenario
