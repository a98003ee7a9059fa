#include "game/arena/LevelManager.h"

#include <algorithm>
#include <limits>

#include "game/arena/AIController.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/arena/Robot.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/QuestPointer.h"
#include "game/frame/SA.h"
#include "game/util/Saturating.h"

namespace game {

LevelManager* LevelManager::Instance = nullptr;

int LevelManager::EnemyCount(int level, int templateCount) {
    if (templateCount <= 0) return 0;
    const int n = static_cast<int>((std::max<std::int64_t>(0, level) + 1) % templateCount);
    return n == 0 ? templateCount : n;
}

int LevelManager::HealthBonus(int level, int templateCount, int hpUpgradeEveryLevel) {
    if (templateCount <= 0) return 0;
    return SaturatingMul(hpUpgradeEveryLevel, std::max(0, level) / templateCount);
}

void LevelManager::Awake() {
    Instance = this;
}

void LevelManager::OnDestroy() {
    if (diedToken_) Robot::RobotDied.Unsubscribe(diedToken_);
    diedToken_ = {};
    if (Instance == this) Instance = nullptr;
}

void LevelManager::Start() {
    diedToken_ = Robot::RobotDied.Subscribe([this] { HandleRobotDie(); });
    level_ = SA::GetLevel();
    const int wanted = EnemyCount(level_, static_cast<int>(robots.size()));
    // Each enemy needs a spawn point of its own; with fewer points the arena fights as many enemies
    // as there are points rather than none.
    count_ = std::min(wanted, static_cast<int>(spawnPoints.size()));
    if (robots.empty())
        engine::Log::Warning("LevelManager: no enemy robot templates; the arena stays empty");
    else if (count_ < wanted)
        engine::Log::Warning("LevelManager: not enough spawn points (" + std::to_string(spawnPoints.size()) +
                             " for " + std::to_string(wanted) + " enemies); " + std::to_string(count_) +
                             " will fight");
    enemyRobots.reserve(static_cast<std::size_t>(count_));
    SpawnPlatform();
    Invoke("SpawnRobot", kSpawnDelay, [this] { SpawnRobot(); });
    Invoke("TurnOffPlatform", kSpawnDelay, [this] { TurnOffPlatform(); });
}

void LevelManager::SpawnPlatform() {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(0, count_)), platforms.size());
    for (std::size_t i = 0; i < n; ++i)
        if (engine::GameObject* p = platforms[i].get()) p->SetActive(true);
}

void LevelManager::TurnOffPlatform() {
    for (const auto& p : platforms)
        if (engine::GameObject* go = p.get()) go->SetActive(false);
}

void LevelManager::SpawnRobot() {
    const int bonus = HealthBonus(level_, static_cast<int>(robots.size()), hpUpgradeEveryLevel);
    for (int i = 0; i < count_; ++i) {
        engine::GameObject* enemy = EnemySpawner();
        if (!enemy) break;
        enemy->SetActive(true);
        if (Robot* r = enemy->GetComponent<Robot>()) r->AIhpUpgrade(bonus);
        ++enemyRobot;
    }
    if (enemyRobot == 0) {
        // Nothing to fight: the arena would never end. It is won once it begins.
        noEnemy_ = true;
        engine::Log::Error("LevelManager: no enemy could be created; the empty arena is won when it begins");
    }
}

engine::GameObject* LevelManager::EnemySpawner() {
    if (robots.empty() || enemyRobot < 0 || enemyRobot >= static_cast<int>(spawnPoints.size())) {
        engine::Log::Warning("not enough spawn points");
        return nullptr;
    }
    engine::GameObject* point = spawnPoints[static_cast<std::size_t>(enemyRobot)].get();
    const std::string& templ =
        robots[static_cast<std::size_t>(engine().random().Range(0, static_cast<int>(robots.size())))];
    const glm::vec3 at = point ? point->transform().position() : glm::vec3(0.0f);
    engine::GameObject* enemy = engine().templates().Instantiate(templ, at);
    if (!enemy) return nullptr;
    enemyRobots.emplace_back(enemy);
    // A template does not know the arena: its patrol loop starts at its spawn point, and the arena
    // it patrols is this director's (which stands at the arena's centre).
    if (AIController* ai = enemy->GetComponent<AIController>()) {
        if (ai->waypoints.empty()) ai->waypoints.resize(1);
        if (!ai->waypoints[0] && point) ai->waypoints[0] = &point->transform();
        if (!ai->patrolArea) ai->patrolArea = &gameObject();
    }
    return enemy;
}

void LevelManager::HandleRobotDie() {
    if (enemyRobot <= 0) return;  // more deaths than enemies counted: nothing left to win
    const int before = enemyRobot--;
    if (before == 1 && GameManager::instance && !finished_) {
        finished_ = true;
        // The robot stands still while the last enemy falls; the win follows kWinDelay later.
        if (PlayerTouchMovement* touch = PlayerTouchMovement::Instance) touch->canRobotMove = false;
        Invoke("FinishAfterFall", kWinDelay, [this] { FinishAfterFall(); });
    }
}

void LevelManager::FinishAfterFall() {
    // A player's robot destroyed in the pause (a shot still in flight) has already lost the level.
    if (!GameManager::instance || !SA::IsGame()) return;
    if (engine::GameObject* me = Player())
        if (const Robot* r = me->GetComponent<Robot>(); r && r->died) return;
    GameManager::instance->FinishLevel();
}

void LevelManager::EnemyDied(engine::GameObject* enemy) {
    enemyRobots.erase(
        std::remove_if(enemyRobots.begin(), enemyRobots.end(),
                       [enemy](const engine::Ref<engine::GameObject>& r) { return r.get() == enemy; }),
        enemyRobots.end());
    closestObject = nullptr;
}

engine::GameObject* LevelManager::Player() const {
    if (engine::GameObject* p = player.get()) return p;
    return GameManager::instance ? GameManager::instance->robot.get() : nullptr;
}

void LevelManager::FixedUpdate() {
    GameManager* director = GameManager::instance;
    if (!director || !director->isArena) return;
    if (noEnemy_ && !finished_) {
        finished_ = true;
        director->FinishLevel();
        return;
    }
    QuestPointer* arrow = QuestPointer::Instance;
    // Enemies destroyed outside the arena's bookkeeping leave empty handles; they count as gone.
    engine::GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    engine::GameObject* me = Player();
    for (const auto& r : enemyRobots) {
        engine::GameObject* e = r.get();
        if (!e) continue;
        const float d = me ? glm::distance(me->transform().position(), e->transform().position()) : 0.0f;
        if (!nearest || d < best) {
            nearest = e;
            best = d;
        }
    }
    if (!nearest) {
        if (arrow) arrow->StopArrow();
        return;
    }
    closestObject = nearest;
    if (!arrow) return;
    if (best < kArrowDistance)
        arrow->StopArrow();
    else
        arrow->StartArrow();
    arrow->targetPosition = &nearest->transform();
}

}  // namespace game
