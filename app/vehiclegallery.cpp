// vehiclegallery: renders the player's vehicle in its three magnet forms on a patch of ground with
// lying parts, through the vehicle camera and close up, into PNGs (a look-check tool for models).
// With "play" it plays the real game scene instead, steering the car to the nearest reachable part and
// back to the hologram when full, and shoots pulling, carrying, the full magnet with the goal arrow, a
// drop and the two larger forms.
// usage: vehiclegallery [output folder] [play [--level N]] [--assets DIR]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/FloatingJoy.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/HologramParts.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/PlayerScript.h"
#include "game/buildphase/QuestPointer.h"
#include "game/content/Content.h"
#include "game/content/Systems.h"
#include "game/content/Vehicle.h"
#include "game/content/models/PartModels.h"
#include "game/content/models/VehicleModels.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"
#include "game/ui/PanelManager.h"

namespace {

// Scene builder of the model gallery, registered and loaded by Models. It looks objects up by name
// afterwards, so the names given here and in BuildVehicle matter.
void BuildStage(engine::Scene& scene) {
    engine::GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    camera.backgroundColor = {0.45f, 0.76f, 0.98f, 1.0f};
    engine::GameObject& sun = scene.CreateGameObject("Sun");
    sun.transform().SetEulerAngles({52.0f, -35.0f, 0.0f});
    sun.AddComponent<engine::Light>();
    auto& ground = scene.CreateGameObject("Ground").AddComponent<engine::MeshRenderer>();
    ground.SetSharedMaterial(engine::Material::Create(engine::ShaderKind::Lit, {0.50f, 0.83f, 0.42f, 1.0f}));
    ground.AddPart(engine::Mesh::Plane(), glm::vec3(0.0f), {80.0f, 1.0f, 80.0f});
    ground.castShadows = false;
    // A few lying parts of the first stages around the car, for scale.
    int n = 0;
    // `n` keeps counting across the stages, so the parts wind around one ring: part 0 lies at (3,
    // 0.55, 2), and part 7, at 6.3 radians and radius 4, has come almost full circle.
    for (int stage = 0; stage < 4; ++stage) {
        for (const std::string& name : game::content::PartVisuals(stage)) {
            const float a = 0.9f * static_cast<float>(n);
            const float r = 3.0f + 0.5f * static_cast<float>(n % 5);
            engine::GameObject* part = scene.engine().templates().Instantiate(
                name, {std::cos(a) * r, 0.55f, std::sin(a) * r + 2.0f});
            // The tutorial's arrow over the first one.
            if (part && n == 0) game::content::BuildPartArrow(scene, &part->transform()).SetActive(true);
            ++n;
        }
    }
    engine::GameObject& directorGo = scene.CreateGameObject("GameManager");
    // Switched off before the component is added, so the director is inactive from the start while
    // BuildVehicle can still take it by reference.
    directorGo.SetActive(false);  // fields only: the gallery has no level to direct
    game::GameManager& director = directorGo.AddComponent<game::GameManager>();
    game::content::VehicleRefs refs = game::content::BuildVehicle(scene, director);
    // Leaves the player camera as the only active one of the three, the one whose distance Models
    // changes for its shots.
    refs.introCam->gameObject().SetActive(false);
    refs.standCam->gameObject().SetActive(false);
    refs.playerCam->gameObject().SetActive(true);
}

// Plays the game scene, steering by the heading the joystick would give, and shoots the moments.
bool PlayTour(engine::Engine& eng, engine::RenderSystem& renderer, const std::string& folder, int level) {
    bool ok = true;
    auto shoot = [&](const std::string& name) {
        if (!renderer.Screenshot(folder + "/" + name + ".png")) ok = false;
    };
    auto runFor = [&](double seconds) {
        const double end = eng.time().unscaledTime() + seconds;
        while (eng.time().unscaledTime() < end) eng.Tick();
    };
    game::content::Register(eng);
    eng.scenes().LoadScene(game::content::kBootScene);
    eng.Run(0.0);
    for (int i = 0;
         i < 2000 && !(eng.scenes().activeScene() && eng.scenes().activeScene()->buildIndex() == 1 &&
                       game::PanelManager::manager);
         ++i)
        eng.Tick();
    if (!game::PanelManager::manager || !game::GameManager::instance) return false;
    if (level > 1 && game::SA::SaveData) {
        // Jump to a later level as the developer panel does: save the index, load the scene again.
        game::SA::SaveData->level = level - 1;
        game::SA::Save();
        const engine::Scene* before = eng.scenes().activeScene();
        game::SA::ReloadScene(1);
        for (int i = 0; i < 2000 && eng.scenes().activeScene() == before; ++i) eng.Tick();
        for (int i = 0; i < 200 && !game::GameManager::instance; ++i) eng.Tick();
        if (!game::GameManager::instance) return false;
    }
    runFor(4.5);
    game::PanelManager::manager->StartGame();
    game::GameManager::instance->StartGame();
    runFor(0.5);
    if (game::LevelTimer::Instance) game::LevelTimer::Instance->timer = 600.0f;

    std::vector<game::Collectables*> parts;
    eng.activeScene().FindObjectsOfType(parts, true);
    bool pulled = false, carried = false, full = false, dropped = false, two = false, crane = false;
    double dropAt = -1.0, twoAt = -1.0, craneAt = -1.0;
    const double end = eng.time().unscaledTime() + 90.0;
    while (eng.time().unscaledTime() < end && !(dropped && two && crane)) {
        game::PlayerScript* p = game::PlayerScript::Instance;
        game::Magnet* m = game::Magnet::Instance;
        if (!p || !m) return false;
        const glm::vec3 here = p->transform().position();
        glm::vec3 goal = here;
        if (m->isFull() || (m->collectedAmount > 0 && dropped == false && m->collectedAmount >= 6)) {
            if (game::HologramParts::Instance) goal = game::HologramParts::Instance->transform().position();
        } else {
            // Parts far from the hologram first, so that a full load shows the goal arrow.
            const glm::vec3 holo =
                game::HologramParts::Instance ? game::HologramParts::Instance->transform().position() : here;
            float best = 1e9f;
            for (game::Collectables* c : parts) {
                if (c->IsCollected() || !c->gameObject().activeInHierarchy()) continue;
                if (game::ToInt(c->GetPartStage()) > game::ToInt(m->GetPartStage())) continue;
                const float far = glm::distance(c->transform().position(), holo) > 24.0f ? 0.0f : 100.0f;
                const float d = glm::distance(c->transform().position(), here) + far;
                if (d < best) best = d, goal = c->transform().position();
            }
        }
        glm::vec3 to = goal - here;
        to.y = 0.0f;
        if (glm::length(to) > 0.3f && !m->dropping()) {
            p->moveDir = glm::normalize(to);
            p->dir = p->moveDir;
        } else {
            p->moveDir = glm::vec3(0.0f);
        }
        eng.Tick();
        const double now = eng.time().unscaledTime();
        if (!pulled)
            for (game::Collectables* c : parts)
                if (c->IsStarted() && !c->IsCollected()) {
                    pulled = true;
                    shoot("play-1-pulling");
                    break;
                }
        if (!carried && m->collectedAmount >= 3) {
            // The floating stick as a thumb would hold it, pushed the way the car drives.
            carried = true;
            game::FloatingJoy* joy = game::FloatingJoy::Instance;
            if (joy && joy->BaseRect && joy->Knob) {
                joy->gameObject().SetActive(true);
                joy->BaseRect->SetAnchoredPosition({360.0f, 300.0f});
                joy->Knob->SetAnchoredPosition(glm::vec2(p->moveDir.x, p->moveDir.z) * 100.0f);
                eng.Tick();
            }
            shoot("play-2-carrying");
            if (joy) joy->gameObject().SetActive(false);
        }
        if (!full && m->isFull() && game::QuestPointer::Instance && game::QuestPointer::Instance->arrow &&
            game::QuestPointer::Instance->arrow->activeSelf())
            full = true, shoot("play-3-full-arrow");
        if (dropAt < 0.0 && m->dropping()) dropAt = now;
        if (!dropped && dropAt > 0.0 && now > dropAt + 0.35) dropped = true, shoot("play-4-drop");
        if (twoAt < 0.0 && m->inStage2Form()) twoAt = now;
        if (!two && twoAt > 0.0 && now > twoAt + 2.5) two = true, shoot("play-5-twohead");
        if (craneAt < 0.0 && m->inStage3Form()) craneAt = now;
        if (!crane && craneAt > 0.0 && now > craneAt + 2.5) crane = true, shoot("play-6-crane");
        // Forms come late in a real level; bring them on once the first drop is seen.
        if (dropped && !m->inStage2Form()) m->UpgradePartStage(1);
        if (two && !m->inStage3Form()) m->UpgradePartStage(2);
    }
    return ok && dropped;
}

// Declared ahead because main calls it; the body follows in a second unnamed namespace block,
// which is the same namespace within this source file.
int Models(engine::Engine& eng, engine::RenderSystem& renderer, const std::string& folder);

}  // namespace

