// Arena tests: a fresh process and engine per test (frame fixture) with the game's engine systems,
// a director that only carries the arena flag, and small scenes built in code: a flat baked floor,
// walls, a player robot marker and enemies.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "frame_fixture.h"
#include "game/buildphase/GameManager.h"
#include "game/content/Arena.h"
#include "game/content/Systems.h"

namespace arenatest {

using game::content::kArenaObstacleLayer;
using game::content::kEnemyRobotLayer;
using game::content::kPlayerRobotLayer;

class ArenaTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        game::content::InstallSystems(*eng_);
        game::SA::Settings = std::make_unique<game::SettingsData>();
        game::SA::SaveData = std::make_unique<game::SaveData>();
    }

    // Loads a scene made by `build` and runs its first frame (meshes bake, Starts run).
    void Load(std::function<void(engine::Scene&)> build) {
        LoadNow(1, [this, build](engine::Scene& s) {
            scene_ = &s;
            build(s);
        });
        Frames(1);
    }

    // A director that only carries the arena flag and the robot reference: its object stays
    // inactive, so none of the build phase runs.
    game::GameManager& Director(engine::Scene& s, bool arena = true) {
        engine::GameObject& go = s.CreateGameObject("Director");
        go.SetActive(false);
        game::GameManager& gm = go.AddComponent<game::GameManager>();
        gm.isArena = arena;
        game::GameManager::instance = &gm;
        return gm;
    }

    // A flat walkable floor of `half` units around the origin, baked at the first frame.
    static void Floor(engine::Scene& s, float half = 20.0f) {
        engine::GameObject& ground = s.CreateGameObject("Ground");
        ground.transform().SetLocalPosition({0.0f, -0.25f, 0.0f});
        ground.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(2.0f * half, 0.5f, 2.0f * half));
        ground.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), glm::vec3(2.0f * half, 0.5f, 2.0f * half),
                                                   engine::NavArea::Walkable);
        s.CreateGameObject("Surface").AddComponent<engine::NavMeshSurface>();
    }

    // A sight-blocking wall on the obstacle layer (also an obstacle for the bake).
    static engine::GameObject& Wall(engine::Scene& s, glm::vec3 at, glm::vec3 size) {
        engine::GameObject& wall = s.CreateGameObject("Wall");
        wall.transform().SetLocalPosition(at);
        wall.SetLayer(kArenaObstacleLayer);
        wall.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), size);
        wall.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), size, engine::NavArea::Obstacle);
        return wall;
    }

    // The player's robot as the enemies see it: tag "Robot", its layer, a solid collider.
    static engine::GameObject& PlayerRobot(engine::Scene& s, glm::vec3 at) {
        engine::GameObject& robot = s.CreateGameObject("PlayerRobot");
        robot.tag = "Robot";
        robot.SetLayer(kPlayerRobotLayer);
        robot.transform().SetLocalPosition(at);
        robot.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.5f);
        return robot;
    }

    void Seconds(double s) {
        const int n = static_cast<int>(s * 60.0 + 0.5);
        Frames(n);
    }

    engine::Scene* scene_ = nullptr;
};

}  // namespace arenatest
