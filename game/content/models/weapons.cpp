// Weapon content of the arena: gun models (minigun, flamethrower, laser gun), projectiles with
// trails, weapon and power-up pick-ups, particle effects and the effect pool template.
// Gun space: barrel along +z, grip at the origin; BuildGun turns it so the barrel runs down the arm.
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/arena/Bullet.h"
#include "game/arena/ParticlePool.h"
#include "game/arena/PowerUP.h"
#include "game/arena/Weapon.h"
#include "game/content/models/CombatModels.h"
#include "game/content/models/CombatParts.h"
#include "game/content/models/LowPoly.h"
#include "game/content/models/Palette.h"

namespace game::content {

namespace combat {

using engine::GameObject;
using engine::Mesh;
namespace p = palette;

// Returns one shared material per colour and lighting mode. Changing a returned material therefore
// changes every model that uses the same pair.
std::shared_ptr<engine::Material> Flat(const glm::vec4& color, bool unlit) {
    struct Key {
        float r, g, b, a;
        bool unlit;
        // The fields are compared in order, with exact float values, so colours that differ in the
        // last digit get separate materials. The unlit flag is part of the key because one colour
        // can be needed both ways, as on the power-up coin.
        bool operator<(const Key& o) const {
            return std::tie(r, g, b, a, unlit) < std::tie(o.r, o.g, o.b, o.a, o.unlit);
        }
    };
    // The map holds shared pointers for the rest of the program, so a material stays alive after
    // its last model is gone. There is no lock, so calls have to come from one thread.
    static std::map<Key, std::shared_ptr<engine::Material>> cache;
    const Key key{color.x, color.y, color.z, color.w, unlit};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto m = engine::Material::Create(unlit ? engine::ShaderKind::Unlit : engine::ShaderKind::Lit, color,
                                      "Combat");
    cache.emplace(key, m);
    return m;
}

namespace {

glm::quat Euler(float x, float y, float z) {
    return engine::Transform::Euler({x, y, z});
}

// A renderer whose parts pick from `colors` by index.
engine::MeshRenderer& Renderer(GameObject& go, std::initializer_list<std::pair<glm::vec4, bool>> colors) {
    auto& r = go.AddComponent<engine::MeshRenderer>();
    std::vector<std::shared_ptr<engine::Material>> mats;
    // Materials are pushed in list order, since AddPart picks them by position. A repeated colour
    // still takes its own slot, which keeps later indices correct.
    for (const auto& [c, unlit] : colors) mats.push_back(Flat(c, unlit));
    r.SetSharedMaterials(std::move(mats));
    return r;
}

// A cylinder lying along z.
void Tube(engine::MeshRenderer& r, glm::vec3 at, float diameter, float length, int material) {
    // The length goes into the y size because the size applies before the quarter turn about x
    // that lays the cylinder along z.
    r.AddPart(Mesh::Cylinder(), at, {diameter, length, diameter}, Euler(90.0f, 0.0f, 0.0f), material);
}

// The gun's parts in gun space (barrel along +z); returns the muzzle's distance along z.
float GunParts(engine::MeshRenderer& r, Weapons weapon) {
    // The material indices used in each case must match the list that GunRenderer gives for the
    // same weapon. Punch has no case here and would get the minigun from the default, which is why
    // BuildWeaponPickup handles it separately.
    switch (weapon) {
        case Weapons::flamethrower:
            // Materials: 0 tank red, 1 dark, 2 steel, 3 flame (unlit).
            r.AddPart(Mesh::RoundedBox(0.3f), {0.0f, 0.0f, 0.22f}, {0.3f, 0.28f, 0.6f}, glm::quat(1, 0, 0, 0),
                      1);
            Tube(r, {0.0f, 0.24f, 0.18f}, 0.26f, 0.62f, 0);  // fuel tank on top
            // This sphere and the next have the tank's 0.26 diameter and sit on its two ends, at
            // 0.18 plus and minus 0.31, which gives the tank rounded caps.
            r.AddPart(Mesh::Sphere(), {0.0f, 0.24f, 0.49f}, glm::vec3(0.26f), glm::quat(1, 0, 0, 0), 0);
            r.AddPart(Mesh::Sphere(), {0.0f, 0.24f, -0.13f}, glm::vec3(0.26f), glm::quat(1, 0, 0, 0), 0);
            Tube(r, {0.0f, 0.0f, 0.66f}, 0.12f, 0.36f, 2);
            // The negative quarter turn points the cone's tip back at the gun, so the wide end
            // faces forward as a nozzle.
            r.AddPart(Mesh::Cone(), {0.0f, 0.0f, 0.9f}, {0.26f, 0.2f, 0.26f}, Euler(-90.0f, 0.0f, 0.0f), 2);
            r.AddPart(Mesh::Sphere(), {0.0f, -0.07f, 1.0f}, glm::vec3(0.1f), glm::quat(1, 0, 0, 0),
                      3);  // pilot flame
            // Just past the nozzle's mouth at 1.0, so a flash placed here starts outside it.
            return 1.02f;
        case Weapons::lasergun:
            // Materials: 0 white body, 1 dark, 2 steel, 3 laser glow (unlit).
            r.AddPart(Mesh::RoundedBox(0.35f), {0.0f, 0.0f, 0.3f}, {0.26f, 0.24f, 0.86f},
                      glm::quat(1, 0, 0, 0), 0);
            // The body's top is at 0.12 and the strip reaches 0.135, so a thin glowing line stands
            // out above it.
            r.AddPart(Mesh::Box(), {0.0f, 0.125f, 0.3f}, {0.08f, 0.02f, 0.7f}, glm::quat(1, 0, 0, 0), 3);
            r.AddPart(Mesh::Box(), {0.0f, 0.16f, -0.02f}, {0.04f, 0.14f, 0.26f}, glm::quat(1, 0, 0, 0),
                      1);  // fin
            r.AddPart(Mesh::Box(), {0.16f, 0.0f, 0.1f}, {0.06f, 0.1f, 0.34f}, glm::quat(1, 0, 0, 0), 1);
            r.AddPart(Mesh::Box(), {-0.16f, 0.0f, 0.1f}, {0.06f, 0.1f, 0.34f}, glm::quat(1, 0, 0, 0), 1);
            Tube(r, {0.0f, 0.0f, 0.76f}, 0.16f, 0.12f, 1);
            r.AddPart(Mesh::Sphere(), {0.0f, 0.0f, 0.84f}, glm::vec3(0.14f), glm::quat(1, 0, 0, 0), 3);
            return 0.9f;
        default: {
            // Minigun. Materials: 0 dark body, 1 steel barrels, 2 ammo yellow, 3 (unused glow).
            r.AddPart(Mesh::RoundedBox(0.25f), {0.0f, 0.0f, 0.12f}, {0.34f, 0.32f, 0.46f},
                      glm::quat(1, 0, 0, 0), 0);
            // Six barrels stand 60 degrees apart on a circle of radius 0.1; barrel 1 is at about
            // (0.05, 0.087). Neighbours are then 0.1 apart centre to centre, which leaves a gap of
            // 0.03 between barrels 0.07 thick.
            for (int i = 0; i < 6; ++i) {
                const float a = glm::radians(60.0f * static_cast<float>(i));
                Tube(r, {0.1f * std::cos(a), 0.1f * std::sin(a), 0.62f}, 0.07f, 0.72f, 1);
            }
            // This collar and the next have radius 0.15, while the barrels reach out to 0.135, so
            // they enclose the whole bundle.
            Tube(r, {0.0f, 0.0f, 0.42f}, 0.3f, 0.06f, 0);
            Tube(r, {0.0f, 0.0f, 0.9f}, 0.3f, 0.06f, 0);
            r.AddPart(Mesh::RoundedBox(0.2f), {0.22f, -0.06f, 0.08f}, {0.14f, 0.24f, 0.3f},
                      glm::quat(1, 0, 0, 0), 2);
            // Matches the front ends of the barrels: centre 0.62 plus half of the length 0.72.
            return 0.98f;
        }
    }
}

// Adds the renderer that GunParts then fills, so it runs first. The order of each list is the
// index table for the matching case there; change both together.
engine::MeshRenderer& GunRenderer(GameObject& go, Weapons weapon) {
    switch (weapon) {
        case Weapons::flamethrower:
            return Renderer(
                go, {{p::kFlameTank, false}, {p::kGunDark, false}, {p::kGunSteel, false}, {p::kFlame, true}});
        case Weapons::lasergun:
            return Renderer(
                go, {{p::kLaserBody, false}, {p::kGunDark, false}, {p::kGunSteel, false}, {p::kLaser, true}});
        default:
            return Renderer(
                go, {{p::kGunDark, false}, {p::kGunSteel, false}, {p::kGunAmmo, false}, {p::kTracer, true}});
    }
}

}  // namespace

GameObject& BuildGun(engine::Scene& scene, engine::Transform& mount, Weapons weapon, glm::vec3& muzzle) {
    GameObject& go = scene.CreateGameObject(std::string("Gun/") + std::string(ToString(weapon)), &mount);
    // Gun space +z runs down the arm (mount −y).
    go.transform().SetLocalRotation(Euler(90.0f, 0.0f, 0.0f));
    const float length = GunParts(GunRenderer(go, weapon), weapon);
    muzzle = {0.0f, -length, 0.0f};
    return go;
}

// The same model without the turn towards the arm, so the barrel stays along +z. The muzzle
// distance is not needed here and is dropped.
GameObject& BuildGunDisplay(engine::Scene& scene, engine::Transform* parent, Weapons weapon) {
    GameObject& go = scene.CreateGameObject(std::string("Gun ") + std::string(ToString(weapon)), parent);
    GunParts(GunRenderer(go, weapon), weapon);
    return go;
}

// --- effects ---

namespace {

engine::ParticleSystem& Effect(engine::Scene& scene, engine::Transform& parent, const char* name,
                               glm::vec3 at) {
    GameObject& go = scene.CreateGameObject(name, &parent);
    go.transform().SetLocalPosition(at);
    auto& ps = go.AddComponent<engine::ParticleSystem>();
    ps.playOnAwake = false;
    ps.looping = false;
    return ps;
}

}  // namespace

engine::ParticleSystem& MuzzleFlash(engine::Scene& scene, engine::Transform& parent, glm::vec3 at,
                                    Weapons weapon) {
    auto& ps = Effect(scene, parent, "MuzzleFlash", at);
    ps.duration = 0.15f;
    ps.maxParticles = 16;
    // One burst of 8 at time 0. The cap of 16 has room for a second one while the first is still
    // fading.
    ps.bursts = {engine::ParticleBurst{0.0f, 8}};
    ps.startLifetime = {0.08f, 0.16f};
    ps.startSpeed = {1.0f, 3.0f};
    ps.startSize = {0.18f, 0.34f};
    // Minigun and any other weapon share the tracer colour through the last branch.
    ps.startColor = weapon == Weapons::lasergun       ? p::kLaser
                    : weapon == Weapons::flamethrower ? p::kFlame
                                                      : p::kTracer;
    ps.gravityModifier = 0.0f;
    ps.endSizeFactor = 0.2f;
    ps.shape = engine::ParticleShape::Sphere;
    ps.shapeRadius = 0.05f;
    return ps;
}

engine::ParticleSystem& Explosion(engine::Scene& scene, engine::Transform& parent, glm::vec3 at) {
    auto& ps = Effect(scene, parent, "Explosion", at);
    ps.duration = 1.2f;
    ps.maxParticles = 48;
    // A second, smaller burst follows after 0.12 seconds and makes the blast look less uniform.
    // Together they emit 42 particles, so the cap of 48 cuts nothing off; raise it along with the
    // counts.
    ps.bursts = {engine::ParticleBurst{0.0f, 30}, engine::ParticleBurst{0.12f, 12}};
    ps.startLifetime = {0.5f, 1.1f};
    ps.startSpeed = {3.0f, 7.5f};
    ps.startSize = {0.35f, 0.8f};
    ps.startColor = p::kFlame;
    ps.gravityModifier = 0.4f;
    ps.drag = 2.0f;
    ps.endSizeFactor = 0.15f;
    ps.shape = engine::ParticleShape::Sphere;
    ps.shapeRadius = 0.6f;
    return ps;
}

// No startColor is set here, unlike in the other effects, because the pooled bursts are coloured
// per robot. Set it before playing.
engine::ParticleSystem& BreakBurst(engine::Scene& scene, engine::Transform& parent) {
    auto& ps = Effect(scene, parent, "Break", glm::vec3(0.0f));
    ps.duration = 0.8f;
    ps.maxParticles = 20;
    ps.bursts = {engine::ParticleBurst{0.0f, 14}};
    ps.startLifetime = {0.45f, 0.8f};
    ps.startSpeed = {2.5f, 5.0f};
    ps.startSize = {0.2f, 0.38f};
    ps.gravityModifier = 1.2f;
    ps.endSizeFactor = 0.4f;
    ps.shape = engine::ParticleShape::Sphere;
    ps.shapeRadius = 0.2f;
    return ps;
}

engine::ParticleSystem& HitSparks(engine::Scene& scene, engine::Transform& parent) {
    auto& ps = Effect(scene, parent, "Hit", glm::vec3(0.0f));
    ps.duration = 0.3f;
    ps.maxParticles = 16;
    ps.bursts = {engine::ParticleBurst{0.0f, 10}};
    ps.startLifetime = {0.12f, 0.3f};
    ps.startSpeed = {3.0f, 6.0f};
    ps.startSize = {0.1f, 0.2f};
    ps.startColor = {1.0f, 0.95f, 0.7f, 1.0f};
    ps.gravityModifier = 0.3f;
    ps.endSizeFactor = 0.1f;
    ps.shape = engine::ParticleShape::Sphere;
    ps.shapeRadius = 0.1f;
    return ps;
}

// One function makes two effects: a steady glow when looping is true, and a single burst with
// faster particles when it is false.
engine::ParticleSystem& Aura(engine::Scene& scene, engine::Transform& parent, glm::vec3 at, glm::vec4 color,
                             float radius, bool looping) {
    auto& ps = Effect(scene, parent, looping ? "Aura" : "Burst", at);
    ps.looping = looping;
    ps.duration = looping ? 1.0f : 0.6f;
    ps.maxParticles = 40;
    // Looping emits 24 a second for at most 0.9 seconds, about 22 alive at once; the single shot
    // emits 28. Both fit under the cap of 40.
    ps.rateOverTime = looping ? 24.0f : 0.0f;
    // Exactly one source is active in each mode: the rate when looping, the burst otherwise.
    ps.bursts =
        looping ? std::vector<engine::ParticleBurst>{} : std::vector<engine::ParticleBurst>{{0.0f, 28}};
    ps.startLifetime = {0.5f, 0.9f};
    ps.startSpeed = looping ? engine::MinMax{0.3f, 0.9f} : engine::MinMax{1.5f, 3.5f};
    ps.startSize = {0.16f, 0.32f};
    ps.startColor = color;
    // Negative gravity makes the looping glow drift upwards, while the burst falls.
    ps.gravityModifier = looping ? -0.15f : 0.2f;
    ps.endSizeFactor = 0.2f;
    ps.shape = engine::ParticleShape::Sphere;
    ps.shapeRadius = radius;
    return ps;
}

GameObject& BoostLook(engine::Scene& scene, engine::Transform& parent, PowerUPs kind, glm::vec3 bodySize) {
    const float across = std::max(bodySize.x, bodySize.z);
    GameObject& go = scene.CreateGameObject("BoostLook", &parent);
    switch (kind) {
        case PowerUPs::shield: {
            // A see-through bubble over the whole body and a bright rim on the ground.
            auto& r = Renderer(go, {{p::kShieldBlue * glm::vec4(1.0f, 1.0f, 1.0f, 0.22f), true}, {p::kShieldBlue, true}});
            r.castShadows = false;
            const float d = std::max(across * 1.7f, bodySize.y * 0.75f);
            r.AddPart(Mesh::Sphere(), {0.0f, bodySize.y * 0.5f, 0.0f}, {d, bodySize.y * 1.2f, d},
                      glm::quat(1, 0, 0, 0), 0);
            r.AddPart(lowpoly::Ring(0.05f), {0.0f, 0.06f, 0.0f}, {d, 0.6f, d}, glm::quat(1, 0, 0, 0), 1);
            break;
        }
        case PowerUPs::damageBoost: {
            // Two red rings at the feet with four spikes, turning.
            auto& r = Renderer(go, {{p::kDamageRed, true}});
            r.castShadows = false;
            const float d = across * 2.1f;
            r.AddPart(lowpoly::Ring(0.045f), {0.0f, 0.08f, 0.0f}, {d, 0.6f, d}, glm::quat(1, 0, 0, 0), 0);
            r.AddPart(lowpoly::Ring(0.05f), {0.0f, 0.08f, 0.0f}, {d * 0.62f, 0.6f, d * 0.62f}, glm::quat(1, 0, 0, 0),
                      0);
            for (int i = 0; i < 4; ++i) {
                const float a = glm::half_pi<float>() * static_cast<float>(i);
                const glm::vec3 at{std::cos(a) * d * 0.5f, 0.35f, std::sin(a) * d * 0.5f};
                r.AddPart(lowpoly::Pyramid(4), at, {0.3f, 0.6f, 0.3f}, glm::quat(1, 0, 0, 0), 0);
            }
            go.AddComponent<Spin>().degreesPerSecond = 120.0f;
            break;
        }
        case PowerUPs::fireRate: {
            // A yellow ring at the waist with bright ticks that spin fast.
            auto& r = Renderer(go, {{p::kRateYellow, true}, {glm::vec4(1.0f), true}});
            r.castShadows = false;
            const float d = across * 1.9f;
            r.AddPart(lowpoly::Ring(0.05f), glm::vec3(0.0f), {d, 0.6f, d}, glm::quat(1, 0, 0, 0), 0);
            for (int i = 0; i < 6; ++i) {
                const float a = glm::two_pi<float>() * static_cast<float>(i) / 6.0f;
                const glm::vec3 at{std::cos(a) * d * 0.5f, 0.0f, std::sin(a) * d * 0.5f};
                r.AddPart(Mesh::Box(), at, {0.22f, 0.22f, 0.22f}, glm::quat(1, 0, 0, 0), 1);
            }
            go.transform().SetLocalPosition({0.0f, bodySize.y * 0.45f, 0.0f});
            go.AddComponent<Spin>().degreesPerSecond = 420.0f;
            break;
        }
        case PowerUPs::health:
            break;
    }
    if (Spin* spin = go.GetComponent<Spin>()) spin->bobHeight = 0.0f;
    go.SetActive(false);
    return go;
}

// --- Spin ---

void Spin::Start() {
    rest_ = transform().localPosition();
}

void Spin::Update() {
    const float dt = engine().time().deltaTime();
    t_ += dt;
    if (bobPeriod > 0.0f && t_ > bobPeriod) t_ -= bobPeriod;
    const float degrees = degreesPerSecond * dt;
    if (!(degrees == stepDegrees_)) {
        stepDegrees_ = degrees;
        step_ = Euler(0.0f, degrees, 0.0f);
    }
    transform().SetLocalRotation(glm::normalize(transform().localRotation() * step_));
    const float phase = bobPeriod > 0.0f ? t_ / bobPeriod : 0.0f;
    transform().SetLocalPosition(rest_ +
                                 glm::vec3(0.0f, bobHeight * std::sin(phase * glm::two_pi<float>()), 0.0f));
}

// --- templates ---

namespace {

// One row of the bullet table in RegisterWeaponTemplates. The name doubles as the template key and
// must equal the string that BulletTemplateOf returns.
struct BulletLook {
    const char* name;
    glm::vec4 color;
    glm::vec3 size;  // the glowing core, world units (length along z)
    // Picks spheres instead of capsules in BuildBullet, and also makes the trail rise.
    bool round;
    float speed;  // Bullet::bulletSpeed
    // The largest size of a trail particle; the smallest is 0.7 of it.
    float trailSize;
};

GameObject& BuildBullet(engine::Scene& scene, const BulletLook& look) {
    GameObject& go = scene.CreateGameObject(look.name);
    auto& r = Renderer(go, {{look.color, true}, {glm::vec4(1.0f), true}});
    r.castShadows = false;
    if (look.round) {
        r.AddPart(Mesh::Sphere(), glm::vec3(0.0f), look.size, glm::quat(1, 0, 0, 0), 0);
        r.AddPart(Mesh::Sphere(), glm::vec3(0.0f), look.size * 0.55f, glm::quat(1, 0, 0, 0), 1);
    } else {
        r.AddPart(Mesh::Capsule(), glm::vec3(0.0f), {look.size.x, look.size.z * 0.5f, look.size.y},
                  Euler(90.0f, 0.0f, 0.0f), 0);
        r.AddPart(Mesh::Capsule(), {0.0f, 0.0f, look.size.z * 0.1f},
                  {look.size.x * 0.5f, look.size.z * 0.35f, look.size.y * 0.5f}, Euler(90.0f, 0.0f, 0.0f), 1);
    }
    // A trigger a little wider than the look, so a fast shot cannot slip past a robot between steps.
    go.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.3f).SetIsTrigger(true);
    auto& body = go.AddComponent<engine::Rigidbody>();
    body.useGravity = false;
    body.mass = 1.0f;
    body.drag = 6.0f;  // caps the speed at a few tens of m/s (the push grows with the distance)
    body.freezeRotation = true;
    auto& bullet = go.AddComponent<Bullet>();
    bullet.rb = &body;
    bullet.bulletSpeed = look.speed;

