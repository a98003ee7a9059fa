// Level templates as data: the one loader that reads "Levels/Level N.json" (a flat table of nodes
// naming registered templates, plus generators for clusters, trails and piles) and builds the level.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "game/levels/Diagnostics.h"
#include "game/levels/LevelBounds.h"

namespace engine {
class Resources;
class Templates;
}

namespace game::content {

inline constexpr int kLevelStageCount = 11;
// Height of a lying part's centre above the ground (the height a pulled part settles back to), world units.
inline constexpr float kPartLyingHeight = 0.55f;

// The build area of every level: the arena, its island and bridge stand beyond z = 20 (world units).
inline constexpr float kBuildAreaMaxZ = 20.0f;
inline constexpr float kBuildAreaMaxX = 40.0f;

// Width of the sand rim an island shows beyond its grass (drivable), world units.
inline constexpr float kIslandRimWidth = 1.6f;

// A drop starts when the magnet reaches the drop area, not while it stays there: a part within this
// distance of the drop area's edge (world units) can be picked up while the vehicle stands on it, and
// the load then stays on board until the player drives off and back. levelcheck warns about those.
inline constexpr float kDropAreaClearance = 2.2f;

// The node kinds the loader builds itself; every other "template" must be a registered template.
inline constexpr std::string_view kPartNode = "Part";
inline constexpr std::string_view kDropAreaNode = "DropArea";
inline constexpr std::string_view kRobotPositionerNode = "RobotPositioner";
inline constexpr std::string_view kPlayerSpawnerNode = "PlayerSpawner";

enum class GroundShape { island, rect, rounded };
enum class GroundTheme { grass, sand, snow, rust };

struct GroundDef {
    std::string shape = "island";  // island (round, sand rim), rect, rounded (rectangle with round corners)
    std::string theme = "grass";   // grass, sand, snow, rust: top and rim colours
    glm::vec2 size{30.0f, 40.0f};  // width along x, depth along z, world units, centred on `at`
    glm::vec2 at{0.0f, 0.0f};      // centre (x, z), world units
    GroundShape Shape() const;
    GroundTheme Theme() const;
};

// Fields a "Part" node overrides ("set").
struct PartDef {
    int stage = 1;        // 1..11; the visuals are the variants of "Part/<stage>/..."
    std::string variant;  // empty: the part picks one of its stage's variants at random; else that one
    float speed = 2.0f;   // pull speed, world units per second
    bool arrow = false;   // a tutorial arrow bobs over it while the first tutorial hint shows
};

// Fields a "DropArea" node overrides.
struct DropAreaDef {
    glm::vec2 size{5.0f, 5.0f};  // trigger width (x) and depth (z), world units
};

// One node of the level, hand-written or made by a generator.
struct NodeDef {
    std::string
        templateName;      // "Part", "DropArea", "RobotPositioner", "PlayerSpawner" or a registered template
    std::string name;      // object name; empty: the template's
    glm::vec3 at{0.0f};    // position relative to the parent; y is height above the ground
    float yaw = 0.0f;      // turn about the up axis, degrees
    float scale = 1.0f;    // uniform scale (props only), 0.1..10
    int parent = -1;       // index of an earlier node, -1: the level root
    PartDef part;          // "Part" only
    DropAreaDef dropArea;  // "DropArea" only
    std::string pointer;   // JSON pointer of the node (or of the generator that made it)
};

// Generators: many parts from one line. Deterministic for the level's seed and the generator's own.
struct ClusterDef {       // parts scattered in a disc
    int stage = 1;        // 1..11
    int upTo = 0;         // 0, or a later stage: the parts cycle through stage..upTo
    int count = 10;       // 1..300
    glm::vec3 at{0.0f};   // centre
    float radius = 2.0f;  // world units
    int seed = 0;         // mixed with the level's seed
    std::string variant;  // optional, as PartDef::variant
    bool arrow = false;   // as PartDef::arrow, for every part it makes
};
struct TrailDef {  // parts along a line, evenly spaced with a little jitter
    int stage = 1, upTo = 0, count = 8;
    glm::vec3 from{0.0f}, to{0.0f, 0.0f, 10.0f};
    float jitter = 0.3f;  // sideways and along, world units
    int seed = 0;
    std::string variant;
    bool arrow = false;  // as PartDef::arrow, for every part it makes
};
struct PileDef {  // parts heaped in layers, widest at the bottom
    int stage = 1, upTo = 0, count = 12;
    glm::vec3 at{0.0f};
    float radius = 1.5f;  // radius of the bottom layer, world units
    int seed = 0;
    std::string variant;
    bool arrow = false;  // as PartDef::arrow, for every part it makes
};

struct LevelDef {
    GroundDef ground;
    glm::vec2 xClamp{-12.0f, 12.0f};  // vehicle bounds (min, max), world units
    glm::vec2 zClamp{-20.0f, 14.0f};
    int seed = 1;                // seeds the generators
    std::string title;           // designer's note, shown by levelcheck
    std::vector<NodeDef> nodes;  // generators already expanded, in file order
};

// Reads a level. Every fault is reported (file, pointer, what was expected) and skipped so the
// level still builds sanely. With `templates` set, unknown template names are faults too.
// Returns false when errors were found.
bool ReadLevel(const nlohmann::json& level, std::string_view fileName, LevelDef& out,
               Diagnostics& diagnostics, const engine::Templates* templates = nullptr);

// Rules a playable level keeps: one drop area, one robot positioner, one vehicle start, all nodes
// inside the bounds, bounds inside the ground, parts present, no two consecutive empty stages up
// to the last filled one, part variants that exist.
void ValidateLevel(const LevelDef& level, std::string_view fileName, Diagnostics& diagnostics);

// Parts per stage (index 0 = stage 1).
std::array<int, kLevelStageCount> StageCounts(const LevelDef& level);

// Builds a read level under a new root named `rootName` (at the origin, carrying LevelBounds);
// children wake together as a template instantiation's do. Nodes the reader refused are not in it.
engine::GameObject& BuildLevel(engine::Scene& scene, const LevelDef& level, std::string_view rootName,
                               Diagnostics& diagnostics, std::string_view fileName = {});

// Read, validate and build in one step (what LevelSpawnManager calls). `fileName` names the asset in
// messages ("Levels/Level 7.json"). Always returns a root; a broken level is built from what could
// be read, and the diagnostics say what was left out.
engine::GameObject* InstantiateLevel(engine::Scene& scene, const nlohmann::json& level,
                                     std::string_view fileName, Diagnostics& out);

// Loads "Levels/Level N" through the engine's resources and instantiates it; null (with the fault in
// `out`) when the file is missing or not JSON.
engine::GameObject* InstantiateLevelAsset(engine::Scene& scene, std::string_view assetPath, Diagnostics& out);

// The highest N with a "Levels/Level N" among 1..limits::kMaxLevelTemplates (0: none). The game plays
// 1..N; a template that is missing or broken in between is skipped in play.
int HighestLevelTemplate(const engine::Resources& resources);
// The numbers of the templates 1..HighestLevelTemplate that read and validate without an error (the
// registered templates are not consulted); the faults of the others in `out`.
std::vector<int> PlayableLevelTemplates(const engine::Resources& resources, Diagnostics& out);
// For the programs at start-up: true when some template can be played; otherwise false with one
// line saying so and why, as a missing assets folder is reported.
bool CheckPlayableLevels(const engine::Resources& resources, std::string& why);

// Templates "DropArea", "RobotPositioner" and "PlayerSpawner" with default fields (tours, tests).
void RegisterLevelTemplates(engine::Engine& engine);
// Everything levels need: part visuals, props and the templates above.
void RegisterLevelContent(engine::Engine& engine);

}  // namespace game::content
