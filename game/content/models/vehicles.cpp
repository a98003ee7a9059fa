// The player's vehicle models, composed of the engine's procedural meshes in the palette's colours.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/ParticleSystem.h"
#include "game/content/models/Palette.h"
#include "game/content/models/VehicleModels.h"

namespace game::content {

namespace {

using engine::Material;
using engine::Mesh;
using engine::ShaderKind;
namespace pal = palette;

// The "_Emission" value is written only when it is above zero, so plain parts keep whatever the
// material starts with. Nothing is cached here: parts that should share one material must be
// handed the same pointer, as the four car wheels are with tyre and hub.
std::shared_ptr<Material> Lit(const glm::vec4& color, const char* name, float emission = 0.0f) {
    auto m = Material::Create(ShaderKind::Lit, color, name);
    if (emission > 0.0f) m->SetFloat("_Emission", emission);
    return m;
}

std::shared_ptr<Material> Glow(const glm::vec4& color, const char* name) {
    return Material::Create(ShaderKind::Unlit, color, name);
}

// An object under `parent` at `at` with a renderer of the given materials (parts added by the caller).
engine::MeshRenderer& Piece(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                            glm::vec3 at, std::vector<std::shared_ptr<Material>> materials) {
    engine::GameObject& go = scene.CreateGameObject(name, parent);
    go.transform().SetLocalPosition(at);
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterials(std::move(materials));
    return r;
}

glm::quat AboutX(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0));
}
glm::quat AboutZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

// Rotation that stands a y-aligned primitive along `direction`.
glm::quat AlongY(glm::vec3 direction) {
    const glm::vec3 from(0.0f, 1.0f, 0.0f);
    // The direction must not be zero, because normalizing a zero vector divides by zero. Beam
    // passes b - a, so its two ends must differ.
    const glm::vec3 d = glm::normalize(direction);
    const float c = glm::dot(from, d);
    // Near straight up or straight down the cross product below shrinks towards zero and cannot be
    // normalized, so both cases return early. The 0.9999 limit treats a tilt under about 0.8
    // degrees as upright.
    if (c > 0.9999f) return glm::quat(1, 0, 0, 0);
    if (c < -0.9999f) return AboutX(180.0f);
    // The cross product gives an axis square to both vectors, and the angle between them is
    // acos(c). For direction (1, 0, 0), c is 0 and the axis is (0, 0, -1), so a quarter turn about
    // it takes +y to +x.
    const glm::vec3 axis = glm::normalize(glm::cross(from, d));
    return glm::angleAxis(std::acos(c), axis);
}

// A beam (box) from a to b, `thickness` across.
void Beam(engine::MeshRenderer& r, glm::vec3 a, glm::vec3 b, float thickness, int material) {
    const glm::vec3 d = b - a;
    // The length goes into the y size because AlongY turns the y axis onto the beam, and the
    // midpoint is used because the box is centred. From (0, -0.28, 0) to (0.1, -0.08, 0) this
    // gives centre (0.05, -0.18, 0) and length about 0.22.
    r.AddPart(Mesh::RoundedBox(0.2f), (a + b) * 0.5f, {thickness, glm::length(d), thickness}, AlongY(d),
              material);
}

// A wheel turning about its local x axis: tyre and hub, axle along x.
engine::GameObject& Wheel(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                          glm::vec3 at, float diameter, float width, const std::shared_ptr<Material>& tyre,
                          const std::shared_ptr<Material>& hub) {
    auto& r = Piece(scene, parent, name, at, {tyre, hub});
    // This turn lays the cylinders' y axis along x. It is given to the parts and not to the
    // object, so the object's own x axis stays the axle and can be spun directly.
    const glm::quat axle = AboutZ(90.0f);
    r.AddPart(Mesh::Cylinder(), glm::vec3(0.0f), {diameter, width, diameter}, axle, 0);
    // The sign of x tells which side faces outwards; a wheel at exactly x = 0 counts as the right
    // side.
    const float side = at.x < 0.0f ? -1.0f : 1.0f;
    // The hub is 0.04 wider than the tyre and shifted outwards by half of that, so its inner end
    // stays flush and the whole excess shows outside. With width 0.3 on the right side it runs
    // from -0.15 to 0.19.
    r.AddPart(Mesh::Cylinder(), {side * 0.02f, 0.0f, 0.0f}, {diameter * 0.5f, width + 0.04f, diameter * 0.5f},
              axle, 1);
    // A spoke, so the turning reads.
    r.AddPart(Mesh::Box(), {side * (width * 0.5f + 0.025f), 0.0f, 0.0f}, {0.02f, diameter * 0.42f, 0.08f},
              glm::quat(1, 0, 0, 0), 0);
    return r.gameObject();
}

