/*
 * Keeps one live registry of patrol points, hands out random ones on request and puts power-ups on
 * them at Start. Awake settles which instance is the registry, and Start relies on that choice.
 * Placing records each spent point in usedTransforms, which all three kinds share, so no two
 * power-ups draw the same entry.
 */
#include "game/arena/ArenaPatrolling.h"

#include <algorithm>

namespace game {

ArenaPatrolling* ArenaPatrolling::Instance = nullptr;

void ArenaPatrolling::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
}

void ArenaPatrolling::OnDestroy() {
    // A duplicate going away must not clear the pointer to the registry that stays.
    if (Instance == this) Instance = nullptr;
}

engine::Transform* ArenaPatrolling::GetPatrolPoint() {
    if (patrolPoints.empty()) return nullptr;
    // The upper bound has to be exclusive: with 4 points the valid indices are 0 to 3.
    const int index = engine().random().Range(0, static_cast<int>(patrolPoints.size()));
    engine::GameObject* point = patrolPoints[static_cast<std::size_t>(index)].get();
    return point ? &point->transform() : nullptr;
}

void ArenaPatrolling::Start() {
    if (Instance != this) return;
    placed_.reserve(static_cast<std::size_t>(std::max(0, spawnShield) + std::max(0, spawnDamage) +
                                             std::max(0, spawnFirerate)));
    // A false result means the points ran out, so later kinds are not tried. With 5 points and 3
    // copies of each, 3 shields and 2 damage pick-ups fit, and fire rate is skipped.
    if (Place(pu_shield, spawnShield) && Place(pu_damage, spawnDamage)) Place(pu_firerate, spawnFirerate);
}

bool ArenaPatrolling::Place(const std::string& templ, int count) {
    const int size = static_cast<int>(patrolPoints.size());
    for (int i = 0; i < count; ++i) {
        // Every power-up needs a point of its own. Drawing again while the point is taken never ends
        // once every point is taken, so the free points are counted first and placing stops there.
        int freeCount = 0;
        for (int p = 0; p < size; ++p)
            if (std::find(usedTransforms.begin(), usedTransforms.end(), p) == usedTransforms.end())
                ++freeCount;
        if (freeCount == 0) {
            engine::Log::Warning("ArenaPatrolling: no free patrol point left for \"" + templ + "\" (" +
                                 std::to_string(count - i) + " not placed; " + std::to_string(size) +
                                 " patrol points)");
            return false;
        }
        int index = engine().random().Range(0, size);
        while (std::find(usedTransforms.begin(), usedTransforms.end(), index) != usedTransforms.end())
            index = engine().random().Range(0, size);
        engine::GameObject* point = patrolPoints[static_cast<std::size_t>(index)].get();
        if (point && !templ.empty()) {
            const glm::vec3 at = point->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
            if (engine::GameObject* made = engine().templates().Instantiate(templ, at))
                placed_.emplace_back(made);
        }
        // The point is spent even when nothing was created on it, so that copy is not retried
        // elsewhere.
        usedTransforms.push_back(index);
    }
    return true;
}

}  // namespace game