    GameObject& trailGo = scene.CreateGameObject("Trail", &go.transform());
    auto& trail = trailGo.AddComponent<engine::ParticleSystem>();
    trail.playOnAwake = false;
    trail.looping = true;
    trail.duration = 1.0f;
    trail.maxParticles = 40;
    trail.rateOverTime = 70.0f;
    trail.bursts.clear();
    trail.startLifetime = {0.15f, 0.3f};
    trail.startSpeed = {0.0f, 0.3f};
    trail.startSize = {look.trailSize * 0.7f, look.trailSize};
    trail.startColor = look.color;
    trail.gravityModifier = look.round ? -0.2f : 0.0f;
    trail.endSizeFactor = 0.1f;
    trail.shape = engine::ParticleShape::Sphere;
    trail.shapeRadius = 0.04f;
    bullet.trail = &trail;
    return go;
}

// A pedestal with a glowing ring; the pick-up's look floats above it.
GameObject& Pedestal(engine::Scene& scene, const std::string& name, glm::vec4 ring) {
    GameObject& root = scene.CreateGameObject(name);
    auto& r = Renderer(root, {{p::kPickupPad, false}, {ring, true}});
    // The pad runs from y = 0 to 0.16, so the root's origin belongs on the ground. The ring's
    // centre at 0.17 lifts it clear of the top.
    r.AddPart(Mesh::Cylinder(), {0.0f, 0.08f, 0.0f}, {1.5f, 0.16f, 1.5f}, glm::quat(1, 0, 0, 0), 0);
    r.AddPart(lowpoly::Ring(0.12f), {0.0f, 0.17f, 0.0f}, {1.35f, 1.0f, 1.35f}, glm::quat(1, 0, 0, 0), 1);
    return root;
}

GameObject& BuildWeaponPickup(engine::Scene& scene, Weapons weapon) {
    GameObject& root =
        Pedestal(scene, std::string("Weapon ") + std::string(ToString(weapon)), p::kPickupRing);
    GameObject& floater = scene.CreateGameObject("Look", &root.transform());
    floater.transform().SetLocalPosition({0.0f, 1.1f, 0.0f});
    floater.AddComponent<Spin>();
    if (weapon == Weapons::punch) {
        GameObject& glove = scene.CreateGameObject("Glove", &floater.transform());
        auto& r = Renderer(glove, {{p::kGlove, false}, {p::kPartWhite, false}});
        r.AddPart(Mesh::RoundedBox(0.45f), glm::vec3(0.0f), {0.6f, 0.55f, 0.62f}, glm::quat(1, 0, 0, 0), 0);
        r.AddPart(Mesh::RoundedBox(0.45f), {0.3f, 0.05f, 0.05f}, {0.22f, 0.3f, 0.3f}, glm::quat(1, 0, 0, 0),
                  0);
        r.AddPart(Mesh::Cylinder(), {0.0f, 0.0f, -0.4f}, {0.46f, 0.24f, 0.46f}, Euler(90.0f, 0.0f, 0.0f), 1);
    } else {
        GameObject& gun = BuildGunDisplay(scene, &floater.transform(), weapon);
        gun.transform().SetLocalScale(glm::vec3(1.3f));
        gun.transform().SetLocalPosition({0.0f, 0.0f, -0.55f});
    }
    auto& trigger =
        root.AddComponent<engine::BoxCollider>(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.6f, 2.0f, 1.6f));
    trigger.SetIsTrigger(true);
    root.AddComponent<Weapon>().weapon = weapon;
    return root;
}

GameObject& BuildPowerUp(engine::Scene& scene, PowerUPs kind) {
    static constexpr std::array<const char*, 4> kNames{"shield", "damageBoost", "fireRate", "health"};
    static constexpr std::array<glm::vec4, 4> kColors{p::kShieldBlue, p::kDamageRed, p::kRateYellow,
                                                      p::kHealGreen};
    const auto i = static_cast<std::size_t>(kind);
    GameObject& root = scene.CreateGameObject(std::string("PowerUp ") + kNames[i]);
    root.tag = "PowerUP";
    GameObject& token = scene.CreateGameObject("Look", &root.transform());
    token.transform().SetLocalPosition({0.0f, 0.4f, 0.0f});
    token.AddComponent<Spin>().degreesPerSecond = 120.0f;
    auto& r = Renderer(token, {{kColors[i], false}, {p::kPartWhite, false}, {kColors[i], true}});
    // A coin standing on its edge with the kind's emblem on both faces.
    r.AddPart(Mesh::Cylinder(), glm::vec3(0.0f), {0.95f, 0.16f, 0.95f}, Euler(90.0f, 0.0f, 0.0f), 0);
    r.AddPart(lowpoly::Ring(0.1f), glm::vec3(0.0f), {1.02f, 1.6f, 1.02f}, Euler(90.0f, 0.0f, 0.0f), 2);
    for (float side : {-1.0f, 1.0f}) {
        const float z = 0.1f * side;
        switch (kind) {
            case PowerUPs::shield:
                r.AddPart(Mesh::RoundedBox(0.4f), {0.0f, 0.06f, z}, {0.42f, 0.36f, 0.06f},
                          glm::quat(1, 0, 0, 0), 1);
                r.AddPart(Mesh::Cone(), {0.0f, -0.18f, z}, {0.42f, 0.22f, 0.06f}, Euler(180.0f, 0.0f, 0.0f),
                          1);
                break;
            case PowerUPs::damageBoost:
                r.AddPart(Mesh::Cone(), {0.0f, 0.12f, z}, {0.22f, 0.44f, 0.06f}, glm::quat(1, 0, 0, 0), 1);
                r.AddPart(Mesh::Box(), {0.0f, -0.14f, z}, {0.36f, 0.06f, 0.06f}, glm::quat(1, 0, 0, 0), 1);
                r.AddPart(Mesh::Box(), {0.0f, -0.24f, z}, {0.08f, 0.16f, 0.06f}, glm::quat(1, 0, 0, 0), 1);
                break;
            case PowerUPs::fireRate:
                r.AddPart(Mesh::Box(), {0.06f, 0.14f, z}, {0.12f, 0.3f, 0.06f}, Euler(0.0f, 0.0f, -25.0f), 1);
                r.AddPart(Mesh::Box(), {0.0f, 0.0f, z}, {0.3f, 0.08f, 0.06f}, Euler(0.0f, 0.0f, 10.0f), 1);
                r.AddPart(Mesh::Box(), {-0.06f, -0.15f, z}, {0.12f, 0.3f, 0.06f}, Euler(0.0f, 0.0f, -25.0f),
                          1);
                break;
            case PowerUPs::health:
                r.AddPart(Mesh::Box(), {0.0f, 0.0f, z}, {0.5f, 0.16f, 0.06f}, glm::quat(1, 0, 0, 0), 1);
                r.AddPart(Mesh::Box(), {0.0f, 0.0f, z}, {0.16f, 0.5f, 0.06f}, glm::quat(1, 0, 0, 0), 1);
                break;
        }
    }
    // Soft shadow disc on the ground so it reads as standing there.
    GameObject& disc = scene.CreateGameObject("Disc", &root.transform());
    auto& d = Renderer(disc, {{kColors[i] * glm::vec4(1.0f, 1.0f, 1.0f, 0.45f), true}});
    d.castShadows = false;
    d.AddPart(Mesh::Cylinder(), {0.0f, -0.95f, 0.0f}, {1.1f, 0.02f, 1.1f}, glm::quat(1, 0, 0, 0), 0);
    auto& trigger = root.AddComponent<engine::SphereCollider>(glm::vec3(0.0f, 0.0f, 0.0f), 0.9f);
    trigger.SetIsTrigger(true);
    root.AddComponent<PowerUP>().powerUP = kind;
    return root;
}

// The effect pool: break bursts coloured per robot, and white hit sparks.
GameObject& BuildParticlePool(engine::Scene& scene) {
    GameObject& root = scene.CreateGameObject("ParticlePool");
    auto& pool = root.AddComponent<ParticlePool>();
    // The pool stores the effects' objects, not their particle systems. They are children of the
    // pool and stay silent at first, because Effect turns playOnAwake off.
    for (int i = 0; i < 10; ++i)
        pool.particles.emplace_back(&BreakBurst(scene, root.transform()).gameObject());
    for (int i = 0; i < 8; ++i) pool.hitVFX.emplace_back(&HitSparks(scene, root.transform()).gameObject());
    return root;
}

}  // namespace