// The horseshoe's meshes into `r` (open end up, origin at the bottom of the U).
void HorseshoeParts(engine::MeshRenderer& r, int redMaterial, int tipMaterial) {
    // The bend of the U: a half ring of short segments, then two legs with silver poles.
    const float bend = 0.58f, thick = 0.42f, depth = 0.5f;
    // Seven segments step from 180 to 360 degrees round a centre at y = 0.79. Segment 0 lies at
    // (-0.58, 0.79), segment 3 at (0, 0.21) and segment 6 at (0.58, 0.79). Half the 0.42 thickness
    // below 0.21 is 0, which puts the origin at the bottom of the U.
    for (int i = 0; i <= 6; ++i) {
        const float a = glm::radians(180.0f + 30.0f * static_cast<float>(i));
        const glm::vec3 at(std::cos(a) * bend, 0.79f + std::sin(a) * bend, 0.0f);
        // Turning by the same 30 degree steps keeps each segment in line with the ring, starting
        // upright where the left leg joins.
        r.AddPart(Mesh::RoundedBox(0.3f), at, {thick, thick, depth}, AboutZ(30.0f * static_cast<float>(i)),
                  redMaterial);
    }
    for (float side : {-1.0f, 1.0f}) {
        // The leg is centred at 1.07 and 0.56 tall, so it starts at 0.79, where the bend ends, and
        // stops at 1.35.
        r.AddPart(Mesh::RoundedBox(0.3f), {side * bend, 1.07f, 0.0f}, {thick, 0.56f, depth},
                  glm::quat(1, 0, 0, 0), redMaterial);
        // The pole continues from 1.35 to 1.65. It is 0.02 larger in width and depth, so its faces
        // don't coincide with those of the leg.
        r.AddPart(Mesh::RoundedBox(0.15f), {side * bend, 1.5f, 0.0f}, {thick + 0.02f, 0.3f, depth + 0.02f},
                  glm::quat(1, 0, 0, 0), tipMaterial);
    }
}

// A small local random source, so the flicker never draws from the game's seeded sequence.
std::uint32_t NextRandom(std::uint32_t& state) {
    // Unsigned arithmetic wraps at 32 bits, which is the modulus this step relies on. The odd
    // increment and a multiplier of the form 4k + 1 make the state visit all 2^32 values before
    // repeating, so no starting value gets stuck.
    state = state * 1664525u + 1013904223u;
    return state;
}
float Random01(std::uint32_t& state) {
    // Dropping the low 8 bits discards the least random ones and leaves 24, which a float holds
    // exactly. Dividing by 2^24 gives a value from 0 up to but not including 1; a state of
    // 0x80000000 gives 0.5.
    return static_cast<float>(NextRandom(state) >> 8) * (1.0f / 16777216.0f);
}

}  // namespace

