// The combat rig: turns a limbed robot model into an arena combatant — components, procedural
// animation states, melee hit boxes, gun models, effects, and the health bar with its name tag.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/AIController.h"
#include "game/arena/AnimationController.h"
#include "game/arena/FakePlayer.h"
#include "game/arena/LookAtCamera.h"
#include "game/arena/KeepOnScreen.h"
#include "game/arena/Melee.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/arena/PowerUpHandler.h"
#include "game/arena/Robot.h"
#include "game/arena/RobotParts.h"
#include "game/content/Arena.h"
#include "game/content/HologramRobots.h"
#include "game/content/UiBuilder.h"
#include "game/content/models/CombatModels.h"
#include "game/content/models/CombatParts.h"
#include "game/content/models/Palette.h"

namespace game::content {

namespace {

using engine::GameObject;
using engine::Transform;
namespace p = palette;

// Limb order of the clips' targets.
enum Limb { kBody = 0, kHead, kArmL, kArmR, kLegL, kLegR, kLimbCount };
constexpr std::array<const char*, kLimbCount> kLimbNames{"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};

// One frame of a procedural pose: swings about x in degrees (negative = forward), the body's bob
// and lean, the head's reach (dogs bite with it).
struct Pose {
    float arm[2] = {0.0f, 0.0f};  // left, right
    float leg[2] = {0.0f, 0.0f};
    float armRoll = 6.0f;   // arms held a little away from the body
    float bodyBob = 0.0f;   // world units up
    float bodyLean = 0.0f;  // degrees, negative = forward
    float headPitch = 0.0f;
    float headYaw = 0.0f;
    float headReach = 0.0f;  // world units forward
};

struct Rest {
    std::array<glm::vec3, kLimbCount> position{};
    std::array<glm::quat, kLimbCount> rotation{};
};

// Transform::Euler (yaw, then pitch, then roll) without the trigonometry for angles of exactly +0,
// whose factor is the identity quaternion bit for bit (-0 and every other angle go through
// angleAxis as there): most limbs turn about one axis, and this runs for every limb every frame.
glm::quat Euler(float x, float y, float z) {
    const auto about = [](float degrees, const glm::vec3& axis) {
        return std::bit_cast<std::uint32_t>(degrees) == 0u ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                                                           : glm::angleAxis(glm::radians(degrees), axis);
    };
    return about(y, glm::vec3(0, 1, 0)) * about(x, glm::vec3(1, 0, 0)) * about(z, glm::vec3(0, 0, 1));
}

void Apply(const Pose& pose, const Rest& rest, std::span<Transform* const> t) {
    auto set = [&](int limb, glm::quat rot, glm::vec3 offset = glm::vec3(0.0f)) {
        if (Transform* tr = t[static_cast<std::size_t>(limb)])
            tr->SetLocalPositionAndRotation(rest.position[static_cast<std::size_t>(limb)] + offset,
                                            rest.rotation[static_cast<std::size_t>(limb)] * rot);
    };
    set(kBody, Euler(pose.bodyLean, 0.0f, 0.0f), {0.0f, pose.bodyBob, 0.0f});
    set(kHead, Euler(pose.headPitch, pose.headYaw, 0.0f), {0.0f, pose.bodyBob, pose.headReach});
    set(kArmL, Euler(pose.arm[0], 0.0f, -pose.armRoll), {0.0f, pose.bodyBob, 0.0f});
    set(kArmR, Euler(pose.arm[1], 0.0f, pose.armRoll), {0.0f, pose.bodyBob, 0.0f});
    set(kLegL, Euler(pose.leg[0], 0.0f, 0.0f));
    set(kLegR, Euler(pose.leg[1], 0.0f, 0.0f));
}

// 0 → 1 → 0 over [a, b] of t, smooth.
float Pulse(float t, float a, float b) {
    if (t <= a || t >= b) return 0.0f;
    const float x = (t - a) / (b - a);
    return std::sin(x * glm::pi<float>());
}

float Wave(float t, float period) {
    return std::sin(t / period * glm::two_pi<float>());
}

using PoseFn = Pose (*)(float t, bool gun);

Pose HumanIdle(float t, bool gun) {
    Pose p;
    p.bodyBob = 0.03f * Wave(t, 2.0f);
    p.arm[0] = 4.0f * Wave(t, 2.0f);
    p.arm[1] = gun ? -22.0f : -4.0f * Wave(t, 2.0f);
    p.headYaw = 6.0f * Wave(t, 4.0f);
    return p;
}
Pose HumanWalk(float t, bool gun) {
    Pose p;
    const float s = Wave(t, 0.7f);
    p.leg[0] = 28.0f * s;
    p.leg[1] = -28.0f * s;
    p.arm[0] = -22.0f * s;
    p.arm[1] = gun ? -30.0f + 6.0f * s : 22.0f * s;
    p.bodyBob = 0.07f * std::fabs(s);
    p.bodyLean = -4.0f;
    return p;
}
Pose HumanShoot(float t, bool) {
    Pose p;
    p.arm[1] = -88.0f + 12.0f * std::exp(-t * 30.0f);  // aim forward, with a small recoil at the shot
    p.arm[0] = -30.0f;
    p.armRoll = 2.0f;
    p.bodyLean = 3.0f * std::exp(-t * 20.0f);
    return p;
}
Pose HumanKick(float t, bool gun) {
    Pose p;
    p.leg[1] = -100.0f * Pulse(t, 0.05f, 0.5f);
    p.leg[0] = 10.0f * Pulse(t, 0.05f, 0.5f);
    p.bodyLean = 10.0f * Pulse(t, 0.05f, 0.5f);
    p.arm[0] = 30.0f * Pulse(t, 0.05f, 0.5f);
    p.arm[1] = gun ? -22.0f : 30.0f * Pulse(t, 0.05f, 0.5f);
    return p;
}
Pose HumanPunch(float t, bool) {
    Pose p;
    const float jab = Pulse(t, 0.04f, 0.38f);
    p.arm[1] = -95.0f * jab;
    p.arm[0] = -55.0f;  // guard up
    p.armRoll = 4.0f;
    p.bodyLean = -8.0f * jab;
    p.leg[0] = -12.0f * jab;
    return p;
}

// Dogs: "arms" are the front legs, "legs" the hind legs; the head bites.
Pose DogIdle(float t, bool) {
    Pose p;
    p.armRoll = 0.0f;
    p.bodyBob = 0.025f * Wave(t, 0.7f);
    const float snap = Pulse(t, 0.55f, 0.9f);
    p.headReach = 0.55f * snap;
    p.headPitch = 18.0f * snap;
    p.bodyLean = -6.0f * snap;
    return p;
}
Pose DogWalk(float t, bool) {
    Pose p;
    p.armRoll = 0.0f;
    const float s = Wave(t, 0.5f);
    p.arm[0] = 30.0f * s;
    p.leg[1] = 30.0f * s;
    p.arm[1] = -30.0f * s;
    p.leg[0] = -30.0f * s;
    p.bodyBob = 0.06f * std::fabs(s);
    p.headPitch = 6.0f * s;
    return p;
}
Pose DogBite(float t, bool) {
    Pose p;
    p.armRoll = 0.0f;
    const float snap = Pulse(t, 0.05f, 0.45f);
    p.headReach = 0.6f * snap;
    p.headPitch = 20.0f * snap;
    p.bodyLean = -8.0f * snap;
    return p;
}

engine::AnimationClip Clip(float length, bool loop, PoseFn fn, bool gun, std::shared_ptr<const Rest> rest) {
    engine::AnimationClip clip;
    clip.length = length;
    clip.loop = loop;
    clip.targets.assign(kLimbNames.begin(), kLimbNames.end());
    clip.sample = [fn, gun, rest](float t, std::span<Transform* const> targets) {
        Apply(fn(t, gun), *rest, targets);
    };
    return clip;
}

// Switches the melee hit boxes on only while a strike swings, so a robot standing next to another
// does not hurt it by merely touching. Receives the strike states' events: "MeleeOn" (the kicking
// foot, or a dog's jaws), "PunchOn" (the punching fist) and "MeleeOff" (all). A closed box strikes
// nothing even where its limb reaches into another robot; an open one strikes each robot once per
// swing (a fist that slips out of its target and back in would otherwise strike twice in a fraction
// of a second), so a sweep through two enemies strikes both.
class MeleeGate : public engine::Component, public engine::AnimationEventReceiver {
public:
    static constexpr float kOffRadius = 0.01f;  // world units: inside the limb, touching nothing
    std::vector<engine::Ref<engine::SphereCollider>> boxes;
    std::vector<engine::Ref<Melee>> melees;  // per box
    std::vector<float> radii;
    std::vector<bool> fist;  // per box: opened by "PunchOn" (else by "MeleeOn")

    void Awake() override {
        RegisterAnimationEvent("MeleeOn", [this] { Set(true, false); });
        RegisterAnimationEvent("PunchOn", [this] { Set(true, true); });
        RegisterAnimationEvent("MeleeOff", [this] { Off(); });
        Off();
    }

private:
    void Set(bool on, bool fists) {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (engine::SphereCollider* c = boxes[i].get(); c && fist[i] == fists) {
                c->SetRadius(on ? radii[i] : kOffRadius);
                if (Melee* m = i < melees.size() ? melees[i].get() : nullptr) m->Open(on);
            }
    }
    void Off() {
        Set(false, false);
        Set(false, true);
    }
};

void AddAnimator(GameObject& robot, const CombatantSetup& setup) {
    auto rest = std::make_shared<Rest>();
    for (int l = 0; l < kLimbCount; ++l) {
        if (Transform* t = robot.transform().Find(kLimbNames[static_cast<std::size_t>(l)])) {
            rest->position[static_cast<std::size_t>(l)] = t->localPosition();
            rest->rotation[static_cast<std::size_t>(l)] = t->localRotation();
        } else {
            rest->rotation[static_cast<std::size_t>(l)] = glm::quat(1, 0, 0, 0);
        }
    }
    auto& a = robot.AddComponent<engine::Animator>();
    for (const char* b : {"move", "shoot", "melee", "punch"}) a.AddBool(b);
    const bool dog = setup.type == RobotTypes::dog;
    const bool gun = IsRanged(setup.weapon);
    a.AddState("Idle", Clip(dog ? 1.4f : 2.0f, true, dog ? DogIdle : HumanIdle, gun, rest));
    a.AddState("Walk", Clip(dog ? 0.5f : 0.7f, true, dog ? DogWalk : HumanWalk, gun, rest));
    a.AddState("Shoot", Clip(0.3f, false, dog ? DogIdle : HumanShoot, gun, rest));
    a.AddState("Melee", Clip(0.55f, false, dog ? DogBite : HumanKick, gun, rest));
    a.AddState("Punch", Clip(0.45f, false, dog ? DogBite : HumanPunch, gun, rest));
    a.SetDefaultState("Idle");
    using C = engine::AnimatorCondition;
    a.AddTransition({"Idle", "Walk", {C{"move", true}}});
    a.AddTransition({"Walk", "Idle", {C{"move", false}}});
    a.AddTransition({"Shoot", "Idle", {C{"shoot", false}, C{"move", false}}});
    a.AddTransition({"Shoot", "Walk", {C{"shoot", false}, C{"move", true}}});
    for (const char* strike : {"Melee", "Punch"}) {
        a.AddTransition({strike, "Idle", {C{"move", false}}, 1.0f});
        a.AddTransition({strike, "Walk", {C{"move", true}}, 1.0f});
    }
    // The shot leaves the muzzle once the arm is up.
    a.AddEvent("Shoot", 0.02f, "AttackAnim");
    // Hit boxes: off whenever a non-strike state starts, on during the swing of a strike.
    for (const char* calm : {"Idle", "Walk", "Shoot"}) a.AddEvent(calm, 0.0f, "MeleeOff");
    a.AddEvent("Melee", 0.0f, "MeleeOff");
    a.AddEvent("Melee", 0.12f, "MeleeOn");
    a.AddEvent("Melee", 0.42f, "MeleeOff");
    a.AddEvent("Punch", 0.0f, "MeleeOff");
    a.AddEvent("Punch", 0.08f, dog ? "MeleeOn" : "PunchOn");
    a.AddEvent("Punch", 0.32f, "MeleeOff");
    if (dog) {
        a.AddEvent("Idle", 0.55f, "MeleeOn");
        a.AddEvent("Idle", 0.9f, "MeleeOff");
    }
    robot.AddComponent<AnimationController>().animator = &a;
}

// A hit box at `at` in the limb's space.
engine::SphereCollider* HitBox(engine::Scene& scene, GameObject& robot, const char* limb, glm::vec3 at,
                               float radius, Robot& owner, bool isPlayer, MeleeGate& gate, bool fist) {
    Transform* parent = robot.transform().Find(limb);
    if (!parent) return nullptr;
    GameObject& go = scene.CreateGameObject(std::string("HitBox ") + limb, parent);
    go.transform().SetLocalPosition(at);
    auto& c = go.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), radius);
    c.SetIsTrigger(true);
    auto& m = go.AddComponent<Melee>();
    m.isPlayer = isPlayer;
    m.robot = &owner;
    gate.boxes.emplace_back(&c);
    gate.melees.emplace_back(&m);
    gate.radii.push_back(radius);
    gate.fist.push_back(fist);
    return &c;
}

// The lowest point of a limb's pieces below its pivot (its length), at least `fallback`.
float LimbLength(GameObject& robot, const char* limb, float fallback) {
    Transform* t = robot.transform().Find(limb);
    if (!t) return fallback;
    float lowest = 0.0f;
    for (Transform* c : t->children()) lowest = std::min(lowest, c->localPosition().y);
    return std::max(fallback, -lowest + 0.2f);
}

// Striped flags (no real-world emblems): two or three bands in bright colours.
const std::vector<std::string>& FlagSprites(engine::Engine& engine) {
    static const std::vector<std::string> names{"flag/0", "flag/1", "flag/2", "flag/3",
                                                "flag/4", "flag/5", "flag/6", "flag/7"};
    auto* ui = engine.FindSystem<engine::UiSystem>();
    if (!ui || ui->sprites().Find(names.front())) return names;
    struct Flag {
        std::array<glm::vec4, 3> bands;
        bool vertical;
    };
    const std::array<Flag, 8> flags{{
        {{p::kRed, p::kWhite, p::kRed}, false},
        {{p::kSky, p::kGold, p::kSky}, true},
        {{p::kGreen, p::kWhite, p::kOrange}, true},
        {{p::kInk, p::kRed, p::kGold}, false},
        {{p::kOrange, p::kWhite, p::kGreen}, false},
        {{p::kSky, p::kWhite, p::kSky}, false},
        {{p::kRed, p::kGold, p::kGreen}, true},
        {{p::kShieldBlue, p::kWhite, p::kRed}, true},
    }};
    constexpr int kW = 24, kH = 16;
    for (std::size_t f = 0; f < flags.size(); ++f) {
        std::vector<std::uint8_t> rgba(kW * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int band = flags[f].vertical ? x * 3 / kW : 2 - y * 3 / kH;
                const glm::vec4 c = flags[f].bands[static_cast<std::size_t>(band)];
                for (int k = 0; k < 4; ++k)
                    rgba[static_cast<std::size_t>((y * kW + x) * 4 + k)] =
                        static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        ui->sprites().Add(names[f], kW, kH, std::move(rgba));
    }
    return names;
}

GameObject& UiRect(engine::Scene& scene, GameObject& parent, const char* name, glm::vec2 anchor,
                   glm::vec2 size, glm::vec2 position) {
    GameObject& go = scene.CreateGameObject(name, &parent.transform());
    go.SetLayer(5);
    go.AddComponent<engine::RectTransform>().SetPointLayout(anchor, size, position);
    return go;
}

struct Hud {
    GameObject* canvas = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* number = nullptr;
    engine::Text* name = nullptr;
    engine::Image* flag = nullptr;
};

// The world-space bar over the robot's head: fill and number; on enemies a name tag with a flag.
Hud BuildHud(engine::Scene& scene, GameObject& robot, const CombatantSetup& setup) {
    Hud hud;
    GameObject& go = scene.CreateGameObject("HpCanvas", &robot.transform());
    go.SetLayer(5);
    go.transform().SetLocalPosition({0.0f, setup.height + 0.55f, 0.0f});
    go.transform().SetLocalScale(glm::vec3(0.01f));  // canvas units → world units
    auto& canvas = go.AddComponent<engine::Canvas>();
    canvas.SetRenderMode(engine::RenderMode::WorldSpace);
    go.AddComponent<engine::RectTransform>().SetSizeDelta({240.0f, 100.0f});
    go.AddComponent<LookAtCamera>();
    // Bar and name tag: 240 x 100 canvas units around the canvas (the tag rises a little above).
    go.AddComponent<KeepOnScreen>().halfExtent = {120.0f, 60.0f};
    hud.canvas = &go;

    GameObject& back = UiRect(scene, go, "Back", {0.5f, 0.0f}, {210.0f, 34.0f}, {0.0f, 8.0f});
    auto& backImage = back.AddComponent<engine::Image>();
    backImage.SetColor(p::kBarBack);
    backImage.raycastTarget = false;
    GameObject& fill = UiRect(scene, back, "Fill", {0.5f, 0.5f}, {200.0f, 24.0f}, {0.0f, 0.0f});
    auto& fillImage = fill.AddComponent<engine::Image>();
    fillImage.SetColor(setup.isPlayer ? p::kBarPlayer : p::kBarEnemy);
    fillImage.SetType(engine::Image::Type::Filled);
    fillImage.SetFillMethod(engine::Image::FillMethod::Horizontal);
    fillImage.SetFillOrigin(static_cast<int>(engine::Image::OriginHorizontal::Left));
    fillImage.raycastTarget = false;
    hud.fill = &fillImage;
    GameObject& number = UiRect(scene, back, "HpText", {0.5f, 0.5f}, {200.0f, 34.0f}, {0.0f, 1.0f});
    auto& text = number.AddComponent<engine::Text>();
    text.SetFontSize(26);
    text.SetColor(p::kWhite);
    text.SetAlignment(engine::TextAnchor::MiddleCenter);
    text.SetHorizontalOverflow(engine::Text::HorizontalWrapMode::Overflow);
    number.AddComponent<engine::Shadow>().SetEffectColor({0.0f, 0.0f, 0.08f, 0.6f});
    hud.number = &text;

    if (!setup.isPlayer) {
        GameObject& tag = UiRect(scene, go, "NameTag", {0.5f, 0.0f}, {220.0f, 40.0f}, {0.0f, 50.0f});
        GameObject& flag = UiRect(scene, tag, "Flag", {0.0f, 0.5f}, {42.0f, 28.0f}, {10.0f, 0.0f});
        auto& flagImage = flag.AddComponent<engine::Image>();
        flagImage.raycastTarget = false;
        flagImage.SetSprite("flag/0");
        hud.flag = &flagImage;
        GameObject& name = UiRect(scene, tag, "Name", {0.0f, 0.5f}, {160.0f, 40.0f}, {60.0f, 0.0f});
        auto& nameText = name.AddComponent<engine::Text>();
        nameText.SetFontSize(28);
        nameText.SetColor(p::kWhite);
        nameText.SetAlignment(engine::TextAnchor::MiddleLeft);
        nameText.SetHorizontalOverflow(engine::Text::HorizontalWrapMode::Overflow);
        name.AddComponent<engine::Shadow>().SetEffectColor({0.0f, 0.0f, 0.08f, 0.6f});
        hud.name = &nameText;
    } else {
        GameObject& tag = UiRect(scene, go, "NameTag", {0.5f, 0.0f}, {160.0f, 40.0f}, {0.0f, 50.0f});
        auto& you = tag.AddComponent<engine::Text>();
        you.SetText("YOU");
        you.SetFontSize(30);
        you.SetColor(p::kGold);
        you.SetAlignment(engine::TextAnchor::MiddleCenter);
        tag.AddComponent<engine::Shadow>().SetEffectColor({0.0f, 0.0f, 0.08f, 0.6f});
    }
    go.SetActive(false);  // shown by the robot at its first frame
    return hud;
}

}  // namespace

void DecorateCombatant(GameObject& robot, const RobotPieceLists& pieces, const CombatantSetup& setup) {
    engine::Scene& scene = *robot.scene();
    robot.tag = setup.isPlayer ? "Robot" : "RobotEnemy";
    robot.SetLayer(setup.isPlayer ? game::kPlayerRobotLayer : game::kEnemyRobotLayer);

    // The solid body the other side's searches, shots and hit boxes find.
    robot.AddComponent<engine::BoxCollider>(glm::vec3(0.0f, setup.bodySize.y * 0.5f, 0.0f), setup.bodySize);

    auto& agent = robot.AddComponent<engine::NavMeshAgent>();
    agent.speed = setup.speed;
    agent.acceleration = 24.0f;
    agent.angularSpeed = 540.0f;
    agent.radius = 0.75f;
    agent.height = setup.bodySize.y;
    agent.stoppingDistance = setup.isPlayer ? 0.0f : setup.stoppingDistance;
    // The player's robot waits on the build area's stand, where there is no arena mesh to join; the
    // touch control switches its agent on once the arena begins.
    if (setup.isPlayer) agent.SetEnabled(false);

    // Robot first, so its first frame records the starting weapon before the limbs' first frame may
    // switch an armless player robot to kicking.
    auto& r = robot.AddComponent<Robot>();
    auto& parts = robot.AddComponent<RobotParts>();
    AddAnimator(robot, setup);
    auto& gate = robot.AddComponent<MeleeGate>();

    r.isPlayer = setup.isPlayer;
    r.baseHp = setup.baseHp;
    r.radius = setup.attackRadius;
    r.selectedWeapon = setup.weapon;
    r.RobotType = setup.type;
    r.layerMask = engine::LayerBit(setup.isPlayer ? game::kEnemyRobotLayer : game::kPlayerRobotLayer);
    r.bullet = IsRanged(setup.weapon) ? BulletTemplateOf(setup.weapon) : BulletTemplateOf(Weapons::minigun);
    r.weaponBullets = {BulletTemplateOf(Weapons::minigun), BulletTemplateOf(Weapons::flamethrower),
                       BulletTemplateOf(Weapons::lasergun)};
    r.robotParts = &parts;
    r.animator = robot.GetComponent<AnimationController>();
    r.agent = &agent;
    if (Transform* aim = robot.transform().Find("AimPoint")) r.attackPositionObject = &aim->gameObject();
    const glm::vec3 chest{0.0f, setup.bodySize.y * 0.5f, 0.0f};
    r.destroyVFX = &combat::Explosion(scene, robot.transform(), chest);

    parts.leftArm = pieces.leftArm;
    parts.rightArm = pieces.rightArm;
    parts.leftLeg = pieces.leftLeg;
    parts.rightLeg = pieces.rightLeg;
    parts.body = pieces.body;
    parts.head = pieces.head;
    parts.allParts = pieces.allParts;
    parts.leftDestroy = pieces.leftDestroy;
    parts.rightDestroy = pieces.rightDestroy;
    parts.midDestroy = pieces.midDestroy;
    parts.gunHolder = pieces.gunHolder;
    parts.robot = &r;
    parts.isPlayer = setup.isPlayer;
    parts.color = setup.breakColor;

    // Guns on the mount (all three, the one in hand shown), the shot's spawn point and flash.
    if (Transform* mount = robot.transform().Find("WeaponMount")) {
        float reach = 0.0f;
        for (Weapons w : {Weapons::minigun, Weapons::flamethrower, Weapons::lasergun}) {
            glm::vec3 muzzle;
            GameObject& gun = combat::BuildGun(scene, *mount, w, muzzle);
            gun.SetActive(w == setup.weapon);
            reach = std::max(reach, -muzzle.y);
        }
        GameObject& spawn = scene.CreateGameObject("BulletSpawn", mount);
        spawn.transform().SetLocalPosition({0.0f, -reach, 0.0f});
        r.bulletSpawn = &spawn.transform();
        parts.muzzleFlash = &combat::MuzzleFlash(scene, spawn.transform(), glm::vec3(0.0f), setup.weapon);
    }

    // Melee hit boxes: the right foot kicks, the right hand punches, a dog's head bites.
    if (setup.type == RobotTypes::dog) {
        HitBox(scene, robot, "Head", {0.0f, 0.0f, 0.45f}, 0.45f, r, setup.isPlayer, gate, false);
    } else {
        HitBox(scene, robot, "LegR", {0.0f, -LimbLength(robot, "LegR", 0.8f), 0.0f}, 0.6f, r, setup.isPlayer,
               gate, false);
        HitBox(scene, robot, "ArmR", {0.0f, -LimbLength(robot, "ArmR", 0.9f), 0.0f}, 0.55f, r, setup.isPlayer,
               gate, true);
    }

    // Boost effects around the body.
    auto& handler = robot.AddComponent<PowerUpHandler>();
    handler.robot = &r;
    handler.shieldVFX = &combat::Aura(scene, robot.transform(), chest, p::kShieldBlue, 1.3f, true);
    handler.damageVFX = &combat::Aura(scene, robot.transform(), chest, p::kDamageRed, 1.0f, true);
    handler.firerateVFX = &combat::Aura(scene, robot.transform(), chest, p::kRateYellow, 1.0f, true);
    handler.heal = &combat::Aura(scene, robot.transform(), chest, p::kHealGreen, 0.9f, false);
    handler.shieldLook = &combat::BoostLook(scene, robot.transform(), PowerUPs::shield, setup.bodySize);
    handler.damageLook = &combat::BoostLook(scene, robot.transform(), PowerUPs::damageBoost, setup.bodySize);
    handler.firerateLook = &combat::BoostLook(scene, robot.transform(), PowerUPs::fireRate, setup.bodySize);

    const Hud hud = BuildHud(scene, robot, setup);
    r.hpCanvas = hud.canvas;
    r.fillHp = hud.fill;
    r.hpText = hud.number;

    if (setup.isPlayer) {
        auto& touch = robot.AddComponent<PlayerTouchMovement>();
        touch.animController = robot.GetComponent<AnimationController>();
        touch.Player = &agent;
    } else {
        auto& ai = robot.AddComponent<AIController>();
        ai.agent = &agent;
        ai.animator = robot.GetComponent<AnimationController>();
        ai.playerMask = engine::LayerBit(game::kPlayerRobotLayer);
        ai.obstacleMask = engine::LayerBit(kArenaObstacleLayer);
        ai.speedWalk = setup.speed * 0.7f;
        ai.speedRun = setup.speed;
        ai.viewRadius = setup.viewRadius;
        r.aIController = &ai;
        auto& fake = robot.AddComponent<FakePlayer>();
        fake.nameText = hud.name;
        fake.flagImage = hud.flag;
        fake.fakePlayerFlags = FlagSprites(scene.engine());
    }
}

}  // namespace game::content