// Registers builders under names; nothing is built here, and each builder runs later with the
// scene it is given. This has to happen before any of these names is requested.
void RegisterWeaponTemplates(engine::Engine& engine) {
    // The table must be static: the builders below capture references to its rows and run after
    // this function has returned. With a local array those references would dangle.
    static const std::array<BulletLook, 3> kBullets{{
        {"Bullet/Minigun", p::kTracer, {0.12f, 0.12f, 0.5f}, false, 1800.0f, 0.16f},
        {"Bullet/Flame", p::kFlame, {0.42f, 0.42f, 0.42f}, true, 1300.0f, 0.42f},
        {"Bullet/Laser", p::kLaser, {0.08f, 0.08f, 1.0f}, false, 2600.0f, 0.14f},
    }};
    for (const BulletLook& look : kBullets)
        engine.templates().Register(
            look.name, [&look](engine::Scene& s) -> GameObject& { return BuildBullet(s, look); });
    // Here the weapon is captured by value, because the loop variable ends with each pass.
    for (Weapons w : {Weapons::minigun, Weapons::flamethrower, Weapons::lasergun, Weapons::punch})
        engine.templates().Register(std::string("Pickup/Weapon/") + std::string(ToString(w)),
                                    [w](engine::Scene& s) -> GameObject& { return BuildWeaponPickup(s, w); });
    // The order must match the PowerUPs enum, because index k is cast to it below. A swap would
    // register one kind under another's name.
    static constexpr std::array<const char*, 4> kKinds{"shield", "damageBoost", "fireRate", "health"};
    for (int k = 0; k < 4; ++k)
        engine.templates().Register(
            std::string("PowerUp/") + kKinds[static_cast<std::size_t>(k)],
            [k](engine::Scene& s) -> GameObject& { return BuildPowerUp(s, static_cast<PowerUPs>(k)); });
    engine.templates().Register("Combat/ParticlePool",
                                [](engine::Scene& s) -> GameObject& { return BuildParticlePool(s); });
}

}  // namespace combat

// These strings must match the names in the bullet table of RegisterWeaponTemplates; renaming one
// side alone breaks the lookup.
const char* BulletTemplateOf(Weapons weapon) {
    switch (weapon) {
        case Weapons::minigun:
            return "Bullet/Minigun";
        case Weapons::flamethrower:
            return "Bullet/Flame";
        case Weapons::lasergun:
            return "Bullet/Laser";
        // Punch ends up here, since there are bullet templates for the three guns only.
        default:
            return "";
    }
}

}  // namespace game::content