// The root carries no renderer: the body and the four wheels are separate children, so a wheel can
// turn without moving the rest.
engine::GameObject& BuildCarModel(engine::Scene& scene, engine::Transform* parent) {
    engine::GameObject& car = scene.CreateGameObject("Car", parent);
    auto body = Lit(pal::kCarBody, "CarBody");
    auto roof = Lit(pal::kCarRoof, "CarRoof");
    auto glass = Lit(pal::kCarGlass, "CarGlass");
    auto lamp = Lit(pal::kCarLamp, "CarLamp", 0.6f);
    auto trim = Lit(pal::kCarTrim, "CarTrim");
    auto tail = Lit(pal::kMagnetRed, "CarTail", 0.4f);
    auto tyre = Lit(pal::kCarTyre, "CarTyre");
    auto hub = Lit(pal::kCarHub, "CarHub");

    // Material indices for the parts below: 0 body, 1 roof, 2 glass, 3 lamp, 4 trim, 5 tail.
    auto& r = Piece(scene, &car.transform(), "Body", glm::vec3(0.0f), {body, roof, glass, lamp, trim, tail});
    const glm::quat none(1, 0, 0, 0);
    // A round, short body with a big cabin: reads as a toy car from high above.
    r.AddPart(Mesh::RoundedBox(0.32f), {0.0f, 0.58f, 0.0f}, {1.5f, 0.56f, 2.25f}, none, 0);
    // The cabin: a glass band all round under a white roof slab.
    r.AddPart(Mesh::RoundedBox(0.25f), {0.0f, 0.97f, -0.2f}, {1.2f, 0.48f, 1.16f}, none, 2);
    // The slab runs from 1.14 to 1.26 while the glass ends at 1.21, so the two overlap and leave
    // no gap.
    r.AddPart(Mesh::RoundedBox(0.25f), {0.0f, 1.2f, -0.2f}, {1.06f, 0.12f, 1.0f}, none, 1);
    for (float side : {-1.0f, 1.0f}) {
        // The lamps sit at +z and the red tail lights at -z, which makes +z the front of the car.
        r.AddPart(Mesh::Sphere(), {side * 0.47f, 0.68f, 1.08f}, {0.34f, 0.3f, 0.16f}, none, 3);
        r.AddPart(Mesh::Box(), {side * 0.5f, 0.7f, -1.12f}, {0.3f, 0.14f, 0.05f}, none, 5);
    }
    r.AddPart(Mesh::RoundedBox(0.4f), {0.0f, 0.37f, 1.15f}, {1.58f, 0.2f, 0.22f}, none, 4);
    r.AddPart(Mesh::RoundedBox(0.4f), {0.0f, 0.37f, -1.15f}, {1.58f, 0.2f, 0.22f}, none, 4);
    // The mast the magnet head sits on.
    r.AddPart(Mesh::Cylinder(), {0.0f, kCarRoofTop + 0.16f, -0.2f}, {0.16f, 0.34f, 0.16f}, none, 4);
    // The mast and its foot are placed from kCarRoofTop and both start slightly below it, by 0.01
    // and 0.02, so no gap opens under them. Their z of -0.2 matches the centre of the cabin and
    // has to move with it.
    r.AddPart(Mesh::Cylinder(), {0.0f, kCarRoofTop + 0.02f, -0.2f}, {0.5f, 0.08f, 0.5f}, none, 4);

    // The axle height y is half the diameter d, so the tyres touch y = 0. Change the two together.
    const float d = 0.66f, w = 0.3f, x = 0.74f, z = 0.72f, y = 0.33f;
    Wheel(scene, &car.transform(), "WheelFL", {-x, y, z}, d, w, tyre, hub);
    Wheel(scene, &car.transform(), "WheelFR", {x, y, z}, d, w, tyre, hub);
    Wheel(scene, &car.transform(), "WheelBL", {-x, y, -z}, d, w, tyre, hub);
    Wheel(scene, &car.transform(), "WheelBR", {x, y, -z}, d, w, tyre, hub);
    return car;
}

// The model is built at the parent's origin with the bottom of the U there, so the caller places
// it by that point.
engine::GameObject& BuildMagnetHead(engine::Scene& scene, engine::Transform* parent,
                                    const std::string& name) {
    auto& r = Piece(scene, parent, name, glm::vec3(0.0f),
                    {Lit(pal::kMagnetRed, "MagnetRed"), Lit(pal::kMagnetTip, "MagnetTip", 0.15f)});
    HorseshoeParts(r, 0, 1);
    auto& outline = r.gameObject().AddComponent<engine::OutlineHighlight>();
    outline.outlineColor = pal::kLightning;
    outline.outlineWidth = 0.05f;
    return r.gameObject();
}

