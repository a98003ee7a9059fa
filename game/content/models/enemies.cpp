// The enemy robots of the arena: four humanoids (minigun, flamethrower, laser gun, fists) and a dog,
// as piece data in the hologram robots' format, built into templates with the combat rig.
// Robot space: feet at y = 0, facing +z, its own left at −x; limbs hang from their pivots along −y.
#include <algorithm>
#include <array>

#include "engine/render/MeshRenderer.h"
#include "game/arena/Bullet.h"
#include "game/content/HologramRobots.h"
#include "game/content/models/CombatModels.h"
#include "game/content/models/CombatParts.h"
#include "game/content/models/Palette.h"
#include "game/content/models/RobotModels.h"

namespace game::content {

namespace {

using engine::GameObject;
using engine::Mesh;
using L = RobotLimb;
namespace p = palette;

// Each design function below fills one of these, and BuildEnemy reads both halves: the look gives
// pivots, pieces and marker points, while the setup goes on to DecorateCombatant. Setup fields
// that a design does not set keep the defaults of CombatantSetup.
struct EnemyDesign {
    RobotDesign look;
    CombatantSetup setup;
};

// Humanoid pivots: hips at `hip`, shoulders at `shoulder` (x is the half width), neck at `neck`.
std::array<glm::vec3, kRobotLimbCount> Pivots(float hipX, float hip, float shoulderX, float shoulder,
                                              float neck) {
    // BuildEnemy reads this array by limb number, so the entries must stay in RobotLimb order. The
    // body shares the hip height, so body pieces measure their y from the hips: the Gunner's torso
    // at 0.78 sits 1.05 + 0.78 = 1.83 above the ground.
    return {glm::vec3(-hipX, hip, 0.0f),          glm::vec3(hipX, hip, 0.0f),
            glm::vec3(0.0f, hip, 0.0f),           glm::vec3(-shoulderX, shoulder, 0.0f),
            glm::vec3(shoulderX, shoulder, 0.0f), glm::vec3(0.0f, neck, 0.0f)};
}

// Common legs: a boot and a shin with a knee ball.
void Legs(std::vector<RobotPiece>& v, float length) {
    // `length` must equal the hip height given to Pivots, or the soles leave the ground. With 1.05
    // the boot's centre is at −0.93 and its half height is 0.12, so the sole is at −1.05 from the
    // hip, which is y = 0 in robot space.
    Pair(v, L::LegL, L::LegR,
         {S(Mesh::RoundedBox(0.3f), {0.0f, -length + 0.12f, 0.1f}, {0.5f, 0.24f, 0.74f}, 2)});
    // The shin's height is a share of the leg, so it still dips into the boot at other lengths:
    // for 1.05 it ends near −0.85, while the boot's top is at −0.81.
    Pair(v, L::LegL, L::LegR,
         {S(Mesh::RoundedBox(), {0.0f, -length * 0.5f, 0.0f}, {0.42f, length * 0.62f, 0.46f}, 1),
          S(Mesh::Sphere(), {0.0f, -length * 0.5f, 0.12f}, glm::vec3(0.3f), 2)});
}

// Gunner: a boxy red soldier with a one-eyed visor and a minigun.
EnemyDesign Gunner() {
    EnemyDesign e;
    RobotDesign& d = e.look;
    d.name = "Gunner";
    d.pivots = Pivots(0.4f, 1.05f, 1.05f, 2.3f, 2.6f);
    d.tones = {p::kGunnerMain, p::kEnemyMetal, p::kEnemyJoint, p::kEnemyEye};
    auto& v = d.pieces;
    Legs(v, 1.05f);
    v.push_back({L::Body, {S(Mesh::RoundedBox(), {0.0f, 0.12f, 0.0f}, {1.05f, 0.34f, 0.7f}, 2)}});
    v.push_back({L::Body, {S(Mesh::RoundedBox(0.22f), {0.0f, 0.78f, 0.0f}, {1.6f, 1.05f, 0.95f}, 0)}});
    v.push_back({L::Body,
                 {S(Mesh::RoundedBox(), {0.0f, 0.86f, 0.48f}, {0.9f, 0.5f, 0.12f}, 1),
                  S(Mesh::Box(), {0.0f, 0.86f, 0.55f}, {0.5f, 0.1f, 0.04f}, 3)}});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::RoundedBox(0.35f), {0.0f, 0.02f, 0.0f}, {0.62f, 0.5f, 0.66f}, 0)});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Capsule(), {0.0f, -0.52f, 0.0f}, {0.32f, 0.3f, 0.32f}, 1)});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::RoundedBox(0.3f), {0.0f, -0.98f, 0.0f}, {0.46f, 0.42f, 0.46f}, 2)});
    v.push_back({L::Head,
                 {S(Mesh::Cylinder(), {0.0f, 0.02f, 0.0f}, {0.34f, 0.16f, 0.34f}, 2),
                  S(Mesh::RoundedBox(0.25f), {0.0f, 0.34f, 0.0f}, {0.78f, 0.6f, 0.7f}, 0),
                  S(Mesh::RoundedBox(0.4f), {0.0f, 0.38f, 0.34f}, {0.6f, 0.18f, 0.08f}, 2),
                  S(Mesh::Sphere(), {0.0f, 0.38f, 0.38f}, {0.2f, 0.14f, 0.08f}, 3)}});
    v.push_back({L::Head,
                 {S(Mesh::Cylinder(), {0.26f, 0.78f, 0.0f}, {0.05f, 0.36f, 0.05f}, 2),
                  S(Mesh::Sphere(), {0.26f, 0.98f, 0.0f}, glm::vec3(0.12f), 3)}});
    d.aimPoint = {0.0f, 1.9f, 0.5f};
    d.weaponMount = {0.0f, -1.05f, 0.0f};
    d.leftHand = d.rightHand = {0.0f, -0.98f, 0.0f};
    d.chest = {0.0f, 0.86f, 0.5f};
    d.height = 3.5f;
    e.setup.weapon = Weapons::minigun;
    e.setup.baseHp = 220;
    e.setup.height = d.height;
    e.setup.bodySize = {1.7f, 3.3f, 1.2f};
    e.setup.breakColor = p::kGunnerMain;
    e.setup.speed = 4.5f;
    e.setup.attackRadius = 6.8f;
    e.setup.stoppingDistance = 6.0f;
    e.setup.viewRadius = 20.0f;
    return e;
}

