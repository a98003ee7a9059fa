// Power-up pick-ups: the kinds, and the marker component on a pick-up (tag "PowerUP", trigger
// collider) that names its kind. The effect is applied by the PowerUpHandler of the robot touching it.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace game {

enum class PowerUPs : std::int32_t {
    shield = 0,
    damageBoost = 1,
    fireRate = 2,
    health = 3,
};

class PowerUP : public engine::Component {
public:
    PowerUPs powerUP = PowerUPs::shield;
};

}  // namespace game
