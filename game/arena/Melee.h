// Melee: a trigger hit box on a robot's limb. When the kick or punch animation sweeps it into a robot
// of the other side, that robot takes the owner's damage; every new overlap is one hit.
#pragma once

#include "engine/core/Core.h"

namespace game {

class Robot;

class Melee : public engine::Component {
public:
    bool isPlayer = false;     // the hit box belongs to the player's robot
    bool hit = false;          // set on a hit
    engine::Ref<Robot> robot;  // the owner whose damage it deals

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