// Flamer: a round orange tank of a robot with a fuel drum on its back and a flamethrower.
EnemyDesign Flamer() {
    EnemyDesign e;
    RobotDesign& d = e.look;
    d.name = "Flamer";
    d.pivots = Pivots(0.45f, 0.95f, 1.12f, 2.15f, 2.55f);
    d.tones = {p::kFlamerMain, p::kEnemyMetal, p::kEnemyJoint, p::kFlameCore};
    auto& v = d.pieces;
    Legs(v, 0.95f);
    v.push_back({L::Body, {S(Mesh::Cylinder(), {0.0f, 0.14f, 0.0f}, {1.1f, 0.3f, 0.9f}, 2)}});
    v.push_back({L::Body, {S(Mesh::Sphere(), {0.0f, 0.82f, 0.0f}, {1.75f, 1.4f, 1.3f}, 0)}});
    v.push_back({L::Body,
                 {S(Mesh::Cylinder(), {0.0f, 0.95f, -0.72f}, {0.6f, 1.0f, 0.6f}, 1),
                  S(Mesh::Cylinder(), {0.0f, 1.47f, -0.72f}, {0.3f, 0.08f, 0.3f}, 2)}});
    v.push_back({L::Body,
                 {S(Mesh::Sphere(), {0.0f, 0.9f, 0.62f}, {0.5f, 0.5f, 0.16f}, 3),
                  S(Mesh::Cylinder(), {0.0f, 0.9f, 0.6f}, {0.66f, 0.06f, 0.66f}, 2, {90.0f, 0.0f, 0.0f})}});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Sphere(), {0.0f, 0.0f, 0.0f}, glm::vec3(0.6f), 2)});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Capsule(), {0.0f, -0.5f, 0.0f}, {0.4f, 0.32f, 0.4f}, 0)});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Cylinder(), {0.0f, -0.95f, 0.0f}, {0.5f, 0.34f, 0.5f}, 1)});
    v.push_back({L::Head,
                 {S(Mesh::Sphere(), {0.0f, 0.3f, 0.0f}, {0.8f, 0.66f, 0.76f}, 1),
                  S(Mesh::RoundedBox(0.45f), {0.0f, 0.32f, 0.33f}, {0.56f, 0.22f, 0.12f}, 3)}});
    v.push_back({L::Head,
                 {S(Mesh::Cone(), {-0.3f, 0.66f, 0.0f}, {0.16f, 0.3f, 0.16f}, 0),
                  S(Mesh::Cone(), {0.3f, 0.66f, 0.0f}, {0.16f, 0.3f, 0.16f}, 0)}});
    d.aimPoint = {0.0f, 1.8f, 0.6f};
    d.weaponMount = {0.0f, -1.05f, 0.0f};
    d.leftHand = d.rightHand = {0.0f, -0.95f, 0.0f};
    d.chest = {0.0f, 0.9f, 0.6f};
    d.height = 3.35f;
    e.setup.weapon = Weapons::flamethrower;
    e.setup.baseHp = 300;
    e.setup.height = d.height;
    e.setup.bodySize = {1.8f, 3.1f, 1.4f};
    e.setup.breakColor = p::kFlamerMain;
    e.setup.speed = 4.0f;
    e.setup.attackRadius = 6.6f;
    e.setup.stoppingDistance = 6.0f;
    e.setup.viewRadius = 20.0f;
    return e;
}

