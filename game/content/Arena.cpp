#include "game/content/Arena.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/motion/Animator.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "game/arena/ArenaPatrolling.h"
#include "game/arena/FakePlayer.h"
#include "game/arena/LevelManager.h"
#include "game/arena/LowHpListener.h"
#include "game/arena/RankingList.h"
#include "game/arena/SO_PowerUP.h"
#include "game/arena/SO_Weapon.h"
#include "game/buildphase/GameManager.h"
#include "game/content/UiBuilder.h"
#include "game/content/models/LowPoly.h"
#include "game/content/models/Palette.h"
#include "game/levels/DataLimits.h"
#include "game/levels/Diagnostics.h"
#include "game/levels/FieldTable.h"
#include "game/ui/PanelSafeArea.h"

namespace game::content {

namespace {

using engine::Material;
using engine::Mesh;
using engine::ShaderKind;

// The arena's floor plan in arena-local units (x right, z away from the build area; the floor spans
// -halfSize..halfSize on both axes with the default 18). Kept as tables so a reader sees the whole
// layout at once and tests can check each entry against the baked mesh.
struct Block {
    const char* name;
    glm::vec2 at;    // centre on the floor, x and z
    glm::vec3 size;  // full size, world units
    glm::vec4 color;
    bool round;  // drawn as a cylinder (the collider and the bake stay a box)
};

constexpr glm::vec2 kStart{0.0f, -13.0f};
constexpr float kGateWidth = 5.0f;  // opening in the near fence, world units
constexpr float kFenceHeight = 1.6f;
constexpr float kFenceThickness = 0.6f;

const Block kBlocks[] = {
    {"Cover L", {-8.0f, -5.0f}, {4.5f, 1.5f, 1.0f}, palette::kArenaCover, false},
    {"Cover R", {8.0f, -5.0f}, {4.5f, 1.5f, 1.0f}, palette::kArenaCover, false},
    {"Pillar", {0.0f, 2.0f}, {2.6f, 3.0f, 2.6f}, palette::kArenaPillar, true},
    {"Wall FL", {-10.0f, 7.0f}, {1.0f, 1.5f, 4.5f}, palette::kArenaCover, false},
    {"Wall FR", {10.0f, 7.0f}, {1.0f, 1.5f, 4.5f}, palette::kArenaCover, false},
    {"Crate W", {-15.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, palette::kArenaCrate, false},
    {"Crate E", {15.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, palette::kArenaCrate, false},
    {"Crate S", {-4.5f, -10.5f}, {1.5f, 1.5f, 1.5f}, palette::kArenaCrate, false},
    {"Crate N", {4.5f, 10.0f}, {1.5f, 1.5f, 1.5f}, palette::kArenaCrate, false},
};

// Enemy spawn places in spawn order: the far middle first, then outward along the far fence, the
// sixth in front of them; every one far from the start, so a fight opens with a walk.
const glm::vec2 kSpawnPoints[] = {
    {0.0f, 13.0f}, {-6.0f, 14.0f}, {6.0f, 14.0f}, {-13.0f, 12.0f}, {13.0f, 12.0f}, {0.0f, 8.0f},
};

// The patrol loop's pool: spread over the whole floor, clear of every block by at least 1.5 units.
const glm::vec2 kPatrolPoints[] = {
    {-12.0f, -10.0f}, {-4.0f, -7.5f}, {4.0f, -7.5f},  {12.0f, -10.0f}, {-14.0f, -4.0f},
    {14.0f, -4.0f},   {-5.0f, 2.0f},  {5.0f, 2.0f},   {-14.0f, 6.0f},  {14.0f, 6.0f},
    {-6.0f, 9.0f},    {6.0f, 6.0f},   {-3.0f, 15.0f}, {3.0f, 15.5f},
};

const glm::vec2 kWeaponPlaces[] = {{-14.0f, -8.0f}, {14.0f, -8.0f}, {0.0f, -2.0f}};
const glm::vec2 kPowerUpPlaces[] = {{-15.5f, 9.5f}, {15.5f, 9.5f}};
constexpr glm::vec2 kWeaponHolder{4.5f, -13.5f};

std::shared_ptr<Material> Lit(glm::vec4 color, const std::string& name) {
    return Material::Create(ShaderKind::Lit, color, name);
}

engine::GameObject& Child(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                          glm::vec3 localPosition) {
    engine::GameObject& go = scene.CreateGameObject(name, &parent.transform());
    go.transform().SetLocalPosition(localPosition);
    return go;
}

engine::MeshRenderer& Draw(engine::GameObject& go, glm::vec4 color, bool castShadows = true) {
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterial(Lit(color, go.name));
    r.castShadows = castShadows;
    return r;
}

// A solid block standing on the floor: drawn, a solid collider on the obstacle layer (blocks the
// AI's sight rays and projectiles) and an obstacle box for the bake (the mesh flows around it).
engine::GameObject& Solid(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                          glm::vec2 at, glm::vec3 size, glm::vec4 color, bool round = false) {
    engine::GameObject& go = Child(scene, parent, name, {at.x, size.y * 0.5f, at.y});
    go.SetLayer(kArenaObstacleLayer);
    engine::MeshRenderer& r = Draw(go, color);
    r.AddPart(round ? Mesh::Cylinder() : Mesh::RoundedBox(0.08f), glm::vec3(0.0f), size);
    // A pale cap line gives the blocks a readable top edge at phone size.
    r.AddPart(round ? Mesh::Cylinder() : Mesh::Box(), {0.0f, size.y * 0.5f, 0.0f},
              {size.x * 0.92f, 0.06f, size.z * 0.92f}, glm::quat(1, 0, 0, 0), 1);
    r.SetSharedMaterials({Lit(color, name), Lit(palette::kArenaLine, name + " cap")});
    go.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), size);
    go.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), size, engine::NavArea::Obstacle);
    return go;
}

