#include "game/arena/Melee.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/arena/Robot.h"
#include "game/sound/Sfx.h"

namespace game {

void Melee::Awake() {
    struck_.reserve(8);
}

void Melee::Open(bool open) {
    if (open && !open_) {
        struck_.clear();
        hit = false;
    }
    open_ = open;
}

void Melee::OnTriggerEnter(engine::Collider& other) {
    Strike(other);
}

void Melee::OnTriggerStay(engine::Collider& other) {
    Strike(other);
}

void Melee::Strike(engine::Collider& other) {
    if (!open_) return;
    engine::GameObject& go = other.gameObject();
    const bool hurts = (go.CompareTag("Robot") && !isPlayer) || (go.CompareTag("RobotEnemy") && isPlayer);
    if (!hurts) return;
    Robot* owner = robot.get();
    IDamagable* target = go.GetComponent<IDamagable>();
    // An owner already falling deals no more blows.
    if (!owner || !target || owner->died) return;
    // One blow per target and swing: a limb that slips out of a robot and back in, or sweeps on
    // through it, does not strike it again until the next swing.
    if (std::any_of(struck_.begin(), struck_.end(),
                    [&go](const engine::Ref<engine::GameObject>& r) { return r.get() == &go; }))
        return;
    struck_.emplace_back(&go);
    const float amount = owner->currentDamage + owner->bonusDamage;
    target->Damage(amount >= 2147483520.0f ? 2147483647 : (amount == amount ? static_cast<int>(amount) : 0));
    hit = true;
    Sfx::Play("melee_hit");
}

}  // namespace game