// Sniper: a slim teal walker with long legs, a crest and a laser gun.
EnemyDesign Sniper() {
    EnemyDesign e;
    RobotDesign& d = e.look;
    d.name = "Sniper";
    d.pivots = Pivots(0.3f, 1.45f, 0.72f, 2.65f, 2.95f);
    d.tones = {p::kSniperMain, p::kLaserBody, p::kEnemyJoint, p::kLaser};
    auto& v = d.pieces;
    Pair(v, L::LegL, L::LegR, {S(Mesh::RoundedBox(0.3f), {0.0f, -1.37f, 0.12f}, {0.34f, 0.16f, 0.62f}, 2)});
    Pair(v, L::LegL, L::LegR,
         {S(Mesh::Capsule(), {0.0f, -0.95f, 0.0f}, {0.22f, 0.28f, 0.22f}, 1),
          S(Mesh::Sphere(), {0.0f, -0.64f, 0.0f}, glm::vec3(0.26f), 2)});
    Pair(v, L::LegL, L::LegR, {S(Mesh::Capsule(), {0.0f, -0.34f, 0.0f}, {0.3f, 0.28f, 0.3f}, 0)});
    v.push_back({L::Body, {S(Mesh::RoundedBox(), {0.0f, 0.06f, 0.0f}, {0.7f, 0.3f, 0.44f}, 2)}});
    v.push_back({L::Body, {S(Mesh::Cylinder(), {0.0f, 0.4f, 0.0f}, {0.42f, 0.46f, 0.36f}, 1)}});
    v.push_back({L::Body,
                 {S(Mesh::RoundedBox(0.25f), {0.0f, 0.92f, 0.0f}, {1.05f, 0.7f, 0.56f}, 0),
                  S(Mesh::Box(), {0.0f, 0.96f, 0.29f}, {0.6f, 0.08f, 0.04f}, 3)}});
    Pair(v, L::ArmL, L::ArmR,
         {S(Mesh::Sphere(), {0.0f, 0.0f, 0.0f}, glm::vec3(0.34f), 2),
          S(Mesh::Capsule(), {0.0f, -0.38f, 0.0f}, {0.2f, 0.24f, 0.2f}, 1)});
    Pair(v, L::ArmL, L::ArmR,
         {S(Mesh::Capsule(), {0.0f, -0.86f, 0.0f}, {0.2f, 0.24f, 0.2f}, 0),
          S(Mesh::Sphere(), {0.0f, -1.16f, 0.0f}, glm::vec3(0.26f), 2)});
    v.push_back({L::Head,
                 {S(Mesh::Cylinder(), {0.0f, 0.0f, 0.0f}, {0.16f, 0.2f, 0.16f}, 2),
                  S(Mesh::RoundedBox(0.3f), {0.0f, 0.28f, 0.0f}, {0.5f, 0.46f, 0.52f}, 1),
                  S(Mesh::RoundedBox(0.4f), {0.0f, 0.3f, 0.26f}, {0.42f, 0.12f, 0.05f}, 3)}});
    v.push_back({L::Head, {S(Mesh::RoundedBox(0.4f), {0.0f, 0.6f, -0.04f}, {0.08f, 0.24f, 0.5f}, 0)}});
    d.aimPoint = {0.0f, 2.4f, 0.35f};
    d.weaponMount = {0.0f, -1.2f, 0.0f};
    d.leftHand = d.rightHand = {0.0f, -1.16f, 0.0f};
    d.chest = {0.0f, 0.95f, 0.3f};
    d.height = 3.75f;
    e.setup.weapon = Weapons::lasergun;
    e.setup.baseHp = 240;
    e.setup.height = d.height;
    e.setup.bodySize = {1.3f, 3.6f, 1.0f};
    e.setup.breakColor = p::kSniperMain;
    e.setup.speed = 4.5f;
    e.setup.attackRadius = 7.5f;
    e.setup.stoppingDistance = 6.5f;
    e.setup.viewRadius = 20.0f;
    return e;
}