engine::GameObject& Marker(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                           glm::vec2 at, float y = 0.0f) {
    return Child(scene, parent, name, {at.x, y, at.y});
}

// The gate: two wings on hinges at the posts of the near fence's opening. The animator's bool "gate"
// swings them inward (into the arena) over 1.2 s; false closes them at once.
engine::GameObject& BuildGate(engine::Scene& scene, engine::GameObject& arena, float nearZ) {
    engine::GameObject& gate = Child(scene, arena, "Gate", {0.0f, 0.0f, nearZ});
    const float wing = kGateWidth * 0.5f;
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? -1.0f : 1.0f;  // left hinge at -x, right at +x
        engine::GameObject& post =
            Child(scene, gate, side == 0 ? "PostL" : "PostR", {sign * (wing + 0.35f), 0.0f, 0.0f});
        engine::MeshRenderer& pr = Draw(post, palette::kArenaFence);
        pr.AddPart(Mesh::RoundedBox(0.1f), {0.0f, 1.25f, 0.0f}, {0.7f, 2.5f, 0.9f});
        pr.AddPart(Mesh::Sphere(), {0.0f, 2.7f, 0.0f}, glm::vec3(0.55f), glm::quat(1, 0, 0, 0), 1);
        pr.SetSharedMaterials(
            {Lit(palette::kArenaFence, "GatePost"), Lit(palette::kArenaFenceTop, "GatePostTop")});
        post.SetLayer(kArenaObstacleLayer);
        post.AddComponent<engine::BoxCollider>(glm::vec3(0.0f, 1.25f, 0.0f), glm::vec3(0.7f, 2.5f, 0.9f));
        post.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f, 1.25f, 0.0f), glm::vec3(0.7f, 2.5f, 0.9f),
                                                 engine::NavArea::Obstacle);

        engine::GameObject& hinge =
            Child(scene, gate, side == 0 ? "WingL" : "WingR", {sign * wing, 0.0f, 0.0f});
        engine::MeshRenderer& wr = Draw(hinge, palette::kArenaGate);
        // The wing reaches from its hinge toward the middle of the opening.
        const float dir = -sign;
        wr.AddPart(Mesh::RoundedBox(0.1f), {dir * wing * 0.5f, 1.0f, 0.0f}, {wing - 0.1f, 1.7f, 0.25f});
        wr.AddPart(Mesh::Box(), {dir * wing * 0.5f, 1.0f, -0.14f}, {wing * 0.7f, 0.25f, 0.05f},
                   glm::quat(1, 0, 0, 0), 1);
        wr.SetSharedMaterials({Lit(palette::kArenaGate, "GateWing"), Lit(palette::kArenaLine, "GateStripe")});
    }

    auto& animator = gate.AddComponent<engine::Animator>();
    animator.AddBool("gate", false);
    engine::AnimationClip closed;
    closed.length = 0.1f;
    closed.targets = {"WingL", "WingR"};
    closed.sample = [](float, std::span<engine::Transform* const> t) {
        for (engine::Transform* w : t)
            if (w) w->SetLocalRotation(glm::quat(1, 0, 0, 0));
    };
    engine::AnimationClip open;
    open.length = 1.2f;
    open.targets = {"WingL", "WingR"};
    open.sample = [](float time, std::span<engine::Transform* const> t) {
        const float x = std::clamp(time / 1.2f, 0.0f, 1.0f);
        const float eased = 1.0f - (1.0f - x) * (1.0f - x) * (1.0f - x);  // out-cubic: a heavy swing
        const float angle = glm::radians(100.0f) * eased;
        // A positive turn about +y takes +x toward -z; the left wing reaches along +x, so it turns
        // negative to swing into the arena (+z), the right wing positive.
        if (t.size() > 0 && t[0]) t[0]->SetLocalRotation(glm::angleAxis(-angle, glm::vec3(0, 1, 0)));
        if (t.size() > 1 && t[1]) t[1]->SetLocalRotation(glm::angleAxis(angle, glm::vec3(0, 1, 0)));
    };
    animator.AddState("Closed", std::move(closed));
    animator.AddState("Open", std::move(open));
    animator.AddTransition({"Closed", "Open", {{"gate", true}}});
    animator.AddTransition({"Open", "Closed", {{"gate", false}}});
    return gate;
}

