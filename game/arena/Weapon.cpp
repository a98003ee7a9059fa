#include "game/arena/Weapon.h"

#include "engine/physics/Collider.h"
#include "game/arena/IDamagable.h"

namespace game {

engine::Event<> Weapon::weaponCollected;

void Weapon::Awake() {
    if (!SO_Weapon) SO_Weapon = game::SO_Weapon::Load(engine().resources());
}

void Weapon::Start() {
    // A dog pick-up keeps the values set on it; every other kind reads the tuning table.
    if (weapon == Weapons::dog || !SO_Weapon) return;
    SO_Weapon->Lookup(weapon, damage, firerate);
}

void Weapon::PlayAnim() {
    weaponCollected.Raise();
}

void Weapon::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!go.CompareTag("Robot")) return;
    if (IDamagable* d = go.GetComponent<IDamagable>()) d->SetWeapon(damage, firerate, weapon);
    weaponCollected.Raise();
}

}  // namespace game