// Brute: a broad purple boxer with red gloves that punches.
EnemyDesign Brute() {
    EnemyDesign e;
    RobotDesign& d = e.look;
    d.name = "Brute";
    d.pivots = Pivots(0.48f, 0.95f, 1.2f, 2.25f, 2.55f);
    d.tones = {p::kBruteMain, p::kEnemyMetal, p::kEnemyJoint, p::kGlove};
    auto& v = d.pieces;
    Legs(v, 0.95f);
    v.push_back({L::Body, {S(Mesh::RoundedBox(), {0.0f, 0.14f, 0.0f}, {1.2f, 0.36f, 0.78f}, 2)}});
    v.push_back({L::Body, {S(Mesh::RoundedBox(0.3f), {0.0f, 0.8f, 0.0f}, {1.95f, 1.2f, 1.1f}, 0)}});
    v.push_back({L::Body,
                 {S(Mesh::RoundedBox(), {-0.3f, 0.95f, 0.56f}, {0.5f, 0.42f, 0.1f}, 1),
                  S(Mesh::RoundedBox(), {0.3f, 0.95f, 0.56f}, {0.5f, 0.42f, 0.1f}, 1)}});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Sphere(), {0.0f, 0.0f, 0.0f}, glm::vec3(0.72f), 0)});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Capsule(), {0.0f, -0.5f, 0.0f}, {0.36f, 0.3f, 0.36f}, 1)});
    Pair(v, L::ArmL, L::ArmR,
         {S(Mesh::RoundedBox(0.45f), {0.0f, -1.0f, 0.0f}, {0.72f, 0.66f, 0.74f}, 3),
          S(Mesh::Cylinder(), {0.0f, -0.7f, 0.0f}, {0.5f, 0.14f, 0.5f}, 1)});
    v.push_back({L::Head,
                 {S(Mesh::Cylinder(), {0.0f, 0.0f, 0.0f}, {0.4f, 0.16f, 0.4f}, 2),
                  S(Mesh::RoundedBox(0.25f), {0.0f, 0.28f, 0.05f}, {0.72f, 0.5f, 0.68f}, 1),
                  S(Mesh::Box(), {0.0f, 0.34f, 0.4f}, {0.52f, 0.1f, 0.04f}, 2)}});
    v.push_back({L::Head, {S(Mesh::RoundedBox(0.4f), {0.0f, 0.62f, 0.0f}, {0.2f, 0.16f, 0.6f}, 0)}});
    d.aimPoint = {0.0f, 1.85f, 0.6f};
    d.leftHand = d.rightHand = {0.0f, -1.0f, 0.0f};
    d.chest = {0.0f, 0.9f, 0.6f};
    d.height = 3.35f;
    e.setup.weapon = Weapons::punch;
    e.setup.baseHp = 330;
    e.setup.height = d.height;
    e.setup.bodySize = {1.9f, 3.1f, 1.3f};
    e.setup.breakColor = p::kBruteMain;
    e.setup.speed = 5.0f;
    e.setup.viewRadius = 20.0f;
    return e;
}