void BuildFence(engine::Scene& scene, engine::GameObject& arena, float half) {
    const float edge = half + kFenceThickness * 0.5f;
    const float length = 2.0f * half + 2.0f * kFenceThickness;
    const glm::vec3 alongX{length, kFenceHeight, kFenceThickness};
    const glm::vec3 alongZ{kFenceThickness, kFenceHeight, length};
    Solid(scene, arena, "Fence Far", {0.0f, edge}, alongX, palette::kArenaFence);
    Solid(scene, arena, "Fence West", {-edge, 0.0f}, alongZ, palette::kArenaFence);
    Solid(scene, arena, "Fence East", {edge, 0.0f}, alongZ, palette::kArenaFence);
    // The near fence leaves the gate's opening in the middle.
    const float gap = kGateWidth * 0.5f + 0.7f;
    const float piece = (length * 0.5f) - gap;
    const float centre = gap + piece * 0.5f;
    Solid(scene, arena, "Fence Near L", {-centre, -edge}, {piece, kFenceHeight, kFenceThickness},
          palette::kArenaFence);
    Solid(scene, arena, "Fence Near R", {centre, -edge}, {piece, kFenceHeight, kFenceThickness},
          palette::kArenaFence);
    // Yellow caps along the fence top and posts every few metres.
    engine::GameObject& trim = Child(scene, arena, "Fence Trim", glm::vec3(0.0f));
    engine::MeshRenderer& r = Draw(trim, palette::kArenaFenceTop);
    const float top = kFenceHeight + 0.12f;
    for (float p = -half; p <= half + 0.01f; p += 4.0f) {
        r.AddPart(Mesh::Sphere(), {p, top, edge}, glm::vec3(0.5f));
        r.AddPart(Mesh::Sphere(), {-edge, top, p}, glm::vec3(0.5f));
        r.AddPart(Mesh::Sphere(), {edge, top, p}, glm::vec3(0.5f));
        if (std::fabs(p) > gap) r.AddPart(Mesh::Sphere(), {p, top, -edge}, glm::vec3(0.5f));
    }
}

// The island the arena stands on, the sea around it and a bridge from the build area to the gate.
void BuildSurroundings(engine::Scene& scene, engine::GameObject& arena, float half,
                       const ArenaLayout& layout) {
    engine::GameObject& land = Child(scene, arena, "Island", glm::vec3(0.0f));
    engine::MeshRenderer& r = Draw(land, palette::kArenaRim, false);
    // The sea has a hole inside the rim's solid (y -0.9 to -0.2 round the sea's -0.62; its corners
    // are rounded by 0.05 of the side), and the grass slab's top (y -0.17) opens inside the floor
    // slab (y -0.5 to 0): pixels there were rasterised only to fail the depth test.
    const float rimSide = 2.0f * half + 10.0f, grassSide = 2.0f * half + 7.0f;
    const float floorSide = 2.0f * half + 2.0f * kFenceThickness;
    constexpr float kSeaSide = 160.0f, kInside = 0.05f;
    r.AddPart(lowpoly::Frame(glm::vec2((0.9f * rimSide) / kSeaSide)), {0.0f, -0.62f, 0.0f},
              {kSeaSide, 1.0f, kSeaSide}, glm::quat(1, 0, 0, 0), 2);
    r.AddPart(Mesh::RoundedBox(0.05f), {0.0f, -0.55f, 0.0f}, {rimSide, 0.7f, rimSide});
    r.AddPart(lowpoly::BoxOpenTop(glm::vec2((floorSide - 2.0f * kInside) / grassSide)), {0.0f, -0.22f, 0.0f},
              {grassSide, 0.1f, grassSide}, glm::quat(1, 0, 0, 0), 1);
    // Bridge planks from the island's near shore toward the build area (world z 25 and beyond).
    const float nearShore = -(half + 5.0f);
    const float reach = std::max(4.0f, (layout.origin.z + nearShore) - 22.0f);
    r.AddPart(Mesh::Box(), {0.0f, -0.3f, nearShore - reach * 0.5f}, {4.0f, 0.3f, reach},
              glm::quat(1, 0, 0, 0), 3);
    for (float z = nearShore - 1.0f; z > nearShore - reach; z -= 1.2f)
        r.AddPart(Mesh::Box(), {0.0f, -0.12f, z}, {4.4f, 0.1f, 0.5f}, glm::quat(1, 0, 0, 0), 3);
    r.SetSharedMaterials({Lit(palette::kArenaRim, "IslandRim"), Lit(palette::kArenaGrass, "IslandGrass"),
                          Lit(palette::kArenaSea, "ArenaSea"), Lit(palette::kArenaBridge, "Bridge")});
}

