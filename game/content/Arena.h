// The arena as content: a fenced, baked battle ground beside the build area, its gate, the robot
// stand of the reveal, the start point, spawn points with platforms, patrol points and pick-up places.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Core.h"

namespace engine {
class NavMeshSurface;
}

namespace game {
class ArenaPatrolling;
class GameManager;
class LevelManager;
class LowHpListener;
class RankingList;
}  // namespace game

namespace game::content {

// Physics and query layers of the arena (0..31). Robots search targets and the AI looks for the
// player on these; the sight rays of the AI are blocked by kArenaObstacleLayer.
inline constexpr int kArenaGroundLayer = 8;    // ground of the arena (tag "Ground")
inline constexpr int kArenaObstacleLayer = 9;  // fence, gate posts, cover and crates
inline constexpr int kPlayerRobotLayer = 10;   // the player's robot (tag "Robot")
inline constexpr int kEnemyRobotLayer = 11;    // enemy robots (tag "RobotEnemy")

// The templates the arena fights with and hands out (registered by the combat content). Names that
// are not registered when the arena is built are left out with a warning.
struct ArenaCast {
    // In the order a level's enemy count takes them (five: levels fight 1 to 5 enemies in turn).
    std::vector<std::string> enemies = {"Enemy/Gunner", "Enemy/Flamer", "Enemy/Sniper", "Enemy/Brute",
                                        "Enemy/Dog"};
    std::string shieldPowerUp = "PowerUp/shield";
    std::string damagePowerUp = "PowerUp/damageBoost";
    std::string fireratePowerUp = "PowerUp/fireRate";
    std::string healPowerUp = "PowerUp/health";  // stands on the fixed health places
    // One per weapon place, in order (a shorter list leaves the later places empty).
    std::vector<std::string> weaponPickUps = {"Pickup/Weapon/flamethrower", "Pickup/Weapon/lasergun"};
    // First child of the weapon holder beside the start (the reveal's weapon hand-over); empty: none.
    std::string gateWeapon = "Pickup/Weapon/minigun";
    int spawnShield = 1;  // timed power-ups scattered over the patrol points
    int spawnDamage = 1;
    int spawnFirerate = 1;
    int hpUpgradeEveryLevel = 50;            // enemy health added per completed cycle of levels
    std::vector<std::string> opponentNames;  // names on the enemies' tags; empty: the built-in 20
};

// Where the arena sits and how big it is. The build area of every level lies around the world origin
// within about ±25 units; the arena stands beyond its far (+z) edge so that the two never overlap and
// the reveal camera sees the gate behind the stand.
struct ArenaLayout {
    glm::vec3 origin{0.0f, 0.0f, 70.0f};        // centre of the arena floor, world units (floor top at y)
    float halfSize = 18.0f;                     // half the inner width and depth, world units
    glm::vec3 standPosition{0.0f, 0.0f, 3.0f};  // robot stand, until the level's robot marker moves it
    ArenaCast cast;
};

// What BuildArena made. Pointers look into the scene (owned by it); they are valid while it builds
// and as long as the objects live (the arena is never destroyed during an attempt).
struct ArenaRefs {
    engine::GameObject* root = nullptr;              // "Arena": everything below except the stand
    engine::GameObject* ground = nullptr;            // floor, tag "Ground"
    engine::GameObject* gate = nullptr;              // carries the Animator with the bool "gate" (true: open)
    engine::GameObject* robotStand = nullptr;        // a root of its own, inactive until the reveal shows it
    engine::GameObject* arenaStart = nullptr;        // where the player's robot enters the arena
    engine::GameObject* weaponHolder = nullptr;      // its first child takes the gate-side weapon pick-up
    engine::NavMeshSurface* surface = nullptr;       // bakes the arena's mesh at the scene's first frame
    std::vector<engine::GameObject*> spawnPoints;    // enemy spawn places, in spawn order
    std::vector<engine::GameObject*> platforms;      // markers under the spawn points (inactive)
    std::vector<engine::GameObject*> patrolPoints;   // patrol loop and power-up places
    std::vector<engine::GameObject*> weaponPlaces;   // weapon pick-up places inside the arena
    std::vector<engine::GameObject*> powerUpPlaces;  // health pick-up places (timed ones use patrol points)
    LevelManager* levelManager = nullptr;            // the arena director
    ArenaPatrolling* patrolling = nullptr;           // the patrol registry, scattering the timed power-ups
};

// The arena's screen UI: the ranking board (top left, under the level caption) and the red
// low-health overlay. Rows are 44 canvas units apart; a row slides into the slot of the row above.
struct ArenaUiRefs {
    engine::GameObject* canvas = nullptr;
    RankingList* board = nullptr;
    std::vector<engine::GameObject*> rows;  // inactive until the board is turned on
    engine::GameObject* overlay = nullptr;  // inactive until the player's robot is low
    LowHpListener* lowHp = nullptr;
};

// Board rows built: one more than the most enemies any level fights (six spawn points).
inline constexpr int kRankingRows = 8;

struct Diagnostics;

// Reads the arena's designer data (an object with the ArenaCast fields, each optional) into `cast`;
// faults (wrong types, negative counts, empty names) go to `out` and keep the default of that field.
void ReadArenaCast(const nlohmann::json& json, std::string_view file, ArenaCast& cast, Diagnostics& out);
// The shipped cast from the "Arena" asset: the built-in defaults where it is missing or faulty
// (each fault logged as a warning naming the file and field).
ArenaCast LoadArenaCast(const engine::Resources& resources);

// Builds the arena into the scene with the default layout and the shipped cast.
ArenaRefs BuildArena(engine::Scene& scene);
ArenaRefs BuildArena(engine::Scene& scene, const ArenaLayout& layout);

// Hands the director what the reveal and the arena start use: stand, arena start (its
// hologramSpawnPoint2), gate and weapon holder. The stand follows the director's hologram spawn point
// when it has one, so it stands under the revealed robot wherever the level puts the hologram.
void LinkArena(const ArenaRefs& arena, GameManager& director);

// Builds the arena's screen UI into its own canvas, drawn under the game's panels.
ArenaUiRefs BuildArenaUi(engine::Scene& scene);

// The arena's content checks: too few spawn points or platforms for the enemy templates, fewer
// ranking rows than the largest enemy count plus the player, fewer free patrol points than
// power-ups, missing enemy or power-up templates, and a mesh that does not connect the start point
// to every spawn point (the mesh is baked here if the scene has not run yet). Reads the scene's
// LevelManager, ArenaPatrolling, RankingList, NavMeshSurface and "ArenaStart". `file` names the
// source in the messages. Call it before the scene's first frame (the checks read designer state).
void ValidateArena(engine::Scene& scene, std::string_view file, Diagnostics& out);

// The assets and templates the arena's cast needs: the weapon and power-up tuning assets
// ("SO_Weapon", "SO_PowerUP") readable and complete, and every template the cast names registered.
void ValidateArenaCast(engine::Engine& engine, const ArenaCast& cast, Diagnostics& out);

// Everything levelcheck asks of the shipped arena: builds it (with its UI) into a scratch scene that
// never runs, then ValidateArena and ValidateArenaCast. Messages name "Arena".
void ValidateShippedArena(engine::Engine& engine, Diagnostics& out);

// Moves the robot stand (a level's robot marker decides where the hologram and the robot stand).
void PlaceRobotStand(const ArenaRefs& arena, const glm::vec3& position);

}  // namespace game::content