// Dog: a yellow robot hound; its front legs are the "arms" that break first, its head bites.
EnemyDesign Dog() {
    EnemyDesign e;
    RobotDesign& d = e.look;
    d.name = "Dog";
    d.pivots = {glm::vec3(-0.4f, 1.05f, -0.75f), glm::vec3(0.4f, 1.05f, -0.75f),
                glm::vec3(0.0f, 1.05f, 0.0f),    glm::vec3(-0.4f, 1.05f, 0.75f),
                glm::vec3(0.4f, 1.05f, 0.75f),   glm::vec3(0.0f, 1.55f, 1.05f)};
    d.tones = {p::kDogMain, p::kEnemyMetal, p::kEnemyJoint, p::kEnemyEye};
    auto& v = d.pieces;
    Pair(v, L::LegL, L::LegR,
         {S(Mesh::Capsule(), {0.0f, -0.45f, 0.0f}, {0.3f, 0.4f, 0.3f}, 1),
          S(Mesh::RoundedBox(0.35f), {0.0f, -0.95f, 0.08f}, {0.34f, 0.18f, 0.44f}, 2)});
    v.push_back({L::Body, {S(Mesh::RoundedBox(0.3f), {0.0f, 0.1f, 0.0f}, {1.1f, 0.8f, 2.1f}, 0)}});
    v.push_back({L::Body,
                 {S(Mesh::RoundedBox(0.3f), {0.0f, 0.52f, -0.1f}, {0.8f, 0.16f, 1.5f}, 1),
                  S(Mesh::Capsule(), {0.0f, 0.55f, -1.25f}, {0.14f, 0.3f, 0.14f}, 2, {-50.0f, 0.0f, 0.0f})}});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Sphere(), {0.0f, -0.12f, 0.0f}, glm::vec3(0.42f), 2)});
    Pair(v, L::ArmL, L::ArmR,
         {S(Mesh::Capsule(), {0.0f, -0.52f, 0.0f}, {0.28f, 0.3f, 0.28f}, 1),
          S(Mesh::RoundedBox(0.35f), {0.0f, -0.95f, 0.1f}, {0.34f, 0.18f, 0.44f}, 2)});
    v.push_back({L::Head,
                 {S(Mesh::RoundedBox(0.3f), {0.0f, 0.1f, 0.0f}, {0.72f, 0.6f, 0.7f}, 0),
                  S(Mesh::RoundedBox(0.3f), {0.0f, -0.02f, 0.45f}, {0.48f, 0.34f, 0.5f}, 1),
                  S(Mesh::Sphere(), {-0.2f, 0.22f, 0.36f}, {0.16f, 0.12f, 0.06f}, 3),
                  S(Mesh::Sphere(), {0.2f, 0.22f, 0.36f}, {0.16f, 0.12f, 0.06f}, 3)}});
    v.push_back({L::Head,
                 {S(Mesh::Cone(), {-0.24f, 0.52f, -0.08f}, {0.2f, 0.34f, 0.12f}, 2),
                  S(Mesh::Cone(), {0.24f, 0.52f, -0.08f}, {0.2f, 0.34f, 0.12f}, 2)}});
    d.aimPoint = {0.0f, 1.2f, 0.6f};
    d.leftHand = d.rightHand = {0.0f, -0.95f, 0.0f};
    d.chest = {0.0f, 0.2f, 0.9f};
    d.height = 2.2f;
    e.setup.weapon = Weapons::dog;
    e.setup.type = RobotTypes::dog;
    e.setup.baseHp = 240;
    e.setup.height = d.height;
    e.setup.bodySize = {1.3f, 1.8f, 2.4f};
    e.setup.breakColor = p::kDogMain;
    e.setup.speed = 5.5f;
    e.setup.viewRadius = 20.0f;
    return e;
}

