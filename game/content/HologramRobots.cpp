#include "game/content/HologramRobots.h"

#include <algorithm>
#include <array>

#include "engine/motion/TweenSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/GlitchControl.h"
#include "game/buildphase/HologramParts.h"
#include "game/content/models/Palette.h"
#include "game/content/models/RobotModels.h"

namespace game::content {

namespace {

using engine::GameObject;
using engine::Mesh;
using engine::Ref;

// Serves both as the key the burst is registered under and as the spawnParticles value of each
// hologram, so the two cannot drift apart.
constexpr const char* kBurst = "Hologram/Burst";

// Half a turn about y: robot space faces +z, the templates show the robot's face to the camera (−z).
glm::quat FacingCamera() {
    // A point (x, y, z) lands at (−x, y, −z), so a piece on the robot's +x side appears at −x in
    // the template. Design data stays in robot space, and only the group objects carry this turn.
    return engine::Transform::Euler({0.0f, 180.0f, 0.0f});
}

// The reveal's flourish on the arena robot: the first time the director shows it, it pops with a
// punch of its scale and a burst of sparks at its chest.
struct RevealFlourish : engine::Component {
    // The default counts only for a component added elsewhere; BuildHologram overwrites it with
    // 0.55 of the design's height.
    float chestHeight = 1.8f;  // world units above the robot's feet
    bool played = false;
    void OnEnable() override {
        // OnEnable can run again whenever the robot is hidden and shown, and this keeps a later
        // showing quiet. The flag is set before the tween system and HologramParts are looked up,
        // so a first showing without either of them still uses up the flourish.
        if (played) return;
        played = true;
        if (auto* tweens = engine().FindSystem<engine::TweenSystem>())
            tweens->DOPunchScale(transform(), glm::vec3(0.18f), 0.6f, 8, 0.8f);
        if (HologramParts* holo = HologramParts::Instance)
            holo->PlayBurst(transform().position() + glm::vec3(0.0f, chestHeight, 0.0f));
    }
};

// One material serves the beams of all designs. It is made at the first call and kept until the
// program ends, so a change to it shows on each beam.
const std::shared_ptr<engine::Material>& BeamMaterial() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto m =
            engine::Material::Create(engine::ShaderKind::Hologram, palette::kHologramBeam, "HologramBeam");
        m->SetFloat("_GlowIntensity", 0.7f);
        return m;
    }();
    return material;
}

GameObject& Piece(engine::Scene& scene, const std::string& name, engine::Transform& parent, glm::vec3 at,
                  const RobotDesign& design, const RobotPiece& piece, bool hologram) {
    GameObject& go = scene.CreateGameObject(name, &parent);
    go.transform().SetLocalPosition(at);
    auto& r = go.AddComponent<engine::MeshRenderer>();
    SetPieceMaterials(r, design, hologram);
    AddPieceShapes(r, piece, hologram);
    if (hologram) {
        r.castShadows = false;  // light, not matter
        go.AddComponent<GlitchControl>();
    }
    return go;
}

GameObject& Marker(engine::Scene& scene, const std::string& name, engine::Transform& parent, glm::vec3 at) {
    GameObject& go = scene.CreateGameObject(name, &parent);
    go.transform().SetLocalPosition(at);
    return go;
}