void BuildGround(engine::Scene& scene, engine::GameObject& arena, ArenaRefs& refs, float half) {
    const float size = 2.0f * half + 2.0f * kFenceThickness;
    engine::GameObject& ground = Child(scene, arena, "Ground", {0.0f, -0.25f, 0.0f});
    ground.tag = "Ground";
    ground.SetLayer(kArenaGroundLayer);
    engine::MeshRenderer& r = Draw(ground, palette::kArenaFloor, false);
    r.AddPart(Mesh::Box(), glm::vec3(0.0f), {size, 0.5f, size});
    // Court lines: a centre ring and a half-way line, flat on the floor.
    r.AddPart(Mesh::Cylinder(), {0.0f, 0.255f, 0.0f}, {9.0f, 0.01f, 9.0f}, glm::quat(1, 0, 0, 0), 1);
    r.AddPart(Mesh::Cylinder(), {0.0f, 0.26f, 0.0f}, {8.4f, 0.01f, 8.4f}, glm::quat(1, 0, 0, 0), 0);
    r.AddPart(Mesh::Box(), {0.0f, 0.255f, 0.0f}, {2.0f * half, 0.01f, 0.3f}, glm::quat(1, 0, 0, 0), 1);
    r.AddPart(Mesh::Box(), {0.0f, 0.255f, -half + 0.6f}, {2.0f * half - 1.2f, 0.01f, 0.3f},
              glm::quat(1, 0, 0, 0), 1);
    r.SetSharedMaterials({Lit(palette::kArenaFloor, "ArenaFloor"), Lit(palette::kArenaLine, "ArenaLine")});
    ground.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(size, 0.5f, size));
    ground.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), glm::vec3(size, 0.5f, size),
                                               engine::NavArea::Walkable);
    refs.ground = &ground;
}

engine::GameObject& BuildStand(engine::Scene& scene, const ArenaLayout& layout) {
    engine::GameObject& stand = scene.CreateGameObject("RobotStand");
    stand.transform().SetLocalPosition(layout.standPosition);
    engine::MeshRenderer& r = Draw(stand, palette::kStandBase);
    // A wide, low plinth around the hologram's projector pad (whose top is 0.25 above the ground),
    // with a glowing rim, so the revealed robot stands on a stage.
    r.AddPart(Mesh::Cylinder(), {0.0f, 0.09f, 0.0f}, {5.2f, 0.18f, 5.2f});
    r.AddPart(Mesh::Cylinder(), {0.0f, 0.185f, 0.0f}, {4.9f, 0.03f, 4.9f}, glm::quat(1, 0, 0, 0), 1);
    r.AddPart(Mesh::Cylinder(), {0.0f, 0.19f, 0.0f}, {4.5f, 0.03f, 4.5f}, glm::quat(1, 0, 0, 0), 0);
    r.SetSharedMaterials({Lit(palette::kStandBase, "StandBase"), Lit(palette::kStandRing, "StandRing")});
    stand.SetActive(false);
    return stand;
}

// A pick-up template placed at a marker, when the template is known.
void PlaceTemplate(engine::Scene& scene, const std::string& name, engine::GameObject& at, const char* what) {
    if (name.empty()) return;
    engine::Templates& templates = scene.engine().templates();
    if (!templates.Has(name)) {
        engine::Log::Warning("Arena: " + std::string(what) + " template \"" + name +
                             "\" is not registered; " + at.name + " stays empty");
        return;
    }
    templates.Instantiate(name, at.transform().position(), glm::quat(1, 0, 0, 0), &at.transform());
}

// The arena director and the patrol registry, with the weapon and health pick-ups on their places.
void BuildDirector(engine::Scene& scene, engine::GameObject& arena, ArenaRefs& refs, const ArenaCast& cast) {
    engine::GameObject& director = Child(scene, arena, "LevelManager", glm::vec3(0.0f));
    LevelManager& manager = director.AddComponent<LevelManager>();
    manager.hpUpgradeEveryLevel = cast.hpUpgradeEveryLevel;
    for (const std::string& e : cast.enemies) {
        if (scene.engine().templates().Has(e))
            manager.robots.push_back(e);
        else
            engine::Log::Warning("Arena: enemy template \"" + e + "\" is not registered; it does not fight");
    }
    if (!cast.opponentNames.empty()) FakePlayer::SetDefaultNames(cast.opponentNames);
    for (engine::GameObject* p : refs.spawnPoints) manager.spawnPoints.emplace_back(p);
    for (engine::GameObject* p : refs.platforms) manager.platforms.emplace_back(p);
    refs.levelManager = &manager;

    engine::GameObject& patrolGo = Child(scene, arena, "ArenaPatrolling", glm::vec3(0.0f));
    ArenaPatrolling& patrol = patrolGo.AddComponent<ArenaPatrolling>();
    for (engine::GameObject* p : refs.patrolPoints) patrol.patrolPoints.emplace_back(p);
    patrol.pu_shield = cast.shieldPowerUp;
    patrol.pu_damage = cast.damagePowerUp;
    patrol.pu_firerate = cast.fireratePowerUp;
    patrol.spawnShield = cast.spawnShield;
    patrol.spawnDamage = cast.spawnDamage;
    patrol.spawnFirerate = cast.spawnFirerate;
    refs.patrolling = &patrol;

    for (std::size_t i = 0; i < refs.weaponPlaces.size() && i < cast.weaponPickUps.size(); ++i)
        PlaceTemplate(scene, cast.weaponPickUps[i], *refs.weaponPlaces[i], "weapon pick-up");
    for (engine::GameObject* place : refs.powerUpPlaces)
        PlaceTemplate(scene, cast.healPowerUp, *place, "health power-up");
    if (refs.weaponHolder) PlaceTemplate(scene, cast.gateWeapon, *refs.weaponHolder, "gate weapon");
}

}  // namespace

