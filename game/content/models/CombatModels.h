// Arena combat content: the enemy robot templates, the weapon models, projectiles, weapon and
// power-up pick-ups, the effect pool, and the rig that turns a limbed robot model (an enemy, or the
// player's robot of a hologram template) into a combatant.
//
// Templates registered by RegisterCombatTemplates:
//   "Enemy/Gunner" (minigun), "Enemy/Flamer" (flamethrower), "Enemy/Sniper" (laser gun),
//   "Enemy/Brute" (punch), "Enemy/Dog" (dog)          enemy robots, tag "RobotEnemy", ready to spawn
//   "Bullet/Minigun", "Bullet/Flame", "Bullet/Laser"  projectiles (taken through BulletPool)
//   "Pickup/Weapon/<minigun|flamethrower|lasergun|punch>"  weapon pick-ups (trigger + Weapon)
//   "PowerUp/<shield|damageBoost|fireRate|health>"    power-up pick-ups (tag "PowerUP", trigger)
//   "Combat/ParticlePool"                             the arena's effect pool (one per scene)
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "game/arena/Weapons.h"

namespace game::content {

struct RobotPieceLists;

// Registers every template above and hooks the combat rig into the hologram templates' player robot.
void RegisterCombatTemplates(engine::Engine& engine);

// The arena's effect pool and projectile pool, with a few projectiles of each kind made up front so
// even the first shots of a fight reuse. Call once while building the game scene.
void BuildCombatPools(engine::Scene& scene);

// The enemy templates, in the order a level's enemy list takes them.
const std::vector<std::string>& EnemyTemplateNames();

// Projectile template of a ranged weapon ("" for melee kinds).
const char* BulletTemplateOf(Weapons weapon);

// What the rig needs to know about a robot model whose limbs are direct children named "Body",
// "Head", "ArmL", "ArmR", "LegL", "LegR" (pivots at shoulder and hip, hanging along −y) with an
// "AimPoint" child, facing +z.
struct CombatantSetup {
    bool isPlayer = false;
    Weapons weapon = Weapons::minigun;
    RobotTypes type = RobotTypes::humanoid;
    int baseHp = 100;
    float height = 3.0f;                             // feet to top, world units: places the health bar
    glm::vec3 bodySize{1.4f, 3.0f, 1.2f};            // the solid body collider, world units
    glm::vec4 breakColor{1.0f, 0.62f, 0.16f, 1.0f};  // start colour of the break particles
    float speed = 5.0f;                              // navigation agent speed, m/s
    float attackRadius = 4.0f;                       // target search radius, world units
    float stoppingDistance = 1.5f;                   // enemies: how far short of the player a chase stops
    float viewRadius = 15.0f;                        // enemies: sight distance, world units
};

// Adds Robot, RobotParts, the Animator with the idle, walk, shoot, kick and punch states, the
// AnimationController, melee hit boxes, the gun models on "WeaponMount", the health bar and number
// (and, on enemies, the name tag with a striped flag), the PowerUpHandler, the navigation agent, the
// body collider, and on enemies the AIController and FakePlayer. Call it while the robot's scene is
// building (a template builder), so the components wake with these values.
void DecorateCombatant(engine::GameObject& robot, const RobotPieceLists& pieces, const CombatantSetup& setup);

}  // namespace game::content
