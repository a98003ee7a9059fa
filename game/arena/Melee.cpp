#include "game/arena/Melee.h"

#include "engine/physics/Collider.h"
#include "game/arena/Robot.h"
#include "game/sound/Sfx.h"

namespace game {

void Melee::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    const bool hurts = (go.CompareTag("Robot") && !isPlayer) || (go.CompareTag("RobotEnemy") && isPlayer);
    if (!hurts) return;
    Robot* owner = robot.get();
    IDamagable* target = go.GetComponent<IDamagable>();
    // An owner already falling deals no more blows.
    if (!owner || !target || owner->died) return;
    const float amount = owner->currentDamage + owner->bonusDamage;
    target->Damage(amount >= 2147483520.0f ? 2147483647 : (amount == amount ? static_cast<int>(amount) : 0));
    hit = true;
    Sfx::Play("melee_hit");
}

}  // namespace game