int main(int argc, char** argv) {
    // The first argument is taken as the folder whatever it says, so "play" and the options have
    // to come after one.
    const std::string folder = argc > 1 ? argv[1] : "/tmp/vehicle-gallery";
    bool play = false;
    int level = 1;
    std::string assetsOption;
    // Arguments that match nothing are skipped without a message. atoi turns text that is no
    // number into 0, which, like 1, makes no jump to another level.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "play")
            play = true;
        else if (arg == "--level" && i + 1 < argc)
            level = std::atoi(argv[++i]);
        else if (arg == "--assets" && i + 1 < argc)
            assetsOption = argv[++i];
    }
    std::string error;
    const std::string assets = engine::LocateGameAssets(assetsOption, argv[0], error);
    if (assets.empty()) {
        std::fprintf(stderr, "vehiclegallery: %s\n", error.c_str());
        return 2;
    }
    engine::SdlOptions options;
    options.dataDir = folder + "/data";  // a save of its own, never the player's
    auto platform = engine::SdlPlatform::Create(options, error);
    if (!platform) {
        std::fprintf(stderr, "vehiclegallery: %s\n", error.c_str());
        return 1;
    }
    int result = 0;
    {
        // Lives in this inner block so that the engine and its systems are destroyed before
        // ResetProcessState clears the process-wide state, and while the platform they use still
        // exists.
        engine::Engine eng(*platform, {assets, 1});
        game::content::InstallSystems(eng);
        engine::GlContextInfo context;
        context.loader = &engine::SdlPlatform::GlGetProcAddress;
        // The callback keeps a plain pointer; it stays valid because the platform outlives the
        // engine.
        engine::SdlPlatform* window = platform.get();
        context.drawableSize = [window] { return window->DrawableSize(); };
        auto* renderer = engine::RenderSystem::Install(eng, context, &error);
        if (!renderer) {
            std::fprintf(stderr, "vehiclegallery: %s\n", error.c_str());
            return 1;
        }
        if (play) {
            result = PlayTour(eng, *renderer, folder, level) ? 0 : 1;
        } else {
            // The gallery loads no game scene, so it registers just the part templates BuildStage
            // instantiates; PlayTour registers the game's content itself.
            game::content::RegisterPartTemplates(eng);
            result = Models(eng, *renderer, folder);
        }
    }
    game::ResetProcessState();
    return result;
}