const std::vector<EnemyDesign>& Designs() {
    // Built on the first call and kept for the whole run, so references into it stay valid. The
    // order is shared: names and designs are matched by index when the templates are registered.
    static const std::vector<EnemyDesign> designs{Gunner(), Flamer(), Sniper(), Brute(), Dog()};
    return designs;
}

GameObject& Marker(engine::Scene& scene, const std::string& name, engine::Transform& parent, glm::vec3 at) {
    GameObject& go = scene.CreateGameObject(name, &parent);
    go.transform().SetLocalPosition(at);
    return go;
}

GameObject& BuildEnemy(engine::Scene& scene, const EnemyDesign& e) {
    const RobotDesign& d = e.look;
    GameObject& robot = scene.CreateGameObject("Enemy " + d.name);
    std::array<GameObject*, kRobotLimbCount> limbs{};
    // All limb pivots are made before any piece, because the pieces are parented to them by limb
    // number.
    for (int l = 0; l < kRobotLimbCount; ++l)
        limbs[static_cast<std::size_t>(l)] =
            &Marker(scene, RobotLimbName(static_cast<RobotLimb>(l)), robot.transform(),
                    d.pivots[static_cast<std::size_t>(l)]);
    auto& lists = robot.AddComponent<RobotPieceLists>();
    // Every piece gets all four materials even if it uses one, so a tone number means the same
    // material on each renderer.
    const std::vector<std::shared_ptr<engine::Material>> materials{
        combat::Flat(d.tones[0]), combat::Flat(d.tones[1]), combat::Flat(d.tones[2]),
        combat::Flat(d.tones[3], true)};
    // Numbers the pieces of each limb from 0 in design order, which is not the breaking order: the
    // Gunner's shoulder is 0 and its fist 2, yet the fist comes first in the reversed list.
    std::array<int, kRobotLimbCount> perLimb{};
    for (const RobotPiece& piece : d.pieces) {
        const auto l = static_cast<std::size_t>(piece.limb);
        GameObject& go =
            Marker(scene, std::string(RobotLimbName(piece.limb)) + "." + std::to_string(perLimb[l]++),
                   limbs[l]->transform(), piece.Centre());
        auto& r = go.AddComponent<engine::MeshRenderer>();
        r.SetSharedMaterials(materials);
        AddPieceShapes(r, piece, false);
        lists.allParts.emplace_back(go);
        // There is no default case, so the pieces of a newly added limb would land in allParts
        // alone until it gets a case and a list here.
        switch (piece.limb) {
            case RobotLimb::LegL:
                lists.leftLeg.emplace_back(go);
                break;
            case RobotLimb::LegR:
                lists.rightLeg.emplace_back(go);
                break;
            case RobotLimb::Body:
                lists.body.emplace_back(go);
                break;
            case RobotLimb::ArmL:
                lists.leftArm.emplace_back(go);
                break;
            case RobotLimb::ArmR:
                lists.rightArm.emplace_back(go);
                break;
            case RobotLimb::Head:
                lists.head.emplace_back(go);
                break;
        }
    }
    // Arms break from the hand inwards, the body from the front plate inwards.
    std::reverse(lists.leftArm.begin(), lists.leftArm.end());
    std::reverse(lists.rightArm.begin(), lists.rightArm.end());
    // The Flamer's pelvis, belly, drum and disc become disc, drum, belly, pelvis. Legs, head and
    // allParts keep the design order.
    std::reverse(lists.body.begin(), lists.body.end());
    auto limb = [&](RobotLimb l) -> engine::Transform& {
        return limbs[static_cast<std::size_t>(l)]->transform();
    };
    // This marker is not stored in the lists, so its name is the only handle this function leaves
    // for it.
    Marker(scene, "AimPoint", robot.transform(), d.aimPoint);
    // Other robots keep the default gunHolder. The mount hangs from the right arm, so a gun placed
    // there follows the arm's swing.
    if (IsRanged(e.setup.weapon))
        lists.gunHolder = &Marker(scene, "WeaponMount", limb(RobotLimb::ArmR), d.weaponMount);
    lists.leftDestroy = &Marker(scene, "LeftDestroy", limb(RobotLimb::ArmL), d.leftHand);
    lists.rightDestroy = &Marker(scene, "RightDestroy", limb(RobotLimb::ArmR), d.rightHand);
    lists.midDestroy = &Marker(scene, "MidDestroy", limb(RobotLimb::Body), d.chest);
    // Comes last because it is handed the lists, which by now are filled, put in breaking order
    // and given their markers.
    DecorateCombatant(robot, lists, e.setup);
    return robot;
}

}  // namespace

