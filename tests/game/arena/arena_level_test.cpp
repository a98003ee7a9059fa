// The arena director: enemy count and health bonus by level, platforms and the spawn 4 s after the
// first frame, spawn points that run short, the death count that wins the level once, and the goal
// arrow on the nearest enemy.
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "engine/ui/Text.h"
#include "game/arena/AIController.h"
#include "game/arena/LevelManager.h"
#include "game/arena/RankingList.h"
#include "game/arena/Robot.h"
#include "game/buildphase/QuestPointer.h"
#include "game/content/models/CombatModels.h"

namespace {

using arenatest::ArenaTest;
using game::LevelManager;

TEST(LevelManagerMath, EnemyCountAndHealthBonusFollowTheLevel) {
    struct Case {
        int level, templates, enemies, bonus;
    };
    const Case cases[] = {
        {0, 3, 1, 0}, {1, 3, 2, 0},   {2, 3, 3, 0},  {3, 3, 1, 50}, {5, 3, 3, 50},  {6, 3, 1, 100},
        {0, 4, 1, 0}, {3, 4, 4, 0},   {4, 4, 1, 50}, {5, 4, 2, 50}, {8, 4, 1, 100}, {11, 4, 4, 100},
        {0, 1, 1, 0}, {3, 1, 1, 150}, {0, 0, 0, 0},  {7, 0, 0, 0},  {-1, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.templates << " templates");
        EXPECT_EQ(LevelManager::EnemyCount(c.level, c.templates), c.enemies);
        EXPECT_EQ(LevelManager::HealthBonus(c.level, c.templates, 50), c.bonus);
    }
}

class ArenaDirectorTest : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        for (const char* n : {"E/One", "E/Two", "E/Three"})
            eng_->templates().Register(n, [n](engine::Scene& s) -> engine::GameObject& {
                engine::GameObject& go = s.CreateGameObject(n);
                go.tag = "RobotEnemy";
                return go;
            });
        game::SA::SetIsGame(true);
        endToken_ = game::SA::onEnd.Subscribe([this](bool win) { ends_.push_back(win); });
    }
    void TearDown() override {
        game::SA::onEnd.Unsubscribe(endToken_);
        ArenaTest::TearDown();
    }
    // An arena director for `level` with three templates, `points` spawn points and platforms.
    void Arena(int level, int points, bool arena = true) {
        game::SA::SaveData->level = level;
        Load([&](engine::Scene& s) {
            director_ = &Director(s, arena);
            manager_ = &s.CreateGameObject("LevelManager").AddComponent<LevelManager>();
            manager_->robots = {"E/One", "E/Two", "E/Three"};
            for (int i = 0; i < points; ++i) {
                engine::GameObject& p = s.CreateGameObject("SpawnPoint");
                p.transform().SetLocalPosition({5.0f * static_cast<float>(i), 0.0f, 30.0f});
                manager_->spawnPoints.emplace_back(&p);
                engine::GameObject& platform = s.CreateGameObject("Platform");
                platform.SetActive(false);
                manager_->platforms.emplace_back(&platform);
            }
            player_ = &PlayerRobot(s, glm::vec3(0.0f));
            director_->robot = player_;
        });
    }
    int ActivePlatforms() const {
        int n = 0;
        for (const auto& p : manager_->platforms) n += p->activeSelf();
        return n;
    }
    game::GameManager* director_ = nullptr;
    LevelManager* manager_ = nullptr;
    engine::GameObject* player_ = nullptr;
    std::vector<bool> ends_;
    engine::EventToken endToken_;
};

TEST_F(ArenaDirectorTest, PlatformsMarkTheSpawnsThenTheEnemiesArriveAfterFourSeconds) {
    Arena(2, 4);  // level index 2 with three templates: three enemies
    EXPECT_EQ(ActivePlatforms(), 3);
    EXPECT_TRUE(manager_->enemyRobots.empty());
    Seconds(3.9);
    EXPECT_TRUE(manager_->enemyRobots.empty());
    Seconds(0.2);
    ASSERT_EQ(manager_->enemyRobots.size(), 3u);
    EXPECT_EQ(manager_->enemyRobot, 3);
    EXPECT_EQ(ActivePlatforms(), 0) << "platforms go when the enemies come";
    for (std::size_t i = 0; i < 3; ++i) {
        engine::GameObject* e = manager_->enemyRobots[i].get();
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->activeInHierarchy());
        EXPECT_EQ(e->transform().position(), manager_->spawnPoints[i]->transform().position())
            << "spawn points in order";
    }
}

// Fewer spawn points than templates: the enemies that have a point fight (rather than none).
TEST_F(ArenaDirectorTest, FewerSpawnPointsThanTemplatesSpawnAtThePointsThatExist) {
    engine::Log::Capture log;
    Arena(2, 2);
    EXPECT_TRUE(log.Contains("not enough spawn points", engine::LogLevel::Warning));
    EXPECT_EQ(ActivePlatforms(), 2);
    Seconds(4.1);
    EXPECT_EQ(manager_->enemyRobots.size(), 2u);
    EXPECT_EQ(manager_->enemyRobot, 2);
    game::Robot::RobotDied.Raise();
    game::Robot::RobotDied.Raise();
    Seconds(LevelManager::kWinDelay + 0.1);
    EXPECT_EQ(ends_, std::vector<bool>{true}) << "the two that fought can still be beaten";
}

