#include "game/arena/Robot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/arena/AIController.h"
#include "game/arena/AnimationController.h"
#include "game/arena/Bullet.h"
#include "game/arena/LevelManager.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/arena/RankingList.h"
#include "game/arena/RobotParts.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/QuestPointer.h"
#include "game/frame/SA.h"
#include "game/sound/Sfx.h"
#include "game/util/Saturating.h"

namespace game {

// Shared by all robots, and raised in DestroyRobot for enemies only.
engine::Event<> Robot::RobotDied;
// Raised for the player's robot on each health bar update, not just when the answer changes, so a
// listener has to cope with repeated equal values.
engine::Event<bool> Robot::OnLowHp;

namespace {

// Radius and agent stopping distance of the close-combat weapons (world units).
constexpr float kMeleeRadius = 2.5f;
// Shorter than kMeleeRadius, so an agent that has stopped 2 units from its target still has it
// inside the 2.5 unit search sphere.
constexpr float kMeleeStoppingDistance = 2.0f;
// Money an enemy's destruction pays.
constexpr int kEnemyReward = 500;
// Seconds between the start of the destruction and the robot's disappearance (scaled time).
constexpr float kHideDelay = 0.1f;

// Float to int32 truncating toward zero, saturating instead of overflowing (a NaN counts as 0).
int TruncateToInt(float value) {
    // A NaN is the one value that differs from itself.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31. Converting a float beyond the int range is
    // undefined behaviour, so both ends are cut off before the cast.
    if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483520.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

void Robot::Awake() {
    if (!weapon) weapon = SO_Weapon::Load(engine().resources());
    hitColliders.reserve(16);
    // The callback captures this, so OnDestroy has to unsubscribe it; otherwise the event would
    // call into a destroyed robot.
    onStartToken_ = SA::onStart.Subscribe([this] { UpdateDamage(); });
}

void Robot::OnDestroy() {
    SA::onStart.Unsubscribe(onStartToken_);
    onStartToken_ = {};
}

void Robot::Start() {
    if (isPlayer) {
        // Works from the part counts that SetHPupgrade stored, so they must be set before this
        // point to count here.
        HPupgrade();
        if (QuestPointer::Instance) QuestPointer::Instance->ChangePlayer(transform());
    }
    if (engine::GameObject* canvas = hpCanvas.get()) canvas->SetActive(true);
    UpdateDamage();
    // A robot without an aim marker offers its own origin, so attackers always have a point.
    attackPosition(attackPositionObject ? &attackPositionObject->transform() : &transform());
    // Saved before the melee switches below overwrite radius; StartWeapon goes back to this pair.
    startWeapon = selectedWeapon;
    startRadius = radius;
    if (selectedWeapon == Weapons::punch) SwitchPunch();
    if (selectedWeapon == Weapons::dog) SwitchDog();
    ShowGunModel();
    UpdateHpBar();
}

// --- health ---

void Robot::SetHPupgrade(int neededPartValue, int collectedValue) {
    neededPart = neededPartValue;
    collected = collectedValue;
}

// Each missing part costs an equal whole-number share of baseHp, and each extra part adds one.
// With baseHp 100 and 10 parts needed, the share is 10, so 7 collected give 70 and 12 give 120. If
// no parts are needed, the share is 0 and health is baseHp. The sum is done in long long so the
// product cannot overflow an int before it is clamped.
void Robot::HPupgrade() {
    const int step = neededPart != 0 ? baseHp / neededPart : 0;
    const long long health =
        static_cast<long long>(baseHp) + static_cast<long long>(collected - neededPart) * step;
    // More parts delivered than needed can only raise it; a robot always starts with at least 1.
    const int hp = static_cast<int>(std::clamp<long long>(health, 1, std::numeric_limits<int>::max()));
    CurrentHealth(hp);
    MaxHealth(hp);
    UpdateHpBar();
    if (RobotParts* parts = robotParts.get()) canDestroy = parts->canDestroy;
    // Health that one part stands for, used by TakeDamage and Heal to turn health into a number of
    // parts: a maximum of 100 with canDestroy 5 gives 20. It needs the new maximum, so it comes
    // after MaxHealth is set.
    howMuchcanDestroy = canDestroy != 0 ? MaxHealth() / canDestroy : 0;
}

void Robot::AIhpUpgrade(int hp) {
    // The bonus grows with the level; a far level saturates it rather than wrapping the health.
    const int health = std::max(1, SaturatingAdd(baseHp, hp));
    CurrentHealth(health);
    MaxHealth(health);
    UpdateHpBar();
    if (RobotParts* parts = robotParts.get()) canDestroy = parts->canDestroy;
    if (canDestroy != 0) howMuchcanDestroy = MaxHealth() / canDestroy;
}

void Robot::Heal(float heal) {
    if (died) return;  // the destruction has started: nothing brings it back
    // A NaN amount would pass through the clamp, so it is dropped here.
    if (!(heal == heal)) return;
    const float raised =
        std::clamp(static_cast<float>(CurrentHealth()) + heal, 0.0f, static_cast<float>(MaxHealth()));
    CurrentHealth(TruncateToInt(raised));
    UpdateHpBar();
    // Parts come back in whole numbers: a heal of 50 at 20 health per part passes 2. The check
    // also keeps the division away from zero.
    if (howMuchcanDestroy != 0)
        if (RobotParts* parts = robotParts.get())
            parts->Heal(TruncateToInt(heal / static_cast<float>(howMuchcanDestroy)));
}

void Robot::Damage(int damageAmount) {
    TakeDamage(damageAmount);
}

void Robot::TakeDamage(int damageAmount) {
    if (died) return;
    // The last enemy has fallen and the win is on its way: shots still in flight no longer hurt.
    if (isPlayer && LevelManager::Instance && LevelManager::Instance->won()) return;
    // A shield of 0 (or bad data) would divide by zero: such a shield protects nothing.
    const float shield =
        (shieldMultiplication > 0.0f && std::isfinite(shieldMultiplication)) ? shieldMultiplication : 1.0f;
    // A negative hit never heals.
    const int dealt = std::max(0, TruncateToInt(static_cast<float>(damageAmount) / shield));
    // The shielded hit is cut to a whole number: 25 against a shield of 2 is 12.5 and takes 12.
    CurrentHealth(CurrentHealth() - dealt);
    if (canDestroy != 0 || howMuchcanDestroy != 0) {
        int count = 0;
        // Even a weak hit counts for one part: at 20 health per part, a hit of 12 passes 1 and a
        // hit of 45 passes 2.
        if (howMuchcanDestroy != 0) count = std::max(1, dealt / howMuchcanDestroy);
        if (RobotParts* parts = robotParts.get()) parts->TakeDamage(count);
    }
    if (CurrentHealth() < 1) DestroyRobot();
    UpdateHpBar();
    if (isPlayer) SA::PlayHaptic(SA::HapticTypes::MediumImpact);
}

void Robot::UpdateHpBar() {
    if (engine::Text* text = hpText.get(); text && shownHealth_ != CurrentHealth()) {
        shownHealth_ = CurrentHealth();
        text->SetText(std::to_string(shownHealth_));  // short numbers stay in the string's own buffer
    }
    const float fill =
        MaxHealth() > 0 ? static_cast<float>(CurrentHealth()) / static_cast<float>(MaxHealth()) : 0.0f;
    const float clamped = std::clamp(fill, 0.0f, 1.0f);
    if (engine::Image* image = fillHp.get()) image->SetFillAmount(clamped);
    if (isPlayer) OnLowHp.Raise(clamped <= 0.3f);
}

// --- weapons ---

void Robot::UpdateDamage() {
    // A power below the base (the shop has not written it yet this attempt) is no upgrade rather than
    // a penalty that would cancel every hit.
    if (isPlayer && GameManager::instance)
        bonusDamage = static_cast<float>(
            std::max(0, GameManager::instance->playerPower - GameManager::instance->initPower));
    // Runs for the player as well as for enemies, despite its name.
    SetAiWeapon();
}

void Robot::SetAiWeapon() {
    if (!weapon) return;
    // Lookup works on copies, written back only when it succeeds, so a weapon it does not know
    // leaves the robot's values as they were.
    float damage = currentDamage, interval = fireRate;
    if (weapon->Lookup(selectedWeapon, damage, interval)) {
        currentDamage = damage;
        fireRate = interval;
    }
}

// Takes damage and interval from the caller instead of the weapon table, and leaves radius
// unchanged.
void Robot::SetWeapon(float damage, float firerate, Weapons newWeapon) {
    fireRate = firerate;
    currentDamage = damage;
    selectedWeapon = newWeapon;
    ShowGunModel();
}

void Robot::SetStoppingDistance(float distance) {
    // The player's agent is moved by PlayerTouchMovement through direct offsets, so no stopping
    // distance is set for it.
    if (isPlayer) return;
    if (engine::NavMeshAgent* a = agent.get()) a->stoppingDistance = distance;
}

void Robot::SwitchPunch() {
    radius = kMeleeRadius;
    if (AnimationController* a = animator.get()) a->AttackAnimStop();
    // Must come before SetAiWeapon and ShowGunModel, since both read selectedWeapon.
    selectedWeapon = Weapons::punch;
    SetStoppingDistance(kMeleeStoppingDistance);
    SetAiWeapon();
    ShowGunModel();
}

void Robot::SwitchKicking() {
    if (AnimationController* a = animator.get()) a->AttackAnimStop();
    radius = kMeleeRadius;
    selectedWeapon = Weapons::kick;
    SetStoppingDistance(kMeleeStoppingDistance);
    SetAiWeapon();
    ShowGunModel();
}

// Leaves selectedWeapon alone; Start calls this only when the dog is already selected.
void Robot::SwitchDog() {
    radius = kMeleeRadius;
    SetStoppingDistance(kMeleeStoppingDistance);
    SetAiWeapon();
}

// Returns to the weapon and radius held at Start. Punch goes through SwitchPunch because it also
// needs the melee radius and stopping distance.
void Robot::StartWeapon() {
    if (startWeapon == Weapons::punch) {
        SwitchPunch();
        return;
    }
    selectedWeapon = startWeapon;
    radius = startRadius;
    SetAiWeapon();
    ShowGunModel();
}

void Robot::ShowGunModel() {
    engine::Transform* mount = transform().Find("WeaponMount");
    if (!mount) return;
    for (engine::Transform* child : mount->children()) {
        const std::string& n = child->gameObject().name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; other children of the mount are left alone.
        if (n.rfind("Gun/", 0) != 0) continue;
        // Compares what follows the four characters of "Gun/" with the weapon's name. With a melee
        // weapon selected no child matches, so all gun models are hidden.
        const bool mine =
            IsRanged(selectedWeapon) && n.compare(4, std::string::npos, ToString(selectedWeapon)) == 0;
        if (child->gameObject().activeSelf() != mine) child->gameObject().SetActive(mine);
    }
}

// --- targets and attacks ---

void Robot::Update() {
    if (died) return;
    // Runs before the timer, so a wait that ends in this frame leads to an attack in the next one
    // at the earliest.
    SearchTarget();
    if (!canAttack) {
        elapsedTime += engine().time().deltaTime();
        if (elapsedTime > fireRate) canAttack = true;
    }
}

void Robot::SearchTarget() {
    engine::Scene* scene = gameObject().scene();
    if (!scene) return;
    const glm::vec3 own = transform().position();
    // Trigger volumes (hit boxes, pick-ups) are not combatants; only the robots' bodies count.
    engine::Physics::OverlapSphere(*scene, own, radius, hitColliders, layerMask,
                                   engine::QueryTriggers::Ignore);
    if (hitColliders.empty()) {
        // With nobody in range the old target is dropped, -1 marks the distance as unset, and the
        // joystick may turn the player's robot again.
        closestEnemy.reset();
        closestDistance = -1.0f;
        if (AnimationController* a = animator.get()) a->AttackAnimStop();
        if (isPlayer && PlayerTouchMovement::Instance) PlayerTouchMovement::Instance->canRotate = true;
        return;
    }
    if (hitColliders.size() == 1) {
        closestEnemy = &hitColliders.front()->gameObject();
    } else {
        for (engine::Collider* c : hitColliders) {
            const float d = glm::distance(own, c->transform().position());
            if (closestDistance == -1.0f) closestDistance = d;
            // firstTime is false when a search begins, so the first body is taken whatever
            // distance the last frame left behind. If that was 3 and the bodies now stand at 6 and
            // 5, the 6 is taken first and then replaced by the 5; without this test neither would
            // beat the stale 3.
            if (d <= closestDistance || !firstTime) {
                firstTime = true;
                closestEnemy = &c->gameObject();
                closestDistance = d;
            }
        }
    }
    if (engine::GameObject* target = closestEnemy.get()) {
        // Turn about the vertical only, so a taller or shorter target never tips the robot over.
        glm::vec3 at = target->transform().position();
        at.y = own.y;
        // A target straight above, below or at the robot's own spot leaves no direction to look
        // along, so the robot keeps its facing.
        if (glm::distance(at, own) > 1e-4f) transform().LookAt(at);
    }
    if (isPlayer && PlayerTouchMovement::Instance) PlayerTouchMovement::Instance->canRotate = false;
    Attack();
    firstTime = false;
}

void Robot::Attack() {
    engine::GameObject* target = closestEnemy.get();
    if (!target || !canAttack) return;
    // The wait restarts before the animator is checked, so a robot without one still spends its
    // attack.
    canAttack = false;
    elapsedTime = 0.0f;
    IDamagable* damagable = target->GetComponent<IDamagable>();
    engine::Transform* aim = damagable ? damagable->attackPosition() : nullptr;
    // Kept for Minigun, which reads it when the shot is made. A target that offers no aim point is
    // aimed at by its own transform.
    enemyAttackPos = aim ? aim : &target->transform();
    AnimationController* a = animator.get();
    if (!a) return;
    switch (selectedWeapon) {
        case Weapons::minigun:
        case Weapons::flamethrower:
        case Weapons::lasergun:
            a->ShootAnim();
            break;
        case Weapons::kick:
            a->MeleeAnim();
            break;
        case Weapons::punch:
            a->PunchAnim();
            break;
        case Weapons::dog:
            break;
    }
}

void Robot::Minigun() {
    const std::string* name = &bullet;
    const int slot = static_cast<int>(selectedWeapon);
    // IsRanged is tested first, so a melee weapon never indexes weaponBullets. A ranged weapon
    // without an entry of its own falls back to the general bullet name.
    if (IsRanged(selectedWeapon) && !weaponBullets[static_cast<std::size_t>(slot)].empty())
        name = &weaponBullets[static_cast<std::size_t>(slot)];
    if (name->empty()) return;
    const engine::Transform& from = bulletSpawn ? *bulletSpawn : transform();
    Bullet* shot = BulletPool::Take(engine(), *name, from.position(),
                                    engine::Transform::Euler(glm::vec3(90.0f, 0.0f, 0.0f)));
    if (!shot) return;
    if (isPlayer) shot->playerBullet = true;
    // The bonus is added after any damage boost, which multiplies currentDamage alone: 10 boosted
    // to 20 with a bonus of 5 hits for 25.
    shot->SetBullet(bonusDamage + currentDamage, enemyAttackPos.get());
    Sfx::Shot(static_cast<int>(selectedWeapon), isPlayer ? 1.0f : 0.7f);
}

// --- destruction ---

void Robot::DestroyRobot() {
    Sfx::Play("explosion");
    StartSequence(DestroyRobotCor());
    if (!isPlayer) {
        if (AIController* ai = aIController.get()) ai->isDead = true;
        if (GameManager::instance) GameManager::instance->EarnMoney(kEnemyReward);
        if (RankingList::Instance) RankingList::Instance->RemoveRank(&gameObject());
        RobotDied.Raise();
        if (LevelManager::Instance) LevelManager::Instance->EnemyDied(&gameObject());
    } else {
        if (RankingList::Instance) RankingList::Instance->PlayerIsDead();
        if (PlayerTouchMovement::Instance) PlayerTouchMovement::Instance->canRobotMove = false;
        if (GameManager::instance) GameManager::instance->FailedScene();
        OnLowHp.Raise(true);
    }
}

engine::Sequence Robot::DestroyRobotCor() {
    if (engine::ParticleSystem* vfx = destroyVFX.get()) {
        vfx->Play();
        // The explosion outlives the robot it belonged to.
        vfx->transform().SetParent(nullptr, true);
    }
    CurrentHealth(0);
    // During the delay the body is still in the scene; on layer 0, searches whose mask leaves that
    // layer out no longer find it.
    gameObject().SetLayer(0);
    // Set before the wait, so the robot cannot attack, heal or be hit again in the 0.1 s before it
    // disappears.
    died = true;
    co_await engine::WaitForSeconds{kHideDelay};
    gameObject().SetActive(false);
}

}  // namespace game