void ReadArenaCast(const nlohmann::json& json, std::string_view file, ArenaCast& cast, Diagnostics& out) {
    if (!json.is_object()) {
        out.Error(file, "", "expected an object with the arena's fields");
        return;
    }
    auto text = [&](const char* key, std::string& field) {
        const auto it = json.find(key);
        if (it == json.end()) return;
        if (!it->is_string() || it->get_ref<const std::string&>().empty() ||
            it->get_ref<const std::string&>().size() > limits::kMaxNameLength)
            out.Error(
                file, PointerJoin("", key),
                "expected a template name (1.." + std::to_string(limits::kMaxNameLength) + " characters)");
        else
            field = it->get<std::string>();
    };
    auto count = [&](const char* key, int& field) {
        const auto it = json.find(key);
        if (it == json.end()) return;
        if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000)
            out.Error(file, PointerJoin("", key), "expected a whole number 0..1000");
        else
            field = it->get<int>();
    };
    // A list of names, each 1..`longest` bytes, at most kMaxArenaNames of them.
    auto names = [&](const char* key, std::vector<std::string>& field, std::size_t longest) {
        const auto it = json.find(key);
        if (it == json.end()) return;
        if (!it->is_array() || it->size() > limits::kMaxArenaNames) {
            out.Error(file, PointerJoin("", key),
                      "expected an array of at most " + std::to_string(limits::kMaxArenaNames) + " names");
            return;
        }
        std::vector<std::string> read;
        for (std::size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& v = (*it)[i];
            if (!v.is_string() || v.get_ref<const std::string&>().empty() ||
                v.get_ref<const std::string&>().size() > longest)
                out.Error(file, PointerJoin(PointerJoin("", key), i),
                          "expected a string of 1.." + std::to_string(longest) + " characters, got " +
                              fieldtable::Shown(v));
            else
                read.push_back(v.get<std::string>());
        }
        field = std::move(read);
    };
    names("enemies", cast.enemies, limits::kMaxNameLength);
    count("hpUpgradeEveryLevel", cast.hpUpgradeEveryLevel);
    text("shieldPowerUp", cast.shieldPowerUp);
    text("damagePowerUp", cast.damagePowerUp);
    text("fireratePowerUp", cast.fireratePowerUp);
    count("spawnShield", cast.spawnShield);
    count("spawnDamage", cast.spawnDamage);
    count("spawnFirerate", cast.spawnFirerate);
    text("healPowerUp", cast.healPowerUp);
    names("weaponPickUps", cast.weaponPickUps, limits::kMaxNameLength);
    text("gateWeapon", cast.gateWeapon);
    names("opponentNames", cast.opponentNames, limits::kMaxOpponentName);
    if (json.contains("opponentNames") && cast.opponentNames.empty())
        out.Error(file, "/opponentNames", "expected at least one name");
    static constexpr const char* kKnown[] = {"enemies",       "hpUpgradeEveryLevel", "shieldPowerUp",
                                             "damagePowerUp", "fireratePowerUp",     "spawnShield",
                                             "spawnDamage",   "spawnFirerate",       "healPowerUp",
                                             "weaponPickUps", "gateWeapon",          "opponentNames"};
    for (const auto& [key, value] : json.items()) {
        bool known = false;
        for (const char* k : kKnown) known |= key == k;
        if (!known) out.Error(file, PointerJoin("", key), "unknown field");
    }
}

ArenaCast LoadArenaCast(const engine::Resources& resources) {
    ArenaCast cast;
    std::string error;
    const std::optional<nlohmann::json> json = resources.LoadJson("Arena", &error);
    if (!json) {
        engine::Log::Warning("Arena: " + error + " (arena data: using the built-in cast)");
        return cast;
    }
    Diagnostics d;
    ReadArenaCast(*json, "Arena.json", cast, d);
    for (const Diagnostic& item : d.items) engine::Log::Warning("Arena: " + item.ToString());
    return cast;
}

ArenaRefs BuildArena(engine::Scene& scene) {
    ArenaLayout layout;
    layout.cast = LoadArenaCast(scene.engine().resources());
    return BuildArena(scene, layout);
}

