// vehiclegallery: renders the player's vehicle in its three magnet forms on a patch of ground with
// lying parts, through the vehicle camera and close up, into PNGs (a look-check tool for models).
// usage: vehiclegallery [output folder] [asset folder]
#include <cstdio>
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
#include "game/build/GameManager.h"
#include "game/build/Magnet.h"
#include "game/content/Systems.h"
#include "game/content/Vehicle.h"
#include "game/content/models/PartModels.h"
#include "game/frame/ProcessState.h"

namespace {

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
    for (int stage = 0; stage < 4; ++stage) {
        for (const std::string& name : game::content::PartVisuals(stage)) {
            const float a = 0.9f * static_cast<float>(n);
            const float r = 3.0f + 0.5f * static_cast<float>(n % 5);
            scene.engine().templates().Instantiate(name, {std::cos(a) * r, 0.55f, std::sin(a) * r + 2.0f});
            ++n;
        }
    }
    engine::GameObject& directorGo = scene.CreateGameObject("GameManager");
    directorGo.SetActive(false);  // fields only: the gallery has no level to direct
    game::GameManager& director = directorGo.AddComponent<game::GameManager>();
    game::content::VehicleRefs refs = game::content::BuildVehicle(scene, director);
    refs.introCam->gameObject().SetActive(false);
    refs.standCam->gameObject().SetActive(false);
    refs.playerCam->gameObject().SetActive(true);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp/vehicle-gallery";
    std::string error;
    const std::string assets = engine::LocateGameAssets(argc > 2 ? argv[2] : "", argv[0], error);
    if (assets.empty()) {
        std::fprintf(stderr, "vehiclegallery: %s\n", error.c_str());
        return 2;
    }
    engine::SdlOptions options;
    auto platform = engine::SdlPlatform::Create(options, error);
    if (!platform) {
        std::fprintf(stderr, "vehiclegallery: %s\n", error.c_str());
        return 1;
    }
    int result = 0;
    {
        engine::Engine eng(*platform, {assets, 1});
        game::content::InstallSystems(eng);
        engine::GlContextInfo context;
        context.loader = &engine::SdlPlatform::GlGetProcAddress;
        engine::SdlPlatform* window = platform.get();
        context.drawableSize = [window] { return window->DrawableSize(); };
        auto* renderer = engine::RenderSystem::Install(eng, context, &error);
        if (!renderer) {
            std::fprintf(stderr, "vehiclegallery: %s\n", error.c_str());
            return 1;
        }
        game::content::RegisterPartTemplates(eng);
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
            if (!renderer->Screenshot(folder + "/" + name + ".png")) result = 1;
        };
        const float base = vcam->cameraDistance;
        shoot("1-car");
        if (model) model->localRotation = glm::angleAxis(glm::radians(-50.0f), glm::vec3(0, 1, 0));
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
    }
    game::ResetProcessState();
    return result;
}