namespace {
int Models(engine::Engine& eng, engine::RenderSystem& renderer, const std::string& folder) {
    int result = 0;
    {
        eng.scenes().Register(0, "Gallery", BuildStage);
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
        for (int i = 0; i < 10; ++i) eng.Tick();

        game::Magnet* magnet = game::Magnet::Instance;
        auto* vcam = eng.activeScene().Find("VCam Player")->GetComponent<engine::VirtualCamera>();
        engine::Transform* model = &eng.activeScene().Find("Model")->transform();
        const glm::vec3 ahead = vcam->followOffset;
        auto shoot = [&](const std::string& name) {
            // Close-ups look at the car itself, not ahead of it.
            vcam->followOffset = vcam->cameraDistance < 10.0f ? glm::vec3(0.0f, 1.2f, 0.0f) : ahead;
            for (int i = 0; i < 150; ++i) eng.Tick();
            if (!renderer.Screenshot(folder + "/" + name + ".png")) result = 1;
        };
        const float base = vcam->cameraDistance;
        shoot("1-car");
        if (model) model->SetLocalRotation(glm::angleAxis(glm::radians(-50.0f), glm::vec3(0, 1, 0)));
        vcam->cameraDistance = 6.0f;
        shoot("2-car-close");
        magnet->UpgradePartStage(1);
        vcam->cameraDistance = base + 2.0f;
        shoot("3-twohead");
        vcam->cameraDistance = 6.5f;
        shoot("4-twohead-close");
        magnet->UpgradePartStage(2);
        vcam->cameraDistance = base + 6.0f;
        shoot("5-crane");
        vcam->cameraDistance = 9.0f;
        shoot("6-crane-close");
        // The goal arrow steering towards a goal behind and to the left of the car.
        if (game::QuestPointer* arrow = game::QuestPointer::Instance) {
            engine::GameObject& goal = eng.activeScene().CreateGameObject("Goal");
            goal.transform().SetPosition({-25.0f, 0.0f, -20.0f});
            arrow->targetPosition = &goal.transform();
            arrow->StartArrow();
            vcam->cameraDistance = base;
            shoot("7-goal-arrow");
        }
    }
    return result;
}
}  // namespace
