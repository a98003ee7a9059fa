// Robot: an arena combatant — the player's assembled robot and every enemy. Owns health and its bar,
// the weapon in hand, the nearest-target search, the attack cadence, projectile firing, damage intake
// and the destruction with its rewards; raises Robot.RobotDied and Robot.OnLowHp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/arena/IDamagable.h"
#include "game/arena/SO_Weapon.h"
#include "game/arena/Weapons.h"

namespace engine {
class Collider;
class Image;
class NavMeshAgent;
class ParticleSystem;
class Text;
}  // namespace engine

namespace game {

class AIController;
class AnimationController;
class RobotParts;

// Layers of the arena's combatants (the arena content uses the same numbers): the player's target
// search looks at kEnemyRobotLayer, the enemies' at kPlayerRobotLayer. A destroyed robot moves to
// layer 0 and drops out of both.
inline constexpr int kPlayerRobotLayer = 10;
inline constexpr int kEnemyRobotLayer = 11;

class Robot : public engine::Component, public IDamagable {
public:
    // An enemy robot was destroyed (after its money and ranking removal, before LevelManager hears).
    static engine::Event<> RobotDied;
    // The player's health bar is at or below 30 % (true) or above (false); true again at destruction.
    static engine::Event<bool> OnLowHp;

    // --- designer fields, in the game's order ---
    engine::Ref<engine::GameObject> attackPositionObject;  // child marking the aim point
    bool isPlayer = false;
    int baseHp = 100;                   // health before the delivered share and level bonus
    float currentDamage = 0.0f;         // per hit of the weapon in hand (overwritten from the weapon table)
    float bonusDamage = 0.0f;           // flat extra per hit: the player's power upgrade
    float shieldMultiplication = 1.0f;  // incoming damage is divided by it
    float radius = 4.0f;                // target search radius, world units
    float startRadius = 0.0f;
    engine::LayerMask layerMask = 0;  // layers the target search considers
    engine::Ref<engine::GameObject> closestEnemy;
    engine::Ref<engine::Transform> bulletSpawn;  // where projectiles appear (own transform when unset)
    bool canAttack = true;
    float fireRate = 4.0f;                        // attack interval, seconds (smaller is faster)
    float elapsedTime = 0.0f;                     // scaled seconds since the last attack
    std::vector<engine::Collider*> hitColliders;  // latest search; valid for this frame only
    float closestDistance = 0.0f;                 // -1: no target
    std::string bullet;                           // projectile template name
    // Optional projectile templates per ranged weapon (minigun, flamethrower, lasergun); an empty
    // entry falls back to `bullet`. Lets a picked-up weapon fire its own look of projectile.
    std::array<std::string, 3> weaponBullets;
    RobotTypes RobotType = RobotTypes::humanoid;
    engine::Ref<RobotParts> robotParts;
    int canDestroy = 0;         // breakable arm pieces, copied from robotParts
    int howMuchcanDestroy = 0;  // health one breakable piece stands for
    engine::Ref<engine::ParticleSystem> destroyVFX;
    int neededPart = 0;
    int collected = 0;
    bool firstTime = false;
    bool melee = false;
    bool died = false;
    bool punch = false;
    engine::Ref<AnimationController> animator;
    engine::Ref<engine::NavMeshAgent> agent;  // enemies only
    bool damageBoosted = false;
    bool shieldBoosted = false;
    bool firerateBoosted = false;
    engine::Ref<engine::Transform> enemyAttackPos;
    engine::Ref<engine::Image> fillHp;
    engine::Ref<engine::Text> hpText;
    engine::Ref<engine::GameObject> hpCanvas;
    std::shared_ptr<const SO_Weapon> weapon;  // null: loaded from "SO_Weapon" at creation
    Weapons selectedWeapon = Weapons::minigun;
    Weapons startWeapon = Weapons::minigun;
    engine::Ref<AIController> aIController;  // enemies only

    // --- IDamagable ---
    int CurrentHealth() const override { return currentHealth_; }
    void CurrentHealth(int value) override { currentHealth_ = value; }
    int MaxHealth() const override { return maxHealth_; }
    void MaxHealth(int value) override { maxHealth_ = value; }
    void Damage(int damageAmount) override;
    void SetWeapon(float damage, float firerate, Weapons weapon) override;
    float GetDamageTaken() const override { return currentDamage + bonusDamage; }
    engine::Transform* attackPosition() const override { return attackPosition_.get(); }
    void attackPosition(engine::Transform* value) override { attackPosition_ = value; }

    // --- operations ---
    void SetHPupgrade(int neededPart, int collected);
    void HPupgrade();
    void AIhpUpgrade(int hp);
    void Heal(float heal);
    void UpdateDamage();
    void SwitchKicking();
    void SwitchPunch();
    void StartWeapon();
    // Fires one projectile at the target captured by the latest attack.
    void Minigun();

    void SetShieldMultiplication(float value) { shieldMultiplication = value; }
    float GetCurrentDamage() const { return currentDamage; }
    void SetCurrentDamage(float value) { currentDamage = value; }
    float GetFireRate() const { return fireRate; }
    void SetFireRate(float value) { fireRate = value; }
    bool GetDamagePU() const { return damageBoosted; }
    void SetDamagePU(bool value) { damageBoosted = value; }
    bool GetFRPU() const { return firerateBoosted; }
    void SetFRPU(bool value) { firerateBoosted = value; }
    Weapons GetWeapon() const { return selectedWeapon; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void TakeDamage(int damageAmount);
    void UpdateHpBar();
    void Attack();
    void SetAiWeapon();
    void SwitchDog();
    void DestroyRobot();
    engine::Sequence DestroyRobotCor();
    void SearchTarget();
    void SetStoppingDistance(float distance);
    // Shows the gun model of the weapon in hand (children of "WeaponMount" named "Gun/<weapon>").
    void ShowGunModel();

    int currentHealth_ = 0;
    int maxHealth_ = 0;
    engine::Ref<engine::Transform> attackPosition_;
    engine::EventToken onStartToken_;
    int shownHealth_ = -2147483647;  // the number hpText shows, so the text changes only with it
};

}  // namespace game
