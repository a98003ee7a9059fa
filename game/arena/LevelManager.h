// LevelManager: directs the arena. It decides from the level how many enemies fight and how tough
// they are, marks their spawn places, creates them 4 s after its first frame, counts the living
// ones, wins the level when the last one falls, and keeps the goal arrow on the nearest enemy.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace game {

class LevelManager : public engine::Component {
public:
    static LevelManager* Instance;

    // Seconds from the first frame to the enemies' arrival (and the platforms' end).
    static constexpr float kSpawnDelay = 4.0f;
    // The goal arrow shows while every enemy is at least this far from the player, world units.
    static constexpr float kArrowDistance = 20.0f;
    // Seconds between the last enemy's fall and the win (game time): the fall and its explosion
    // read before the win panel covers the arena.
    static constexpr float kWinDelay = 1.25f;

    std::vector<engine::Ref<engine::GameObject>> enemyRobots;  // created for this arena, still alive
    std::vector<engine::Ref<engine::GameObject>> platforms;    // spawn-place markers, spawn-point order
    std::vector<std::string> robots;                           // enemy robot template names
    int hpUpgradeEveryLevel = 50;  // health added to every enemy per completed cycle of levels
    int enemyRobot = 0;            // living enemies; the next free spawn point while spawning
    std::vector<engine::Ref<engine::GameObject>> spawnPoints;  // where enemies are created, in order
    engine::Ref<engine::GameObject> player;         // the player's robot (the director's robot when unset)
    engine::Ref<engine::GameObject> closestObject;  // the enemy nearest to the player
    std::vector<engine::Ref<engine::GameObject>> rankings;

    // Enemies this level fights: (level + 1) modulo the template count, the count itself for 0.
    static int EnemyCount(int level, int templateCount);
    // Health bonus of every enemy: hpUpgradeEveryLevel per completed cycle of the templates.
    static int HealthBonus(int level, int templateCount, int hpUpgradeEveryLevel);

    // An enemy was destroyed (Robot): drop it from the living list.
    void EnemyDied(engine::GameObject* enemy);
    // Creates one enemy at the next free spawn point; null (with "not enough spawn points") when
    // none is left.
    engine::GameObject* EnemySpawner();
    void SpawnRobot();
    void TurnOffPlatform();
    void SpawnPlatform();
    void HandleRobotDie();
    // True from the last enemy's fall on (the win is on its way or done).
    bool won() const { return finished_; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    engine::GameObject* Player() const;
    int level_ = 0;
    int count_ = 0;          // enemies this arena fights (as far as spawn points allow)
    bool noEnemy_ = false;   // the spawn created nobody: the empty arena is won once it begins
    bool finished_ = false;  // the win was decided (FinishLevel called now or after kWinDelay)
    void FinishAfterFall();
    engine::EventToken diedToken_;
};

}  // namespace game