// No spawn point at all: nobody to fight, so the empty arena is won once it begins, not hung.
TEST_F(ArenaDirectorTest, AnArenaWithoutEnemiesIsWonWhenItBegins) {
    engine::Log::Capture log;
    Arena(0, 0, false);
    Seconds(4.5);
    EXPECT_TRUE(manager_->enemyRobots.empty());
    EXPECT_TRUE(log.Contains("no enemy could be created", engine::LogLevel::Error));
    EXPECT_TRUE(ends_.empty()) << "not before the arena begins";
    director_->isArena = true;
    Seconds(0.1);
    EXPECT_EQ(ends_, std::vector<bool>{true});
}

TEST_F(ArenaDirectorTest, TheLastEnemysFallWinsTheLevelOnce) {
    Arena(1, 3);
    Seconds(4.1);
    ASSERT_EQ(manager_->enemyRobot, 2);
    engine::GameObject* first = manager_->enemyRobots[0].get();
    game::Robot::RobotDied.Raise();
    manager_->EnemyDied(first);
    EXPECT_EQ(manager_->enemyRobots.size(), 1u);
    EXPECT_TRUE(ends_.empty());
    game::Robot::RobotDied.Raise();
    EXPECT_TRUE(ends_.empty()) << "the last fall is seen before the win";
    EXPECT_TRUE(manager_->won());
    Seconds(LevelManager::kWinDelay - 0.1);
    EXPECT_TRUE(ends_.empty());
    game::Robot::RobotDied.Raise();  // a stray extra event: nothing more
    Seconds(0.2);
    EXPECT_EQ(ends_, std::vector<bool>{true});
    EXPECT_EQ(game::SA::SaveData->level, 2) << "the win advanced the level";
    Seconds(LevelManager::kWinDelay);
    EXPECT_EQ(ends_.size(), 1u);
    EXPECT_EQ(manager_->enemyRobot, 0);
}

// Once the last enemy has fallen, a shot still in flight no longer hurts the player's robot: the
// level that was won stays won.
TEST_F(ArenaDirectorTest, AfterTheLastFallStrayShotsNoLongerHurtThePlayer) {
    game::Robot* mine = nullptr;
    game::SA::SaveData->level = 0;
    Load([&](engine::Scene& s) {
        director_ = &Director(s, true);
        manager_ = &s.CreateGameObject("LevelManager").AddComponent<LevelManager>();
        manager_->robots = {"E/One"};
        engine::GameObject& p = s.CreateGameObject("SpawnPoint");
        manager_->spawnPoints.emplace_back(&p);
        player_ = &PlayerRobot(s, glm::vec3(0.0f));
        mine = &player_->AddComponent<game::Robot>();
        mine->isPlayer = true;
        director_->robot = player_;
    });
    Seconds(4.1);
    ASSERT_EQ(manager_->enemyRobot, 1);
    mine->MaxHealth(100), mine->CurrentHealth(100);
    mine->Damage(30);
    EXPECT_EQ(mine->CurrentHealth(), 70) << "hurt while the fight lasts";
    game::Robot::RobotDied.Raise();
    mine->Damage(1000);
    EXPECT_EQ(mine->CurrentHealth(), 70);
    EXPECT_FALSE(mine->died);
    Seconds(LevelManager::kWinDelay + 0.1);
    EXPECT_EQ(ends_, std::vector<bool>{true});
}

// The player's robot destroyed in the pause after the last enemy's fall (a shot still in flight):
// the level is lost, and the pending win does not follow.
TEST_F(ArenaDirectorTest, ARobotDestroyedInThePauseBeforeTheWinLosesOnly) {
    Arena(0, 1);
    Seconds(4.1);
    ASSERT_EQ(manager_->enemyRobot, 1);
    game::Robot::RobotDied.Raise();
    EXPECT_TRUE(manager_->won());
    Seconds(0.5);
    game::SA::EndGame(false, 0.0f, false, false);  // what FailedScene does
    Seconds(LevelManager::kWinDelay);
    EXPECT_EQ(ends_, std::vector<bool>{false});
    EXPECT_EQ(game::SA::SaveData->level, 0) << "no win after the loss";
}

