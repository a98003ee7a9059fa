#include "game/content/Backdrop.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/ui/FOVScaler.h"

namespace game::content {

namespace {

using engine::Material;
using engine::Mesh;
using engine::ShaderKind;

engine::MeshRenderer& Model(engine::Scene& scene, const std::string& name, glm::vec3 position, glm::vec4 color,
                            engine::Transform* parent = nullptr) {
    engine::GameObject& go = scene.CreateGameObject(name, parent);
    go.transform().SetLocalPosition(position);
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterial(Material::Create(ShaderKind::Lit, color, name));
    return r;
}

}  // namespace

void BuildBackdrop(engine::Scene& scene, bool stage) {
    engine::GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0.0f, 10.5f, -12.0f});
    cam.transform().LookAt({0.0f, 0.6f, 1.5f});
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.fieldOfView = 52.0f;
    // Keeps the island's width in view on every phone: 52 degrees vertical on a 9:16 screen.
    cam.AddComponent<FOVScaler>().defaultFOV = FOVScaler::HorizontalForVertical(52.0f, 9.0f / 16.0f);
    camera.backgroundColor = {0.45f, 0.76f, 0.98f, 1.0f};
    camera.horizonColor = {0.84f, 0.94f, 1.0f, 1.0f};

    engine::GameObject& sun = scene.CreateGameObject("Sun");
    sun.transform().SetEulerAngles({52.0f, -35.0f, 0.0f});
    sun.AddComponent<engine::Light>();

    // The island: sand rim under a grass top, and the sea far around.
    // Ground pieces only receive shadows: casting them would cost a shadow pass for nothing.
    struct Ground {
        const char* name;
        glm::vec3 at;
        glm::vec4 color;
        const Mesh& mesh;
        glm::vec3 scale;
    };
    const Ground grounds[] = {
        {"Sea", {0.0f, -0.6f, 0.0f}, {0.30f, 0.62f, 0.95f, 1.0f}, Mesh::Plane(), {120.0f, 1.0f, 120.0f}},
        {"Sand", {0.0f, -0.35f, 2.0f}, {0.98f, 0.88f, 0.62f, 1.0f}, Mesh::Cylinder(), {19.0f, 0.5f, 19.0f}},
        {"Grass", {0.0f, -0.05f, 2.0f}, {0.50f, 0.83f, 0.42f, 1.0f}, Mesh::Cylinder(), {17.0f, 0.2f, 17.0f}},
    };
    for (const Ground& g : grounds) {
        if (!stage && &g != &grounds[0]) break;  // the sea only
        engine::MeshRenderer& r = Model(scene, g.name, g.at, g.color);
        r.castShadows = false;
        // Without the stage the level builds its own ground over a wider sea of the same colour:
        // this one would only rasterise the screen's lower part once more to fail the depth test.
        // The object stays (empty), so the scene holds the same objects in the same order.
        if (stage) r.AddPart(g.mesh, glm::vec3(0.0f), g.scale);
    }
    if (!stage) return;

    // The hologram pad with a waiting robot on it.
    Model(scene, "Pad", {0.0f, 0.1f, 3.0f}, {0.22f, 0.26f, 0.40f, 1.0f})
        .AddPart(Mesh::Cylinder(), glm::vec3(0.0f), glm::vec3(3.2f, 0.2f, 3.2f));
    Model(scene, "PadRing", {0.0f, 0.22f, 3.0f}, {0.35f, 0.95f, 1.0f, 1.0f})
        .AddPart(Mesh::Cylinder(), glm::vec3(0.0f), glm::vec3(2.6f, 0.06f, 2.6f));
    engine::GameObject& robot = scene.CreateGameObject("Robot");
    robot.transform().SetLocalPosition({0.0f, 0.3f, 3.0f});
    robot.transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    const glm::vec4 body{0.98f, 0.55f, 0.18f, 1.0f}, metal{0.86f, 0.89f, 0.95f, 1.0f}, dark{0.16f, 0.19f, 0.3f, 1.0f};
    Model(scene, "Legs", {0.0f, 0.0f, 0.0f}, metal, &robot.transform())
        .AddPart(Mesh::RoundedBox(), {-0.35f, 0.55f, 0.0f}, {0.38f, 1.1f, 0.45f});
    robot.transform().Find("Legs")->gameObject().GetComponent<engine::MeshRenderer>()->AddPart(
        Mesh::RoundedBox(), {0.35f, 0.55f, 0.0f}, {0.38f, 1.1f, 0.45f});
    Model(scene, "Body", {0.0f, 1.65f, 0.0f}, body, &robot.transform())
        .AddPart(Mesh::RoundedBox(), glm::vec3(0.0f), {1.4f, 1.2f, 0.95f});
    auto& arms = Model(scene, "Arms", {0.0f, 1.7f, 0.0f}, metal, &robot.transform());
    arms.AddPart(Mesh::Capsule(), {-0.95f, -0.1f, 0.0f}, {0.32f, 0.6f, 0.32f});
    arms.AddPart(Mesh::Capsule(), {0.95f, -0.1f, 0.0f}, {0.32f, 0.6f, 0.32f});
    Model(scene, "Head", {0.0f, 2.65f, 0.0f}, body, &robot.transform())
        .AddPart(Mesh::RoundedBox(), glm::vec3(0.0f), {0.85f, 0.65f, 0.75f});
    auto& eyes = Model(scene, "Eyes", {0.0f, 2.7f, 0.38f}, dark, &robot.transform());
    eyes.AddPart(Mesh::Sphere(), {-0.2f, 0.0f, 0.0f}, glm::vec3(0.16f));
    eyes.AddPart(Mesh::Sphere(), {0.2f, 0.0f, 0.0f}, glm::vec3(0.16f));
    Model(scene, "Antenna", {0.0f, 3.1f, 0.0f}, {0.35f, 0.95f, 1.0f, 1.0f}, &robot.transform())
        .AddPart(Mesh::Sphere(), glm::vec3(0.0f), glm::vec3(0.18f));

    // Scattered robot parts, as a level would have them.
    struct Scatter {
        glm::vec3 at;
        glm::vec4 color;
        int shape;
    };
    const Scatter scatter[] = {
        {{-5.5f, 0.35f, -1.0f}, {0.95f, 0.30f, 0.32f, 1.0f}, 0}, {{-3.0f, 0.35f, -3.5f}, {1.0f, 0.82f, 0.20f, 1.0f}, 1},
        {{4.5f, 0.35f, -2.0f}, {0.55f, 0.45f, 0.95f, 1.0f}, 2},  {{6.0f, 0.35f, 1.5f}, {0.27f, 0.82f, 0.42f, 1.0f}, 0},
        {{-6.5f, 0.35f, 3.5f}, {0.35f, 0.75f, 1.0f, 1.0f}, 2},   {{2.5f, 0.35f, -4.5f}, {0.98f, 0.55f, 0.18f, 1.0f}, 1},
        {{-1.0f, 0.35f, -6.0f}, {0.86f, 0.89f, 0.95f, 1.0f}, 0}, {{5.0f, 0.35f, 5.5f}, {1.0f, 0.82f, 0.20f, 1.0f}, 2},
    };
    int n = 0;
    for (const Scatter& s : scatter) {
        auto& part = Model(scene, "Part " + std::to_string(n++), s.at, s.color);
        switch (s.shape) {
            case 0: part.AddPart(Mesh::RoundedBox(), glm::vec3(0.0f), glm::vec3(0.7f)); break;
            case 1: part.AddPart(Mesh::Cylinder(), glm::vec3(0.0f), {0.55f, 0.7f, 0.55f}); break;
            default: part.AddPart(Mesh::Sphere(), glm::vec3(0.0f), glm::vec3(0.75f)); break;
        }
        part.transform().SetEulerAngles({0.0f, 37.0f * n, 0.0f});
    }
}

}  // namespace game::content
