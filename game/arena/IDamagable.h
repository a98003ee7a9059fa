// IDamagable: how projectiles, melee hit boxes and weapon pick-ups reach a combatant without knowing
// its class. Health is in whole points; damage per hit is a float that callers truncate.
#pragma once

#include "engine/core/Transform.h"
#include "game/arena/Weapons.h"

namespace game {

class IDamagable {
public:
    virtual ~IDamagable() = default;

    virtual int CurrentHealth() const = 0;
    virtual void CurrentHealth(int value) = 0;
    virtual int MaxHealth() const = 0;
    virtual void MaxHealth(int value) = 0;
    // Applies one hit of `damageAmount` points (before any shield).
    virtual void Damage(int damageAmount) = 0;
    // Takes a new weapon: damage per hit and attack interval in seconds.
    virtual void SetWeapon(float damage, float firerate, Weapons weapon) = 0;
    // Damage this combatant deals per hit.
    virtual float GetDamageTaken() const = 0;
    // The point attackers aim at; null before the combatant's first frame. Only looked at, never owned.
    virtual engine::Transform* attackPosition() const = 0;
    virtual void attackPosition(engine::Transform* value) = 0;
};

}  // namespace game