GameObject& BuildHologram(engine::Scene& scene, const RobotDesign& design) {
    GameObject& root = scene.CreateGameObject("Hologram " + design.name);
    auto& holo = root.AddComponent<HologramParts>();

    // Projector pad: a dark disc with a glowing rim the hologram rises from.
    {
        GameObject& pad = scene.CreateGameObject("Pad", &root.transform());
        auto& r = pad.AddComponent<engine::MeshRenderer>();
        r.SetSharedMaterials(
            {engine::Material::Create(engine::ShaderKind::Lit, palette::kHologramPad, "Pad"),
             engine::Material::Create(engine::ShaderKind::Unlit, palette::kHologramPadRing, "PadRing")});
        r.AddPart(Mesh::Cylinder(), {0.0f, kPadTop * 0.5f, 0.0f}, {3.3f, kPadTop, 3.3f});
        r.AddPart(Mesh::Cylinder(), {0.0f, kPadTop + 0.01f, 0.0f}, {2.9f, 0.03f, 2.9f}, glm::quat(1, 0, 0, 0),
                  1);
        r.AddPart(Mesh::Cylinder(), {0.0f, kPadTop + 0.02f, 0.0f}, {2.5f, 0.03f, 2.5f});
    }

    auto group = [&](const char* name) -> GameObject& {
        GameObject& g = scene.CreateGameObject(name, &root.transform());
        g.transform().SetLocalPosition({0.0f, kPadTop, 0.0f});
        g.transform().SetLocalRotation(FacingCamera());
        return g;
    };
    GameObject& holoGroup = group("Holo");
    GameObject& solidGroup = group("Solid");
    GameObject& robot = group("playerRobot");
    robot.tag = "Robot";

    // The arena robot's limbs, direct children at their pivots.
    std::array<GameObject*, kRobotLimbCount> limbs{};
    for (int l = 0; l < kRobotLimbCount; ++l)
        limbs[static_cast<std::size_t>(l)] =
            &Marker(scene, RobotLimbName(static_cast<RobotLimb>(l)), robot.transform(),
                    design.pivots[static_cast<std::size_t>(l)]);
    auto limb = [&](RobotLimb l) -> GameObject& { return *limbs[static_cast<std::size_t>(l)]; };

    auto& lists = robot.AddComponent<RobotPieceLists>();
    std::array<int, kRobotLimbCount> perLimb{};
    for (const RobotPiece& piece : design.pieces) {
        const auto l = static_cast<std::size_t>(piece.limb);
        const std::string name = std::string(RobotLimbName(piece.limb)) + "." + std::to_string(perLimb[l]++);
        const glm::vec3 inRobot = design.pivots[l] + piece.Centre();
        GameObject& h = Piece(scene, "Holo " + name, holoGroup.transform(), inRobot, design, piece, true);
        GameObject& s = Piece(scene, "Solid " + name, solidGroup.transform(), inRobot, design, piece, false);
        GameObject& r =
            Piece(scene, name, limb(piece.limb).transform(), piece.Centre(), design, piece, false);
        s.SetActive(false);
        r.SetActive(false);
        holo.holoParts.emplace_back(h);
        holo.nonholoParts.emplace_back(s);
        holo.robotParts.emplace_back(r);
        lists.allParts.emplace_back(r);
        switch (piece.limb) {
            case RobotLimb::LegL:
                lists.leftLeg.emplace_back(r);
                break;
            case RobotLimb::LegR:
                lists.rightLeg.emplace_back(r);
                break;
            case RobotLimb::Body:
                lists.body.emplace_back(r);
                break;
            case RobotLimb::ArmL:
                lists.leftArm.emplace_back(r);
                break;
            case RobotLimb::ArmR:
                lists.rightArm.emplace_back(r);
                break;
            case RobotLimb::Head:
                lists.head.emplace_back(r);
                break;
        }
    }
    // Arms break from the hand inwards (the reverse of the order they light up); the body from the
    // front plate inwards.
    std::reverse(lists.leftArm.begin(), lists.leftArm.end());
    std::reverse(lists.rightArm.begin(), lists.rightArm.end());
    std::reverse(lists.body.begin(), lists.body.end());

    // The projector's beam: a faint column of light around the hologram, gone with it at the reveal.
    {
        GameObject& beam = scene.CreateGameObject("Beam", &holoGroup.transform());
        beam.transform().SetLocalPosition({0.0f, design.height * 0.45f, 0.0f});
        auto& r = beam.AddComponent<engine::MeshRenderer>();
        r.SetSharedMaterial(BeamMaterial());
        // An upturned cone: narrow on the pad, widening as the light rises.
        r.AddPart(Mesh::Cone(), glm::vec3(0.0f), {2.8f, design.height * 0.9f, 2.8f},
                  engine::Transform::Euler({180.0f, 0.0f, 0.0f}));
        r.castShadows = false;
    }

    Marker(scene, "AimPoint", robot.transform(), design.aimPoint);
    lists.gunHolder = &Marker(scene, "WeaponMount", limb(RobotLimb::ArmR).transform(), design.weaponMount);
    lists.leftDestroy = &Marker(scene, "LeftDestroy", limb(RobotLimb::ArmL).transform(), design.leftHand);
    lists.rightDestroy = &Marker(scene, "RightDestroy", limb(RobotLimb::ArmR).transform(), design.rightHand);
    lists.midDestroy = &Marker(scene, "MidDestroy", limb(RobotLimb::Body).transform(), design.chest);

    GameObject& spawn =
        Marker(scene, "SpawnPos", root.transform(), {0.0f, kPadTop + design.height * 0.55f, 0.0f});

    holo.holoRobot = &holoGroup;
    holo.nonholo = &solidGroup;
    holo.playerRobot = &robot;
    holo.spawnPos = &spawn.transform();
    holo.spawnParticles = kBurst;

    robot.AddComponent<RevealFlourish>().chestHeight = design.height * 0.55f;
    if (decoratePlayerRobot) decoratePlayerRobot(robot, lists);
    // Hidden until the reveal; the director shows it once the build phase is over.
    robot.SetActive(false);
    return root;
}