ArenaRefs BuildArena(engine::Scene& scene, const ArenaLayout& layout) {
    ArenaRefs refs;
    const float half = std::max(layout.halfSize, 8.0f);
    // The floor plan tables are drawn for the default size; other sizes scale them.
    const float k = half / 18.0f;
    engine::GameObject& arena = scene.CreateGameObject("Arena");
    arena.transform().SetLocalPosition(layout.origin);
    refs.root = &arena;

    BuildSurroundings(scene, arena, half, layout);
    BuildGround(scene, arena, refs, half);
    BuildFence(scene, arena, half);
    refs.gate = &BuildGate(scene, arena, -(half + kFenceThickness * 0.5f));
    for (const Block& b : kBlocks) Solid(scene, arena, b.name, b.at * k, b.size, b.color, b.round);

    refs.arenaStart = &Marker(scene, arena, "ArenaStart", kStart * k);
    {
        engine::GameObject& pad = Child(scene, *refs.arenaStart, "StartPad", glm::vec3(0.0f));
        engine::MeshRenderer& r = Draw(pad, palette::kArenaPad, false);
        r.AddPart(Mesh::Cylinder(), {0.0f, 0.02f, 0.0f}, {2.6f, 0.04f, 2.6f});
    }

    engine::GameObject& spawns = Child(scene, arena, "SpawnPoints", glm::vec3(0.0f));
    int n = 0;
    for (glm::vec2 at : kSpawnPoints) {
        const std::string id = std::to_string(++n);
        refs.spawnPoints.push_back(&Marker(scene, spawns, "SpawnPoint " + id, at * k));
        // The platform marks the place for the seconds before the enemy arrives.
        engine::GameObject& platform = Marker(scene, spawns, "Platform " + id, at * k);
        engine::MeshRenderer& r = Draw(platform, palette::kArenaPlatform, false);
        r.AddPart(Mesh::Cylinder(), {0.0f, 0.04f, 0.0f}, {3.0f, 0.08f, 3.0f});
        r.AddPart(Mesh::Cylinder(), {0.0f, 0.09f, 0.0f}, {2.3f, 0.04f, 2.3f}, glm::quat(1, 0, 0, 0), 1);
        r.SetSharedMaterials(
            {Lit(palette::kArenaPlatform, "Platform"), Lit(palette::kArenaPlatformGlow, "PlatformGlow")});
        platform.SetActive(false);
        refs.platforms.push_back(&platform);
    }

    engine::GameObject& patrol = Child(scene, arena, "PatrolPoints", glm::vec3(0.0f));
    n = 0;
    for (glm::vec2 at : kPatrolPoints)
        refs.patrolPoints.push_back(&Marker(scene, patrol, "PatrolPoint " + std::to_string(++n), at * k));

    engine::GameObject& pickups = Child(scene, arena, "PickUps", glm::vec3(0.0f));
    n = 0;
    for (glm::vec2 at : kWeaponPlaces)
        refs.weaponPlaces.push_back(
            &Marker(scene, pickups, "WeaponPlace " + std::to_string(++n), at * k, 1.0f));
    n = 0;
    for (glm::vec2 at : kPowerUpPlaces)
        refs.powerUpPlaces.push_back(
            &Marker(scene, pickups, "PowerUpPlace " + std::to_string(++n), at * k, 1.0f));
    refs.weaponHolder = &Marker(scene, arena, "WeaponHolder", kWeaponHolder * k, 1.0f);
    BuildDirector(scene, arena, refs, layout.cast);

    auto& surface = arena.AddComponent<engine::NavMeshSurface>();
    surface.collectObjects = engine::NavMeshSurface::CollectObjects::Children;
    surface.settings.agentRadius = 0.6f;
    surface.settings.agentHeight = 2.0f;
    surface.settings.agentClimb = 0.3f;
    surface.settings.cellSize = 0.25f;
    refs.surface = &surface;

    refs.robotStand = &BuildStand(scene, layout);
    return refs;
}

void LinkArena(const ArenaRefs& arena, GameManager& director) {
    director.robotStand = arena.robotStand;
    director.hologramSpawnPoint2 = arena.arenaStart;
    director.gate = arena.gate;
    director.weaponHolder = arena.weaponHolder;
    if (arena.robotStand)
        if (engine::GameObject* spawn = director.hologramSpawnPoint.get()) {
            arena.robotStand->transform().SetParent(&spawn->transform(), false);
            arena.robotStand->transform().SetLocalPosition(glm::vec3(0.0f));
        }
}

