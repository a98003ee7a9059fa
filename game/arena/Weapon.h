// Weapon: a pick-up that hands its weapon kind, damage and attack interval to the player's robot when
// the robot walks into it, and announces it with Weapon.weaponCollected (the director opens the gate).
#pragma once

#include <memory>

#include "engine/core/Core.h"
#include "game/arena/SO_Weapon.h"
#include "game/arena/Weapons.h"

namespace game {

class Weapon : public engine::Component {
public:
    // A weapon was taken (or handed over by the director's gun sequence).
    static engine::Event<> weaponCollected;

    Weapons weapon = Weapons::minigun;
    std::shared_ptr<const game::SO_Weapon> SO_Weapon;  // null: loaded from "SO_Weapon" at creation
    float firerate = 0.0f;                             // attack interval, seconds
    float damage = 0.0f;                               // per hit

    // Raises weaponCollected (the hand-over animation of the director's weapon holder).
    void PlayAnim();

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