const std::vector<std::string>& EnemyTemplateNames() {
    // Follows the order of Designs, so name i belongs to design i: "Enemy/Gunner" is 0. The built
    // object is called "Enemy Gunner", with a space, so the two names are not interchangeable.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const EnemyDesign& e : Designs()) out.push_back("Enemy/" + e.look.name);
        return out;
    }();
    return names;
}

void BuildCombatPools(engine::Scene& scene) {
    engine::Engine& engine = scene.engine();
    GameObject& go = scene.CreateGameObject("Combat");
    // Templates are fetched by name here and below, so they must be registered before the pools
    // are built.
    engine.templates().Instantiate("Combat/ParticlePool", &go.transform());
    BulletPool& pool = go.AddComponent<BulletPool>();
    BulletPool::Instance = &pool;  // before its Awake, so the pre-made projectiles land in it
    // Enough for every robot of the largest fight to have a few misses in the air (4 s each).
    for (Weapons w : {Weapons::minigun, Weapons::flamethrower, Weapons::lasergun})
        BulletPool::Prewarm(engine, BulletTemplateOf(w), 20);
}

void RegisterCombatTemplates(engine::Engine& engine) {
    combat::RegisterWeaponTemplates(engine);
    for (std::size_t i = 0; i < Designs().size(); ++i)
        engine.templates().Register(EnemyTemplateNames()[i], [i](engine::Scene& s) -> GameObject& {
            return BuildEnemy(s, Designs()[i]);
        });
    // The player's robot of every hologram design fights with the same rig.
    decoratePlayerRobot = [](GameObject& robot, RobotPieceLists& pieces) {
        CombatantSetup setup;
        setup.isPlayer = true;
        setup.weapon = Weapons::minigun;
        // A robot built from every needed part outlasts one enemy of any level and, fought one at a
        // time, several; one short of many parts (the health falls per missing part) often loses.
        setup.baseHp = 1000;
        const engine::Transform* head = robot.transform().Find("Head");
        setup.height = head ? head->localPosition().y + 1.0f : 3.3f;
        setup.bodySize = {1.7f, setup.height, 1.2f};
        setup.breakColor = palette::kGunAmmo;
        setup.speed = 6.0f;
        setup.attackRadius = 4.5f;
        DecorateCombatant(robot, pieces, setup);
    };
}

}  // namespace game::content