// The delivery burst: cyan sparks with a few gold ones, thrown up and out.
GameObject& BuildBurst(engine::Scene& scene) {
    GameObject& root = scene.CreateGameObject("Hologram Burst");
    // Configures one spark system, so the cyan and gold ones differ only in colour, count and
    // speed. Neither starts by itself; the burst must be played explicitly.
    auto setup = [](engine::ParticleSystem& ps, glm::vec4 color, int count, float speed) {
        ps.playOnAwake = false;
        ps.looping = false;
        ps.duration = 0.6f;
        // Leaves four particles of room above the single burst: 30 for the cyan sparks and 14 for
        // the gold.
        ps.maxParticles = count + 4;
        ps.bursts = {engine::ParticleBurst{0.0f, count}};
        ps.startLifetime = {0.45f, 0.85f};
        // Each spark starts at between half and full speed, so 5.5 gives a spread from 2.75 to
        // 5.5.
        ps.startSpeed = {speed * 0.5f, speed};
        ps.startSize = {0.16f, 0.34f};
        ps.startColor = color;
        ps.gravityModifier = 0.35f;
        ps.drag = 1.5f;
        ps.endSizeFactor = 0.2f;
        ps.shape = engine::ParticleShape::Sphere;
        ps.shapeRadius = 0.35f;
    };
    setup(root.AddComponent<engine::ParticleSystem>(), {0.55f, 0.97f, 1.0f, 1.0f}, 26, 5.5f);
    GameObject& gold = scene.CreateGameObject("Gold", &root.transform());
    setup(gold.AddComponent<engine::ParticleSystem>(), {1.0f, 0.86f, 0.3f, 1.0f}, 10, 4.0f);
    return root;
}

}  // namespace

// Built once, in the order of RobotDesigns(). RegisterHologramTemplates pairs names with designs
// by index, so nothing may be sorted or left out here.
const std::vector<std::string>& HologramTemplateNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const RobotDesign& d : RobotDesigns()) out.push_back("Hologram/" + d.name);
        return out;
    }();
    return names;
}

engine::GameObject& BuildHologramSpawn(engine::Scene& scene, GameManager& director) {
    GameObject& point = scene.CreateGameObject("HologramSpawnPoint");
    // The scene creates the point and the director only refers to it. The line after replaces
    // whatever hologram names the director held before.
    director.hologramSpawnPoint = &point;
    director.holograms = HologramTemplateNames();
    return point;
}

void RegisterHologramTemplates(engine::Engine& engine) {
    const auto& designs = RobotDesigns();
    for (std::size_t i = 0; i < designs.size(); ++i) {
        // The lambda keeps this pointer after the function returns, so the vector behind
        // RobotDesigns() must outlive the templates and must not be resized.
        const RobotDesign* design = &designs[i];
        engine.templates().Register(
            HologramTemplateNames()[i],
            [design](engine::Scene& scene) -> GameObject& { return BuildHologram(scene, *design); });
    }
    engine.templates().Register(kBurst,
                                [](engine::Scene& scene) -> GameObject& { return BuildBurst(scene); });
}

}  // namespace game::content
