// Shared fixture for the navigation tests: a headless engine with one empty scene, and builders for
// ground, walls, obstacles, a surface and agents.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace navtest {

class NavFixture : public ::testing::Test {
protected:
    NavFixture() : eng(platform, {MAGBOTS_ASSET_DIR}) {
        eng.scenes().Register(0, "Nav", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
    }

    engine::Scene& scene() { return eng.activeScene(); }
    engine::NavWorld& world() { return scene().System<engine::NavWorld>(); }

    // A box of static geometry with a navigation source (top face at center.y + size.y / 2).
    engine::GameObject& AddBox(const std::string& name, glm::vec3 center, glm::vec3 size, engine::NavArea area) {
        engine::GameObject& go = scene().CreateGameObject(name);
        go.transform().SetLocalPosition(center);
        go.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), size, area);
        return go;
    }
    // Ground whose top is at y = top.
    engine::GameObject& AddGround(glm::vec3 centerTop, glm::vec2 size, float top = 0.0f) {
        return AddBox("Ground", {centerTop.x, top - 0.5f, centerTop.z}, {size.x, 1.0f, size.y},
                      engine::NavArea::Walkable);
    }
    // An obstacle standing on the ground (bottom at y = 0).
    engine::GameObject& AddObstacle(glm::vec3 centerXZ, glm::vec3 size) {
        engine::GameObject& go = scene().CreateGameObject("Obstacle");
        go.transform().SetLocalPosition({centerXZ.x, size.y * 0.5f, centerXZ.z});
        go.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), size, engine::NavArea::Walkable);
        go.AddComponent<engine::NavMeshObstacle>(glm::vec3(0.0f), size);
        return go;
    }
    engine::NavMeshSurface& AddSurface(const std::string& name = "Arena") {
        engine::GameObject& go = scene().CreateGameObject(name);
        return go.AddComponent<engine::NavMeshSurface>();
    }
    engine::NavMeshAgent& AddAgent(const std::string& name, glm::vec3 position) {
        engine::GameObject& go = scene().CreateGameObject(name);
        go.transform().SetLocalPosition(position);
        return go.AddComponent<engine::NavMeshAgent>();
    }

    // A 20 x 20 ground around the origin, baked.
    void BakeFlatArena(glm::vec2 size = {20.0f, 20.0f}) {
        AddGround({0.0f, 0.0f, 0.0f}, size);
        AddSurface();
        eng.Tick();
        ASSERT_TRUE(world().hasMesh());
    }

    // Runs frames until `done` holds or `maxFrames` ran; calls `each` after every frame. Returns the
    // frames run.
    int RunUntil(const std::function<bool()>& done, int maxFrames, const std::function<void()>& each = {}) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return i;
            eng.Tick();
            if (each) each();
        }
        return maxFrames;
    }

    engine::HeadlessPlatform platform;
    engine::Engine eng;
};

inline float Flat(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace navtest