ArenaUiRefs BuildArenaUi(engine::Scene& scene) {
    ArenaUiRefs refs;
    UiBuilder ui(scene);
    // Under the game's panels (sorting order 0), so the win and lose cards cover the board.
    engine::GameObject& canvas = ui.Canvas("ArenaUI", -1);
    refs.canvas = &canvas;

    // Low-health overlay: red soft edges on all four sides of the screen.
    engine::GameObject& overlay = ui.Fill(canvas, "LowHp");
    const glm::vec4 red{0.95f, 0.12f, 0.12f, 0.75f};
    struct Edge {
        const char* name;
        glm::vec2 anchor, size, at;
        float turn;  // degrees about the screen normal; the gradient is opaque at its rectangle's bottom
    };
    const Edge edges[] = {
        {"Bottom", {0.5f, 0.0f}, {1600.0f, 230.0f}, {0.0f, 0.0f}, 0.0f},
        {"Top", {0.5f, 1.0f}, {1600.0f, 230.0f}, {0.0f, 0.0f}, 180.0f},
        {"Left", {0.0f, 0.5f}, {2400.0f, 170.0f}, {85.0f, 0.0f}, -90.0f},
        {"Right", {1.0f, 0.5f}, {2400.0f, 170.0f}, {-85.0f, 0.0f}, 90.0f},
    };
    for (const Edge& e : edges) {
        engine::GameObject& go = ui.Rect(overlay, e.name, e.anchor, e.size, e.at);
        if (e.turn != 0.0f) {
            auto* rt = go.GetComponent<engine::RectTransform>();
            rt->SetPivot({0.5f, 0.5f});
            // Point anchors at the edge with a centred pivot: the strip straddles the edge until
            // turned, so its centre is moved half its thickness inward.
            if (e.anchor.y == 1.0f) rt->SetAnchoredPosition({0.0f, -e.size.y * 0.5f});
            go.transform().SetLocalRotation(glm::angleAxis(glm::radians(e.turn), glm::vec3(0, 0, 1)));
        }
        ui.AddImage(go, red, "gradient");
    }
    overlay.SetActive(false);
    refs.overlay = &overlay;
    LowHpListener& listener = canvas.AddComponent<LowHpListener>();
    listener.hpCanvas = &overlay;
    refs.lowHp = &listener;

    // The ranking board: narrow rows down the top-left corner of the safe area, level with the coin
    // counter and left of the level caption, above where the camera keeps the robots and their bars.
    // ("#6 Mateo" is the longest row: names have at most five letters.)
    engine::GameObject& safe = ui.Fill(canvas, "SafeArea");
    safe.AddComponent<PanelSafeArea>();
    constexpr float kRowStep = 44.0f;
    engine::GameObject& board =
        ui.Rect(safe, "RankingBoard", {0.0f, 1.0f}, {170.0f, kRowStep * kRankingRows}, {16.0f, -40.0f});
    RankingList& list = board.AddComponent<RankingList>();
    for (int i = 0; i < kRankingRows; ++i) {
        engine::GameObject& row = ui.Rect(board, "Rank " + std::to_string(i + 1), {0.0f, 1.0f},
                                          {170.0f, 40.0f}, {0.0f, -kRowStep * static_cast<float>(i)});
        // The row is a dark pill; its first child is the text the board writes.
        ui.AddImage(row, palette::kShade, "panel_small");
        ui.Label(row, "Text", "", 26, palette::kWhite, {0.0f, 0.5f}, {154.0f, 40.0f}, {12.0f, 0.0f},
                 engine::TextAnchor::MiddleLeft, TextType::t2);
        row.SetActive(false);
        list.ranks.emplace_back(&row);
        refs.rows.push_back(&row);
    }
    refs.board = &list;
    return refs;
}

void ValidateArena(engine::Scene& scene, std::string_view file, Diagnostics& out) {
    LevelManager* manager = scene.FindObjectOfType<LevelManager>(true);
    ArenaPatrolling* patrol = scene.FindObjectOfType<ArenaPatrolling>(true);
    RankingList* board = scene.FindObjectOfType<RankingList>(true);
    engine::Templates& templates = scene.engine().templates();
    if (!manager) {
        out.Error(file, "/LevelManager", "no arena director (LevelManager) in the scene");
        return;
    }
    const std::size_t templateCount = manager->robots.size();
    if (templateCount == 0)
        out.Error(file, "/LevelManager/robots", "no enemy robot templates: the arena can never be won");
    for (std::size_t i = 0; i < templateCount; ++i)
        if (!templates.Has(manager->robots[i]))
            out.Error(file, PointerJoin("/LevelManager/robots", i),
                      "unknown template \"" + manager->robots[i] + "\"");
    // A level fights at most as many enemies as there are templates, each on its own spawn point
    // and platform.
    if (manager->spawnPoints.size() < templateCount)
        out.Error(file, "/LevelManager/spawnPoints",
                  std::to_string(manager->spawnPoints.size()) + " spawn points for up to " +
                      std::to_string(templateCount) + " enemies (one per enemy template)");
    if (manager->platforms.size() < templateCount)
        out.Error(file, "/LevelManager/platforms",
                  std::to_string(manager->platforms.size()) + " platforms for up to " +
                      std::to_string(templateCount) + " enemies");
    if (!board)
        out.Error(file, "/RankingList", "no ranking board (RankingList) in the scene");
    else if (board->ranks.size() < templateCount + 1)
        out.Error(file, "/RankingList/ranks",
                  std::to_string(board->ranks.size()) + " ranking rows for up to " +
                      std::to_string(templateCount) + " enemies and the player (" +
                      std::to_string(templateCount + 1) + " needed)");
    if (!patrol) {
        out.Error(file, "/ArenaPatrolling", "no patrol registry (ArenaPatrolling) in the scene");
    } else {
        int used = 0;
        for (int p = 0; p < static_cast<int>(patrol->patrolPoints.size()); ++p)
            if (std::find(patrol->usedTransforms.begin(), patrol->usedTransforms.end(), p) !=
                patrol->usedTransforms.end())
                ++used;
        const int free = static_cast<int>(patrol->patrolPoints.size()) - used;
        const int wanted = std::max(0, patrol->spawnShield) + std::max(0, patrol->spawnDamage) +
                           std::max(0, patrol->spawnFirerate);
        if (free < wanted)
            out.Error(file, "/ArenaPatrolling/patrolPoints",
                      std::to_string(free) + " free patrol points for " + std::to_string(wanted) +
                          " power-ups (each needs a point of its own)");
        const struct {
            const std::string& name;
            int count;
            const char* pointer;
        } powerUps[] = {{patrol->pu_shield, patrol->spawnShield, "/ArenaPatrolling/pu_shield"},
                        {patrol->pu_damage, patrol->spawnDamage, "/ArenaPatrolling/pu_damage"},
                        {patrol->pu_firerate, patrol->spawnFirerate, "/ArenaPatrolling/pu_firerate"}};
        for (const auto& pu : powerUps)
            if (pu.count > 0 && !templates.Has(pu.name))
                out.Error(file, pu.pointer, "unknown power-up template \"" + pu.name + "\"");
    }

    // The mesh must lead from the start point to every spawn point.
    engine::GameObject* start = scene.Find("ArenaStart", true);
    engine::NavMeshSurface* surface = scene.FindObjectOfType<engine::NavMeshSurface>(true);
    if (!start || !surface) {
        out.Error(file, "/ArenaStart", start ? "no navigation surface in the arena" : "no arena start point");
        return;
    }
    engine::NavWorld& world = scene.System<engine::NavWorld>();
    if (!world.hasMesh() && !surface->BuildNavMesh()) {
        out.Error(file, "/NavMeshSurface",
                  "the arena's navigation mesh does not bake: " + surface->lastBake().error);
        return;
    }
    const glm::vec3 from = start->transform().position();
    for (std::size_t i = 0; i < manager->spawnPoints.size(); ++i) {
        engine::GameObject* point = manager->spawnPoints[i].get();
        if (!point) continue;
        if (!world.HasPath(from, point->transform().position()))
            out.Error(
                file, PointerJoin("/LevelManager/spawnPoints", i),
                "\"" + point->name + "\" cannot be reached over the navigation mesh from the arena start");
    }
}