engine::GameObject& BuildCraneTruck(engine::Scene& scene, engine::Transform* parent, glm::vec3 groundOffset,
                                    engine::GameObject*& armTip) {
    engine::GameObject& crane = scene.CreateGameObject("Crane", parent);
    crane.transform().SetLocalPosition(groundOffset);
    auto yellow = Lit(pal::kCraneYellow, "CraneYellow");
    auto dark = Lit(pal::kCraneArm, "CraneArm");
    auto glass = Lit(pal::kCarGlass, "CraneGlass");
    auto lamp = Lit(pal::kCarLamp, "CraneLamp", 0.6f);
    auto red = Lit(pal::kMagnetRed, "CraneMagnet");
    auto tip = Lit(pal::kMagnetTip, "CraneMagnetTip", 0.15f);
    auto tyre = Lit(pal::kCarTyre, "CraneTyre");
    auto hub = Lit(pal::kCarHub, "CraneHub");
    const glm::quat none(1, 0, 0, 0);

    auto& r = Piece(scene, &crane.transform(), "Body", glm::vec3(0.0f), {yellow, dark, glass, lamp});
    r.AddPart(Mesh::RoundedBox(0.2f), {0.0f, 0.68f, -0.1f}, {1.9f, 0.42f, 3.7f}, none, 1);
    r.AddPart(Mesh::RoundedBox(0.3f), {0.0f, 1.42f, 1.15f}, {1.85f, 1.15f, 1.25f}, none, 0);
    r.AddPart(Mesh::Box(), {0.0f, 1.62f, 1.79f}, {1.5f, 0.46f, 0.05f}, AboutX(-8.0f), 2);
    for (float side : {-1.0f, 1.0f}) {
        r.AddPart(Mesh::Box(), {side * 0.93f, 1.62f, 1.15f}, {0.05f, 0.42f, 0.8f}, none, 2);
        r.AddPart(Mesh::Sphere(), {side * 0.62f, 1.0f, 1.77f}, {0.34f, 0.28f, 0.14f}, none, 3);
    }
    r.AddPart(Mesh::Cylinder(), {0.0f, 2.06f, 1.15f}, {0.28f, 0.12f, 0.28f}, none, 3);  // beacon
    r.AddPart(Mesh::RoundedBox(0.25f), {0.0f, 1.05f, -0.75f}, {1.9f, 0.36f, 2.2f}, none, 0);
    // Yellow and dark stripes on the bed's sides.
    for (int i = 0; i < 4; ++i)
        r.AddPart(Mesh::Box(), {0.0f, 1.05f, -1.6f + i * 0.55f}, {1.94f, 0.2f, 0.22f}, none, 1);
    // Turret, boom, piston and pulley: the boom climbs up and back to the tip.
    const glm::vec3 base(0.0f, 1.45f, -0.3f);
    const glm::vec3 tipAt(-0.29f, 4.5f, -1.95f);
    r.AddPart(Mesh::Cylinder(), base, {1.1f, 0.4f, 1.1f}, none, 1);
    Beam(r, base + glm::vec3(0.0f, 0.1f, 0.0f), tipAt, 0.36f, 1);
    Beam(r, {0.0f, 1.45f, 0.45f}, glm::mix(base, tipAt, 0.55f) + glm::vec3(0.0f, 0.0f, 0.2f), 0.18f, 0);
    r.AddPart(Mesh::Cylinder(), tipAt, {0.42f, 0.44f, 0.42f}, AboutZ(90.0f), 1);

    const float d = 0.84f, w = 0.36f, x = 0.98f, y = 0.42f;
    const float zs[] = {1.15f, -0.45f, -1.35f};
    int n = 0;
    for (float z : zs)
        for (float side : {-1.0f, 1.0f})
            Wheel(scene, &crane.transform(), "CWheel" + std::to_string(n++), {side * x, y, z}, d, w, tyre,
                  hub);

    engine::GameObject& tipGo = scene.CreateGameObject("ArmTip", &crane.transform());
    tipGo.transform().SetLocalPosition(tipAt);
    armTip = &tipGo;
    // The hanging magnet: a horseshoe opening down, on a short cable under the tip.
    auto& cable = Piece(scene, &tipGo.transform(), "Cable", glm::vec3(0.0f), {dark});
    cable.AddPart(Mesh::Box(), {0.0f, -0.12f, 0.0f}, {0.06f, 0.24f, 0.06f}, none, 0);
    auto& hanging = Piece(scene, &tipGo.transform(), "ArmMagnet", {0.0f, -0.22f, -0.06f}, {red, tip});
    hanging.transform().SetLocalRotation(AboutZ(180.0f));
    hanging.transform().SetLocalScale(glm::vec3(0.95f));
    HorseshoeParts(hanging, 0, 1);

    auto& outline = crane.AddComponent<engine::OutlineHighlight>();
    outline.outlineColor = pal::kLightning;
    outline.outlineWidth = 0.05f;
    return crane;
}

