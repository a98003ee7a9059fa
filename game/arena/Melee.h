// Melee: a trigger hit box on a robot's limb. When the kick or punch animation sweeps it into a robot
// of the other side, that robot takes the owner's damage, once per target in each swing.
#pragma once

#include <vector>

#include "engine/core/Core.h"

namespace game {

class Robot;

class Melee : public engine::Component {
public:
    bool isPlayer = false;     // the hit box belongs to the player's robot
    bool hit = false;          // set on a hit
    engine::Ref<Robot> robot;  // the owner whose damage it deals

    // The owner's strike animation opens the box for a swing and closes it after. Opening starts a
    // new swing: every target may be struck once again. A box nothing opens or closes is open from
    // the start and strikes each target once.
    void Open(bool open);
    bool isOpen() const { return open_; }

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    // A target the box already overlaps when it opens is struck as well.
    void OnTriggerStay(engine::Collider& other) override;

private:
    void Strike(engine::Collider& other);

    bool open_ = true;
    // Targets struck since the box last opened; room for a whole arena's robots is reserved.
    std::vector<engine::Ref<engine::GameObject>> struck_;
};

}  // namespace game
