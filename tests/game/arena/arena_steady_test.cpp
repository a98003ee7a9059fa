// Steady arena frames allocate nothing: enemies seeing, chasing and patrolling on the mesh, the
// player's robot walking by the stick, the goal arrow following the nearest enemy.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "arena_fixture.h"
#include "engine/input/InputSystem.h"
#include "engine/motion/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/arena/AIController.h"
#include "game/arena/AnimationController.h"
#include "game/arena/ArenaPatrolling.h"
#include "game/arena/LevelManager.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/buildphase/FloatingJoy.h"
#include "game/buildphase/QuestPointer.h"

namespace {

using arenatest::ArenaTest;

TEST_F(ArenaTest, SteadyArenaFramesAllocateNothing) {
    eng_->templates().Register("E/Walker", [](engine::Scene& s) -> engine::GameObject& {
        engine::GameObject& go = s.CreateGameObject("Walker");
        go.tag = "RobotEnemy";
        go.SetLayer(arenatest::kEnemyRobotLayer);
        auto& agent = go.AddComponent<engine::NavMeshAgent>();
        agent.stoppingDistance = 1.0f;
        auto& animator = go.AddComponent<engine::Animator>();
        for (const char* p : {"move", "shoot", "melee", "punch"}) animator.AddBool(p);
        auto& anim = go.AddComponent<game::AnimationController>();
        anim.animator = &animator;
        auto& ai = go.AddComponent<game::AIController>();
        ai.agent = &agent;
        ai.animator = &anim;
        ai.startWaitTime = 0.5f;
        ai.playerMask = engine::LayerBit(arenatest::kPlayerRobotLayer);
        ai.obstacleMask = engine::LayerBit(arenatest::kArenaObstacleLayer);
        return go;
    });
    game::SA::SaveData->level = 2;  // three enemies
    game::SA::SetIsGame(true);      // the fight is on: the stick steers
    game::PlayerTouchMovement* control = nullptr;
    Load([&](engine::Scene& s) {
        Director(s);
        Floor(s, 20.0f);
        Wall(s, {0.0f, 0.75f, 5.0f}, {6.0f, 1.5f, 1.0f});
        auto& patrol = s.CreateGameObject("Patrol").AddComponent<game::ArenaPatrolling>();
        auto& manager = s.CreateGameObject("LevelManager").AddComponent<game::LevelManager>();
        manager.robots = {"E/Walker", "E/Walker", "E/Walker"};
        for (int i = 0; i < 8; ++i) {
            engine::GameObject& p = s.CreateGameObject("Point");
            p.transform().SetLocalPosition(
                {-14.0f + 4.0f * static_cast<float>(i), 0.0f, (i % 2) ? 12.0f : -12.0f});
            patrol.patrolPoints.emplace_back(&p);
            if (i < 3) manager.spawnPoints.emplace_back(&p);
        }
        s.CreateGameObject("Arrow").AddComponent<game::QuestPointer>();

        engine::GameObject& canvas = s.CreateGameObject("JoyCanvas");
        canvas.AddComponent<engine::Canvas>();
        engine::GameObject& base = s.CreateGameObject("Base", &canvas.transform());
        base.AddComponent<engine::RectTransform>();
        auto& joy = base.AddComponent<game::FloatingJoy>();
        joy.Knob = &s.CreateGameObject("Knob", &base.transform()).AddComponent<engine::RectTransform>();

        engine::GameObject& robot = PlayerRobot(s, {0.0f, 0.0f, -4.0f});
        robot.AddComponent<engine::NavMeshAgent>().speed = 4.0f;
        control = &robot.AddComponent<game::PlayerTouchMovement>();
        control->Joystick = &joy;
        game::GameManager::instance->robot = &robot;
    });
    Seconds(5.0);
    ASSERT_EQ(game::LevelManager::Instance->enemyRobots.size(), 3u);
    engine::Finger f;
    f.serial = 1;
    f.screenPosition = f.startScreenPosition = {300.0f, 300.0f};
    f.isDown = true;
    control->HandleFingerDown(f);
    Seconds(1.0);  // warm up: paths, vectors and pools reach their sizes

    // Walk a square with the stick while the enemies chase, wait and patrol.
    const glm::vec2 dirs[] = {{150.0f, 0.0f}, {0.0f, 150.0f}, {-150.0f, 0.0f}, {0.0f, -150.0f}};
    long allocations = 0;
    std::vector<glm::vec3> enemiesBefore;
    for (const auto& e : game::LevelManager::Instance->enemyRobots)
        enemiesBefore.push_back(e->transform().position());
    float walked = 0.0f;
    for (int lap = 0; lap < 2; ++lap) {
        for (glm::vec2 d : dirs) {
            f.screenPosition = f.startScreenPosition + d;
            const glm::vec3 from = control->transform().position();
            testsupport::CountAllocations counter;
            control->HandleFingerMove(f);
            Frames(45);
            allocations += counter.count();
            walked += glm::distance(from, control->transform().position());
        }
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(walked, 15.0f) << "the robot walked its square";
    float enemiesMoved = 0.0f;
    for (std::size_t i = 0; i < enemiesBefore.size(); ++i)
        enemiesMoved += glm::distance(enemiesBefore[i],
                                      game::LevelManager::Instance->enemyRobots[i]->transform().position());
    EXPECT_GT(enemiesMoved, 5.0f) << "the enemies steered meanwhile";
}

}  // namespace