// LightningFlicker moves every direct child of this object, so nothing but bolts may be parented
// here. The sparks are a component on the object itself and stay in place. The bolts start stacked
// at the origin until the flicker first scatters them.
engine::GameObject& BuildLightning(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                                   float radius, int bolts) {
    engine::GameObject& go = scene.CreateGameObject(name, parent);
    auto& flicker = go.AddComponent<LightningFlicker>();
    flicker.radius = radius;
    auto glow = Glow(pal::kLightning, "Lightning");
    auto core = Glow(glm::vec4(1.0f), "LightningCore");
    for (int i = 0; i < bolts; ++i) {
        auto& r = Piece(scene, &go.transform(), "Bolt" + std::to_string(i), glm::vec3(0.0f), {glow, core});
        r.castShadows = false;
        // A zigzag of three thin segments, about 0.7 long, along local y.
        const glm::vec3 a(0.0f, -0.28f, 0.0f), b(0.1f, -0.08f, 0.0f), c(-0.08f, 0.1f, 0.0f),
            e(0.04f, 0.28f, 0.0f);
        Beam(r, a, b, 0.045f, 0);
        Beam(r, b, c, 0.045f, 1);
        Beam(r, c, e, 0.045f, 0);
    }
    auto& sparks = go.AddComponent<engine::ParticleSystem>();
    sparks.looping = true;
    sparks.playOnAwake = true;
    sparks.duration = 1.0f;
    sparks.maxParticles = 48;
    sparks.bursts.clear();
    // With lifetimes up to 0.45 seconds about 7 sparks live at once, well below the cap of 48. The
    // bursts are cleared, so this rate is the sole source.
    sparks.rateOverTime = 16.0f;
    sparks.startLifetime = {0.25f, 0.45f};
    sparks.startSpeed = {0.4f, 1.4f};
    sparks.startSize = {0.1f, 0.22f};
    sparks.startColor = pal::kLightning;
    sparks.gravityModifier = 0.0f;
    sparks.shapeRadius = radius;
    return go;
}

engine::GameObject& BuildSparks(engine::Scene& scene, engine::Transform* parent, const std::string& name) {
    engine::GameObject& go = scene.CreateGameObject(name, parent);
    auto& p = go.AddComponent<engine::ParticleSystem>();
    p.looping = true;
    p.playOnAwake = true;
    p.maxParticles = 24;
    p.bursts.clear();
    p.rateOverTime = 7.0f;
    p.startLifetime = {0.2f, 0.35f};
    p.startSpeed = {0.6f, 1.6f};
    p.startSize = {0.08f, 0.16f};
    // Halfway between the lightning colour and white, so these sparks look paler than those of
    // BuildLightning.
    p.startColor = glm::mix(pal::kLightning, glm::vec4(1.0f), 0.5f);
    p.gravityModifier = 0.0f;
    p.shape = engine::ParticleShape::Cone;
    p.shapeAngle = 40.0f;
    p.shapeRadius = 0.25f;
    return go;
}