// A spawned enemy's patrol loop starts at its spawn point, and its first run goes to the arena's
// centre (the director's place), not to the world origin off the arena's mesh.
TEST_F(ArenaDirectorTest, SpawnedEnemiesPatrolFromTheirSpawnPointAndFirstRunToTheArenaCentre) {
    eng_->templates().Register("E/Ai", [](engine::Scene& s) -> engine::GameObject& {
        engine::GameObject& go = s.CreateGameObject("E/Ai");
        go.AddComponent<engine::NavMeshAgent>();
        go.AddComponent<game::AIController>();
        return go;
    });
    game::SA::SaveData->level = 0;
    Load([&](engine::Scene& s) {
        director_ = &Director(s, false);
        engine::GameObject& arena = s.CreateGameObject("Arena");
        arena.transform().SetLocalPosition({0.0f, 0.0f, 40.0f});
        manager_ = &s.CreateGameObject("LevelManager", &arena.transform()).AddComponent<LevelManager>();
        manager_->robots = {"E/Ai"};
        engine::GameObject& p = s.CreateGameObject("SpawnPoint", &arena.transform());
        p.transform().SetLocalPosition({3.0f, 0.0f, 5.0f});
        manager_->spawnPoints.emplace_back(&p);
    });
    Seconds(4.1);
    ASSERT_EQ(manager_->enemyRobots.size(), 1u);
    auto* ai = manager_->enemyRobots[0]->GetComponent<game::AIController>();
    ASSERT_NE(ai, nullptr);
    ASSERT_GE(ai->waypoints.size(), 6u);
    EXPECT_EQ(ai->waypoints[0].get(), &manager_->spawnPoints[0]->transform());
    EXPECT_EQ(ai->m_PlayerPosition, glm::vec3(0.0f, 0.0f, 40.0f));
}

TEST_F(ArenaDirectorTest, GoalArrowPointsAtTheNearestEnemyWhileAllAreFar) {
    game::QuestPointer* arrow = nullptr;
    eng_->templates().Register(
        "E/Near", [](engine::Scene& s) -> engine::GameObject& { return s.CreateGameObject("E"); });
    Arena(2, 3);
    arrow = &scene_->CreateGameObject("Arrow").AddComponent<game::QuestPointer>();
    Seconds(4.1);
    ASSERT_EQ(manager_->enemyRobots.size(), 3u);
    // Spawn points at (0, 0, 30), (5, 0, 30), (10, 0, 30): all beyond 20 units of the player.
    Seconds(0.1);
    EXPECT_TRUE(arrow->steering());
    EXPECT_EQ(manager_->closestObject.get(), manager_->enemyRobots[0].get())
        << "ties and order: the first nearest";
    EXPECT_EQ(arrow->targetPosition.get(), &manager_->enemyRobots[0]->transform());
    manager_->enemyRobots[2]->transform().SetPosition({0.0f, 0.0f, 10.0f});
    Seconds(0.1);
    EXPECT_FALSE(arrow->steering()) << "an enemy within 20 units hides the arrow";
    EXPECT_EQ(manager_->closestObject.get(), manager_->enemyRobots[2].get());
    manager_->enemyRobots.clear();
    arrow->StartArrow();
    Seconds(0.1);
    EXPECT_FALSE(arrow->steering()) << "no enemy left: no arrow";
}

}  // namespace

namespace {

// The shipped arena with the shipped enemies: the level's enemy arrives on its platform's place with
// its health bonus, takes its row on the board above the player's, and its fall wins the level with
// the player at rank 1.
TEST_F(ArenaDirectorTest, TheShippedArenaFightsTheShippedEnemies) {
    game::content::RegisterCombatTemplates(*eng_);
    game::SA::SaveData->level = 5;  // five enemy templates: one enemy, one cycle of the list done
    game::content::ArenaRefs arena;
    game::content::ArenaUiRefs ui;
    Load([&](engine::Scene& s) {
        director_ = &Director(s, false);
        arena = game::content::BuildArena(s);
        game::content::BuildCombatPools(s);
        ui = game::content::BuildArenaUi(s);
    });
    EXPECT_TRUE(arena.platforms[0]->activeSelf());
    Seconds(4.2);
    manager_ = arena.levelManager;
    ASSERT_EQ(manager_->enemyRobots.size(), 1u);
    engine::GameObject* enemy = manager_->enemyRobots[0].get();
    auto* robot = enemy->GetComponent<game::Robot>();
    ASSERT_NE(robot, nullptr);
    ASSERT_GT(manager_->hpUpgradeEveryLevel, 0) << "the shipped data gives enemies a health bonus";
    EXPECT_EQ(robot->MaxHealth(), robot->baseHp + manager_->hpUpgradeEveryLevel);
    EXPECT_LT(glm::distance(enemy->transform().position(), arena.spawnPoints[0]->transform().position()),
              0.5f);
    ui.board->AddPlayer();
    ui.board->TurnOnRanks();
    ASSERT_EQ(ui.board->gameNames.size(), 1u);
    auto rowText = [&](std::size_t i) {
        return ui.rows[i]->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text();
    };
    EXPECT_EQ(rowText(0), "#1 " + ui.board->gameNames[0]);
    EXPECT_EQ(rowText(1), "#2 You");
    director_->isArena = true;
    robot->Damage(100000);
    Seconds(0.3);
    EXPECT_FALSE(enemy->activeSelf()) << "hidden after its fall";
    EXPECT_TRUE(ends_.empty()) << "its explosion shows before the win";
    Seconds(LevelManager::kWinDelay);
    EXPECT_EQ(ends_, std::vector<bool>{true});
    EXPECT_EQ(rowText(1), "#1 You");
    EXPECT_FALSE(ui.rows[0]->activeSelf());
}

}  // namespace