namespace {

template <class Asset>
void CheckTuning(const engine::Resources& resources, const char* path, Diagnostics& out) {
    const std::string file = std::string(path) + ".json";
    std::string error;
    const std::optional<nlohmann::json> json = resources.LoadJson(path, &error);
    if (!json) {
        out.Error(file, "", error.empty() ? "missing" : error);
        return;
    }
    std::vector<std::string> errors;
    Asset::FromJson(*json, file, errors);
    for (const std::string& e : errors) {
        // The reader's messages already start with "<file>: ".
        const std::string prefix = file + ": ";
        out.Error(file, "", e.rfind(prefix, 0) == 0 ? e.substr(prefix.size()) : e);
    }
}

}  // namespace

void ValidateArenaCast(engine::Engine& engine, const ArenaCast& cast, Diagnostics& out) {
    CheckTuning<SO_Weapon>(engine.resources(), "SO_Weapon", out);
    CheckTuning<SO_PowerUP>(engine.resources(), "SO_PowerUP", out);
    const engine::Templates& templates = engine.templates();
    auto need = [&](const std::string& name, const std::string& pointer, const char* what) {
        if (!name.empty() && !templates.Has(name))
            out.Error("Arena", pointer, std::string("unknown ") + what + " template \"" + name + "\"");
    };
    // The arena drops unknown enemies from its list when it is built, so they are named here.
    for (std::size_t i = 0; i < cast.enemies.size(); ++i)
        need(cast.enemies[i], PointerJoin("/cast/enemies", i), "enemy");
    for (std::size_t i = 0; i < cast.weaponPickUps.size(); ++i)
        need(cast.weaponPickUps[i], PointerJoin("/cast/weaponPickUps", i), "weapon pick-up");
    need(cast.gateWeapon, "/cast/gateWeapon", "weapon pick-up");
    need(cast.healPowerUp, "/cast/healPowerUp", "power-up");
}

void ValidateShippedArena(engine::Engine& engine, Diagnostics& out) {
    ArenaLayout layout;
    std::string error;
    if (const std::optional<nlohmann::json> json = engine.resources().LoadJson("Arena", &error))
        ReadArenaCast(*json, "Arena.json", layout.cast, out);
    else
        out.Error("Arena.json", "", error.empty() ? "missing" : error);
    ValidateArenaCast(engine, layout.cast, out);
    // A scene of its own that never runs: nothing wakes, only the content is looked at.
    engine::Scene scene(engine, -1, "ArenaCheck");
    scene.BeginBuild();
    BuildArena(scene, layout);
    BuildArenaUi(scene);
    ValidateArena(scene, "Arena", out);
}

void PlaceRobotStand(const ArenaRefs& arena, const glm::vec3& position) {
    if (arena.robotStand) arena.robotStand->transform().SetPosition(position);
}

}  // namespace game::content
