// combatgallery: pictures of the arena's combat content for look checks, drawn offscreen at phone
// size — the enemy robots beside the player's robots, their attack poses, broken limbs, the guns,
// pick-ups and projectiles. Usage: combatgallery [--assets DIR] [--out DIR] [--size WxH]
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Core.h"
#include "engine/motion/Animator.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/arena/Bullet.h"
#include "game/arena/PowerUpHandler.h"
#include "game/arena/Robot.h"
#include "game/arena/RobotParts.h"
#include "game/content/Arena.h"
#include "game/content/HologramRobots.h"
#include "game/content/Systems.h"
#include "game/content/models/CombatModels.h"
#include "game/content/models/CombatParts.h"
#include "game/frame/ProcessState.h"

#ifndef MAGBOTS_ASSET_DIR
#define MAGBOTS_ASSET_DIR "assets"
#endif

namespace {

using namespace game::content;
using engine::GameObject;

constexpr int kShotScene = 41;

void Stage(engine::Scene& scene, glm::vec3 eye, glm::vec3 at, float fov, float floor) {
    GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition(eye);
    cam.transform().LookAt(at);
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.fieldOfView = fov;
    camera.backgroundColor = {0.45f, 0.76f, 0.98f, 1.0f};
    camera.horizonColor = {0.84f, 0.94f, 1.0f, 1.0f};
    GameObject& sun = scene.CreateGameObject("Sun");
    sun.transform().SetEulerAngles({52.0f, -35.0f, 0.0f});
    sun.AddComponent<engine::Light>();
    GameObject& ground = scene.CreateGameObject("Ground");
    auto& r = ground.AddComponent<engine::MeshRenderer>(engine::Mesh::Plane(),
                                                        combat::Flat({0.86f, 0.88f, 0.93f, 1.0f}));
    r.castShadows = false;
    ground.transform().SetLocalScale({floor, 1.0f, floor});
}

// A robot put on show: its own steering and attacks off, the bar shown with a value, and the
// animator held in `state` at `time` seconds.
GameObject* Show(engine::Scene& scene, const std::string& name, glm::vec3 at, float yaw,
                 const char* state = nullptr, float time = 0.0f, int breaks = 0) {
    GameObject* go =
        scene.engine().templates().Instantiate(name, at, engine::Transform::Euler({0.0f, yaw, 0.0f}));
    if (!go) return nullptr;
    auto* robot = go->GetComponent<game::Robot>();
    if (robot) {
        robot->SetEnabled(false);
        if (GameObject* canvas = robot->hpCanvas.get()) canvas->SetActive(true);
        if (auto* t = robot->hpText.get()) t->SetText(breaks > 0 ? "23" : "80");
        if (auto* f = robot->fillHp.get()) f->SetFillAmount(breaks > 0 ? 0.3f : 0.8f);
    }
    if (auto* parts = go->GetComponent<game::RobotParts>(); parts && breaks > 0) {
        parts->Awake();
        parts->TakeDamage(breaks);
    }
    if (auto* a = go->GetComponent<engine::Animator>(); a && state) {
        a->SetBool("shoot", std::string_view(state) == "Shoot");
        a->SetBool("move", std::string_view(state) == "Walk");
        a->Play(state);
        a->Advance(time);
        a->speed = 0.0f;
    }
    return go;
}

// The player's robot of a hologram template, shown on its own.
GameObject* ShowPlayer(engine::Scene& scene, const std::string& hologram, glm::vec3 at) {
    GameObject* root = scene.engine().templates().Instantiate(hologram, at);
    if (!root) return nullptr;
    for (engine::Transform* c : root->transform().children())
        if (c->gameObject().name != "playerRobot") c->gameObject().SetActive(false);
    if (engine::Transform* robot = root->transform().Find("playerRobot")) {
        if (auto* r = robot->gameObject().GetComponent<game::Robot>()) r->SetEnabled(false);
        if (auto* p = robot->gameObject().GetComponent<game::RobotParts>()) {
            p->SetEnabled(false);
            for (auto& piece : p->allParts)
                if (piece) piece->SetActive(true);
        }
        robot->gameObject().SetActive(true);
    }
    return root;
}

// The enemies in two rows, facing the camera.
void Enemies(engine::Scene& scene) {
    const auto& enemies = EnemyTemplateNames();
    const glm::vec3 places[] = {{-2.6f, 0.0f, 3.5f},
                                {0.0f, 0.0f, 3.5f},
                                {2.6f, 0.0f, 3.5f},
                                {-1.5f, 0.0f, -1.0f},
                                {1.6f, 0.0f, -1.0f}};
    for (std::size_t i = 0; i < enemies.size() && i < 5; ++i) Show(scene, enemies[i], places[i], 195.0f);
    Stage(scene, {0.0f, 8.0f, -15.0f}, {0.0f, 1.5f, 1.5f}, 40.0f, 40.0f);
}

// The player's robot of every hologram design, armed with the minigun.
void Players(engine::Scene& scene) {
    const auto& players = HologramTemplateNames();
    for (std::size_t i = 0; i < players.size(); ++i)
        ShowPlayer(scene, players[i], {(static_cast<float>(i) - 1.0f) * 2.6f, 0.0f, (i == 1) ? 2.5f : 0.0f});
    Stage(scene, {0.0f, 7.0f, -13.0f}, {0.0f, 1.6f, 1.0f}, 40.0f, 40.0f);
}

// Starts one boost on the player's robot below it at its first frame (the handler has its tuning
// by then).
class BoostAtStart : public engine::Component {
public:
    int kind = 0;  // 0 shield, 1 damage, 2 fire rate
    void Start() override {
        std::vector<game::PowerUpHandler*> handlers;
        gameObject().GetComponentsInChildren(handlers, false);
        for (game::PowerUpHandler* h : handlers) {
            if (kind == 0) h->ShieldBoost();
            if (kind == 1) h->DamageBoost();
            if (kind == 2) h->FireRate();
        }
    }
};

// The three timed boosts running (shield, damage, fire rate, left to right).
void Boosts(engine::Scene& scene) {
    const std::string& design = HologramTemplateNames().front();
    for (int i = 0; i < 3; ++i)
        if (GameObject* root = ShowPlayer(scene, design, {(static_cast<float>(i) - 1.0f) * 3.8f, 0.0f, 0.0f}))
            root->AddComponent<BoostAtStart>().kind = i;
    Stage(scene, {0.0f, 11.0f, -15.0f}, {0.0f, 1.2f, 0.0f}, 40.0f, 40.0f);
}

// Attack poses seen from the side (shoot, kick, punch, walk, the dog's bite) and a robot with broken
// limbs that has dropped its gun.
void Poses(engine::Scene& scene) {
    Show(scene, "Enemy/Gunner", {-2.0f, 0.0f, 5.0f}, 90.0f, "Shoot", 0.1f);
    Show(scene, "Enemy/Flamer", {-2.0f, 0.0f, 1.5f}, 90.0f, "Melee", 0.26f);
    Show(scene, "Enemy/Brute", {-2.0f, 0.0f, -2.0f}, 90.0f, "Punch", 0.2f);
    Show(scene, "Enemy/Sniper", {2.2f, 0.0f, 5.0f}, 90.0f, "Walk", 0.17f);
    Show(scene, "Enemy/Dog", {2.2f, 0.0f, 1.5f}, 90.0f, "Idle", 0.72f);
    Show(scene, "Enemy/Gunner", {2.2f, 0.0f, -2.0f}, 200.0f, "Idle", 0.5f, 3);
    Stage(scene, {0.0f, 11.0f, -16.0f}, {0.0f, 1.4f, 1.5f}, 44.0f, 40.0f);
}

// Weapon pick-ups (two rows), power-ups (two rows) and the three projectiles with their trails.
void Pickups(engine::Scene& scene) {
    auto& t = scene.engine().templates();
    const char* weapons[] = {"Pickup/Weapon/minigun", "Pickup/Weapon/flamethrower", "Pickup/Weapon/lasergun",
                             "Pickup/Weapon/punch"};
    for (int i = 0; i < 4; ++i)
        t.Instantiate(weapons[i], {(i % 2 == 0 ? -1.4f : 1.4f), 0.0f, i < 2 ? 7.0f : 4.6f},
                      engine::Transform::Euler({0.0f, 60.0f, 0.0f}));
    const char* powers[] = {"PowerUp/shield", "PowerUp/damageBoost", "PowerUp/fireRate", "PowerUp/health"};
    for (int i = 0; i < 4; ++i)
        t.Instantiate(powers[i], {(i % 2 == 0 ? -1.2f : 1.2f), 1.0f, i < 2 ? 2.2f : 0.2f});
    // Projectiles in flight to the right, their trails streaming out behind.
    const char* shots[] = {"Bullet/Minigun", "Bullet/Flame", "Bullet/Laser"};
    for (int i = 0; i < 3; ++i) {
        GameObject* b = t.Instantiate(shots[i], {0.6f, 1.2f, -1.4f - 1.0f * static_cast<float>(i)},
                                      engine::Transform::Euler({0.0f, 90.0f, 0.0f}));
        if (!b) continue;
        if (auto* bullet = b->GetComponent<game::Bullet>()) {
            bullet->SetEnabled(false);
            if (auto* trail = bullet->trail.get()) {
                trail->Play();
                for (int f = 0; f < 14; ++f) {
                    b->transform().Translate({0.1f, 0.0f, 0.0f});
                    trail->Simulate(1.0f / 60.0f);
                }
            }
        }
    }
    Stage(scene, {0.0f, 9.5f, -9.5f}, {0.0f, 0.8f, 2.4f}, 50.0f, 40.0f);
}

// A fight in the shipped arena, seen about where the robot camera follows the player's robot: the
// player's robot against three enemies, shots in flight, bars and name tags over the heads.
void Fight(engine::Scene& scene) {
    const ArenaRefs arena = BuildArena(scene);
    BuildCombatPools(scene);
    // A clear stretch of floor in front of the middle cover.
    const glm::vec3 centre =
        (arena.root ? arena.root->transform().position() : glm::vec3(0.0f, 0.0f, 70.0f)) +
        glm::vec3(-5.0f, 0.0f, -7.0f);
    GameObject* holo =
        scene.engine().templates().Instantiate("Hologram/Strider", centre + glm::vec3(0.0f, -0.25f, -3.0f));
    if (holo)
        if (engine::Transform* robot = holo->transform().Find("playerRobot")) {
            robot->SetParent(nullptr, true);
            robot->gameObject().SetActive(true);
            for (engine::Transform* c : holo->transform().children()) c->gameObject().SetActive(false);
        }
    const char* enemies[] = {"Enemy/Gunner", "Enemy/Sniper", "Enemy/Dog"};
    const glm::vec3 places[] = {{-2.2f, 0.0f, 0.2f}, {2.4f, 0.0f, 0.8f}, {0.3f, 0.0f, -0.9f}};
    for (int i = 0; i < 3; ++i)
        if (GameObject* e = scene.engine().templates().Instantiate(enemies[i], centre + places[i]))
            if (auto* r = e->GetComponent<game::Robot>()) r->AIhpUpgrade(0);
    Stage(scene, centre + glm::vec3(0.0f, 13.0f, -13.0f), centre + glm::vec3(0.0f, 0.0f, 0.5f), 50.0f, 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets = MAGBOTS_ASSET_DIR, out = "out/combatgallery";
    int width = 405, height = 720;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: combatgallery [--assets DIR] [--out DIR] [--size WxH]\n");
            return 2;
        }
    }
    std::filesystem::create_directories(out);
    engine::SdlOptions options;
    options.size = {width, height};
    options.vsync = false;
    std::string error;
    auto platform = engine::SdlPlatform::Create(options, error);
    if (!platform) {
        std::fprintf(stderr, "combatgallery: no window: %s\n", error.c_str());
        return 1;
    }
    int failures = 0;
    {
        engine::Engine eng(*platform, {assets, 7});
        InstallSystems(eng);
        engine::GlContextInfo context;
        context.loader = &engine::SdlPlatform::GlGetProcAddress;
        engine::SdlPlatform* window = platform.get();
        context.drawableSize = [window] { return window->DrawableSize(); };
        engine::RenderSystem* render = engine::RenderSystem::Install(eng, context, &error);
        if (!render) {
            std::fprintf(stderr, "combatgallery: cannot draw: %s\n", error.c_str());
            return 1;
        }
        RegisterCombatTemplates(eng);
        RegisterHologramTemplates(eng);
        auto shoot = [&](const std::string& name, engine::SceneBuilder builder, int frames = 4) {
            eng.scenes().Register(kShotScene, name, std::move(builder));
            eng.scenes().LoadScene(kShotScene);
            for (int f = 0; f < frames; ++f) eng.Tick();
            const std::string path = out + "/" + name + ".png";
            if (render->Screenshot(path)) {
                std::printf("%s\n", path.c_str());
            } else {
                std::fprintf(stderr, "combatgallery: could not write %s\n", path.c_str());
                ++failures;
            }
        };
        shoot("enemies", Enemies);
        shoot("players", Players);
        shoot("poses", Poses);
        shoot("pickups", Pickups);
        shoot("fight", Fight, 80);
        shoot("boosts", Boosts, 20);
    }
    game::ResetProcessState();
    return failures == 0 ? 0 : 1;
}