engine::GameObject& BuildGoalArrow(engine::Scene& scene, engine::Transform* parent) {
    // Orange with a dark rim: it reads on grass, sand and the blue drop pad alike.
    auto& r = Piece(scene, parent, "GoalArrow", glm::vec3(0.0f), {Lit(pal::kGoalArrow, "GoalArrow", 0.35f)});
    // The shaft runs from z = -1.8 to 0.2 and reaches into the head. In the head's size the last
    // value, 0.45, becomes its height once the cone is laid down.
    r.AddPart(Mesh::RoundedBox(0.3f), {0.0f, 0.0f, -0.8f}, {0.9f, 0.4f, 2.0f}, glm::quat(1, 0, 0, 0), 0);
    // A flattened cone lying along +z makes the head.
    r.AddPart(Mesh::Cone(), {0.0f, 0.0f, 0.9f}, {2.2f, 1.5f, 0.45f}, AboutX(90.0f), 0);
    r.castShadows = false;
    auto& outline = r.gameObject().AddComponent<engine::OutlineHighlight>();
    outline.outlineColor = {0.13f, 0.16f, 0.27f, 1.0f};
    outline.outlineWidth = 0.08f;
    return r.gameObject();
}

engine::GameObject& BuildPartArrow(engine::Scene& scene, engine::Transform* parent, float height) {
    engine::GameObject& holder = scene.CreateGameObject("TutorialArrow", parent);
    holder.transform().SetLocalPosition({0.0f, height, 0.0f});
    holder.transform().SetLocalScale(glm::vec3(1.6f));  // about 1 across: it reads from the play camera
    auto& r = Piece(scene, &holder.transform(), "Arrow", glm::vec3(0.0f),
                    {Lit(pal::kGoalArrow, "PartArrow", 0.35f)});
    r.AddPart(Mesh::Cone(), {0.0f, 0.0f, 0.0f}, {0.6f, 0.55f, 0.6f}, AboutX(180.0f), 0);
    r.AddPart(Mesh::Cylinder(), {0.0f, 0.45f, 0.0f}, {0.24f, 0.45f, 0.24f}, glm::quat(1, 0, 0, 0), 0);
    r.castShadows = false;
    auto& outline = r.gameObject().AddComponent<engine::OutlineHighlight>();
    outline.outlineColor = {0.13f, 0.16f, 0.27f, 1.0f};
    outline.outlineWidth = 0.05f;
    r.gameObject().AddComponent<Bob>();
    holder.SetActive(false);
    return holder;
}

void Bob::Start() {
    rest_ = transform().localPosition();
}

void Bob::Update() {
    t_ += engine().time().deltaTime();
    const float p = period > 0.0f ? period : 1.0f;
    if (t_ > p) t_ -= p * std::floor(t_ / p);
    transform().SetLocalPosition(rest_ + glm::vec3(0.0f, amplitude * std::sin(t_ / p * 6.2831853f), 0.0f));
}

void LightningFlicker::Update() {
    wait_ -= engine().time().deltaTime();
    if (wait_ > 0.0f) return;
    wait_ = interval;
    // One stream for every flicker, apart from the game's seeded source; successive draws keep them apart.
    static std::uint32_t state = 0x2545F491u;
    const float twoPi = 6.2831853f;
    for (engine::Transform* bolt : transform().children()) {
        const float angle = Random01(state) * twoPi;
        const float r = radius * (0.75f + 0.4f * Random01(state));
        bolt->SetLocalPosition({std::cos(angle) * r, std::sin(angle) * r, (Random01(state) - 0.5f) * 0.3f});
        // Stand each bolt roughly along the ring's tangent, with some jitter, and vary its length.
        bolt->SetLocalRotation(AboutZ(glm::degrees(angle) + 90.0f * (Random01(state) - 0.5f)));
        bolt->SetLocalScale(glm::vec3(1.0f, 0.7f + 0.7f * Random01(state), 1.0f));
    }
}

}  // namespace game::content
