// ArenaPatrolling: the arena's single registry of patrol points. Enemies draw their patrol loops from
// it, and at its first frame it scatters the timed power-up pick-ups over those points, one per point.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace game {

class ArenaPatrolling : public engine::Component {
public:
    static ArenaPatrolling* Instance;

    std::vector<engine::Ref<engine::GameObject>> patrolPoints;
    std::string pu_shield;  // template names of the three timed power-ups
    std::string pu_damage;
    std::string pu_firerate;
    int spawnShield = 0;  // copies of each to place
    int spawnDamage = 0;
    int spawnFirerate = 0;
    std::vector<int> usedTransforms;  // indices of patrolPoints that already hold a power-up

    // A patrol point drawn uniformly at random (repeats allowed); null when there is none.
    engine::Transform* GetPatrolPoint();
    // Power-ups placed by the first frame (the objects may have been collected since).
    const std::vector<engine::Ref<engine::GameObject>>& placed() const { return placed_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Places `count` copies of `templ`; false once no free patrol point is left.
    bool Place(const std::string& templ, int count);

    std::vector<engine::Ref<engine::GameObject>> placed_;
};

}  // namespace game
