// levelshots: pictures of the level content for designers and docs, drawn offscreen — a gallery of
// every part visual by stage, a gallery of the props, and a top view plus a driver's view of each
// level template. Usage: levelshots [--assets DIR] [--out DIR] [--size WxH] [--only gallery|props|levels|N]
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Core.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/RenderSystem.h"
#include "game/content/Systems.h"
#include "game/levels/LevelLoader.h"
#include "game/content/models/PartModels.h"
#include "game/content/models/PropModels.h"
#include "game/frame/ProcessState.h"

#ifndef MAGBOTS_ASSET_DIR
#define MAGBOTS_ASSET_DIR "assets"
#endif

namespace {

using namespace game::content;

// Shared by all shots: main registers each builder under this one id and loads it at once, so
// pictures are taken one after another.
constexpr int kShotScene = 40;

// Adds the sun as well as the camera, so a builder calls this once per scene. The camera comes
// back by reference because the top view of a level still has to switch it to orthographic.
engine::Camera& AddCamera(engine::Scene& scene, glm::vec3 at, glm::vec3 lookAt, float fov) {
    engine::GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition(at);
    cam.transform().LookAt(lookAt);
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.fieldOfView = fov;
    camera.backgroundColor = {0.45f, 0.76f, 0.98f, 1.0f};
    camera.horizonColor = {0.84f, 0.94f, 1.0f, 1.0f};
    camera.farClipPlane = 400.0f;
    engine::GameObject& sun = scene.CreateGameObject("Sun");
    sun.transform().SetEulerAngles({52.0f, -35.0f, 0.0f});
    sun.AddComponent<engine::Light>();
    return camera;
}

// Every part visual, one row per stage (stage 1 nearest), each with the outline a lying part shows.
void BuildPartGallery(engine::Scene& scene) {
    // Centre of the current row while the loop runs. Afterwards it lies one step beyond the last
    // row, and the ground size and camera position below are derived from that total.
    float z = 0.0f;
    for (int s = 0; s < 11; ++s) {
        const float r = PartRadius(s);
        const auto& names = PartVisuals(s);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Centres the row on x = 0 with a gap of 1.2 between neighbouring diameters. Three
            // visuals of radius 0.5 are spaced 2.2 apart and land at -2.2, 0 and 2.2. With an
            // empty list the unsigned size() - 1 is never evaluated, since the loop body does not
            // run.
            const float x =
                (static_cast<float>(i) - 0.5f * static_cast<float>(names.size() - 1)) * (2.0f * r + 1.2f);
            engine::GameObject* part =
                scene.engine().templates().Instantiate(names[i], {x, kPartLyingHeight, z});
            if (!part) continue;
            part->transform().SetEulerAngles({0.0f, 25.0f, 0.0f});
            auto& outline = part->AddComponent<engine::OutlineHighlight>();
            // Alternates by row: white for stages 1, 3, 5 and so on, red for the even ones, as s
            // counts from 0.
            outline.outlineColor = s % 2 == 0 ? glm::vec4(1.0f) : glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
            // Widens by 8% of the base per stage, from 0.05 at stage 1 to 0.09 at stage 11.
            outline.outlineWidth = 0.05f * (1.0f + 0.08f * static_cast<float>(s));
        }
        z += 2.0f * r + 0.9f;
    }
    BuildGround(scene, nullptr, GroundShape::rect, GroundTheme::grass, {16.0f, z + 6.0f},
                {0.0f, z * 0.5f - 1.0f});
    // Height and distance both scale with the summed row depth, so the view backs away as rows are
    // added or radii grow.
    AddCamera(scene, {0.0f, z * 0.95f + 2.0f, -z * 0.42f - 3.0f}, {0.0f, 0.0f, z * 0.47f}, 50.0f);
}

// Lays the props out four to a row, 5 units apart both ways, with the rows going away from the
// camera.
void BuildPropGallery(engine::Scene& scene) {
    const auto& names = PropNames();
    const int perRow = 4;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The four columns fall at -7.5, -2.5, 2.5 and 7.5. The 1.5 is half of perRow - 1, so it
        // must change along with perRow.
        const float x = (static_cast<float>(i % perRow) - 1.5f) * 5.0f;
        const float z = static_cast<float>(i / perRow) * 5.0f;
        scene.engine().templates().Instantiate(names[i], {x, 0.0f, z},
                                               engine::Transform::Euler({0.0f, 20.0f, 0.0f}));
    }
    // Rounds the row count up so that a partly filled last row still counts: 9 props give (9 + 3)
    // / 4 = 3 rows and a depth of 15.
    const float depth = static_cast<float>((names.size() + perRow - 1) / perRow) * 5.0f;
    // Rows run from z = 0 to depth - 5, so their midpoint is depth * 0.5 - 2.5; for three rows
    // that is 5.
    BuildGround(scene, nullptr, GroundShape::rounded, GroundTheme::grass, {24.0f, depth + 6.0f},
                {0.0f, depth * 0.5f - 2.5f});
    AddCamera(scene, {0.0f, depth + 6.0f, -depth * 0.45f - 6.0f}, {0.0f, 0.0f, depth * 0.45f}, 50.0f);
}

// Selects one picture of a level: from above when top is true, otherwise the driver's view.
struct LevelShot {
    std::string asset;
    bool top = true;
};

void BuildLevelShot(engine::Scene& scene, const LevelShot& shot) {
    Diagnostics d;
    engine::GameObject* root = InstantiateLevelAsset(scene, shot.asset, d);
    if (!root) return;
    const auto* bounds = root->GetComponent<LevelBounds>();
    // Each clamp is a pair with the low end in x and the high end in y. A level root without
    // LevelBounds gets the fixed ranges, which put the centre at (0, 0, -3).
    const glm::vec2 cx = bounds ? bounds->xClamp : glm::vec2(-12.0f, 12.0f);
    const glm::vec2 cz = bounds ? bounds->zClamp : glm::vec2(-20.0f, 14.0f);
    const glm::vec3 centre(0.5f * (cx.x + cx.y), 0.0f, 0.5f * (cz.x + cz.y));
    if (shot.top) {
        // Half the vertical extent to show. The width is turned into the height it needs in a 9:16
        // portrait picture, the larger of that and the depth wins, and 4 is added as margin. For
        // the fallback ranges, 24 wide needs 42.67, which beats the depth of 34, so half is about
        // 25.3.
        const float half = 0.5f * std::max((cx.y - cx.x) * 16.0f / 9.0f, cz.y - cz.x) + 4.0f;
        // Leans about 18 degrees off vertical, 20 back for 60 up. The projection is orthographic,
        // so the distance does not affect the scale; only half does.
        engine::Camera& cam = AddCamera(scene, centre + glm::vec3(0.0f, 60.0f, -20.0f), centre, 40.0f);
        cam.orthographic = true;
        cam.orthographicSize = half;
    } else {
        // About where the vehicle camera stands: behind and above the start, looking ahead.
        engine::GameObject* start = scene.Find("PlayerSpawner", true);
        const glm::vec3 at = start ? start->transform().position() : centre;
        AddCamera(scene, at + glm::vec3(0.0f, 12.0f, -9.0f), at + glm::vec3(0.0f, 0.0f, 3.0f), 52.0f);
    }
}

}  // namespace

// Returns 2 for bad arguments, 1 when the window or renderer cannot be had or a picture could not
// be written, and 0 otherwise. A failed picture is counted and the remaining ones are still taken.
int main(int argc, char** argv) {
    std::string assets = MAGBOTS_ASSET_DIR, out = "out/levelshots", only, size;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Consumes the following argument by advancing the loop's own i, and returns false when
        // there is none.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        // Short-circuiting means value() runs only for the flag that matched. A flag at the end of
        // the line without its value therefore falls through to the usage message.
        if ((a == "--assets" && value(assets)) || (a == "--out" && value(out)) ||
            (a == "--only" && value(only)) || (a == "--size" && value(size)))
            continue;
        std::fprintf(
            stderr,
            "usage: levelshots [--assets DIR] [--out DIR] [--size WxH] [--only gallery|props|levels|N]\n");
        return 2;
    }
    std::filesystem::create_directories(out);
    engine::SdlOptions options;
    options.size = {720, 1280};
    if (!size.empty()) {
        const auto parsed = engine::ParseWindowSize(size);
        if (!parsed) {
            std::fprintf(stderr, "levelshots: --size takes WxH, not \"%s\"\n", size.c_str());
            return 2;
        }
        options.size = *parsed;
    }
    options.vsync = false;
    std::string error;
    auto platform = engine::SdlPlatform::Create(options, error);
    if (!platform) {
        std::fprintf(stderr, "levelshots: no window: %s\n", error.c_str());
        return 1;
    }
    int failures = 0;
    {
        // Lives in its own block so that it is destroyed before the process state is reset and
        // before the platform it refers to.
        engine::Engine eng(*platform, {assets, 7});
        InstallSystems(eng);
        engine::GlContextInfo context;
        context.loader = &engine::SdlPlatform::GlGetProcAddress;
        // The callback holds a plain pointer, which stays valid because platform is declared
        // outside this block and outlives the engine.
        engine::SdlPlatform* window = platform.get();
        context.drawableSize = [window] { return window->DrawableSize(); };
        engine::RenderSystem* render = engine::RenderSystem::Install(eng, context, &error);
        if (!render) {
            std::fprintf(stderr, "levelshots: cannot draw: %s\n", error.c_str());
            return 1;
        }
        // Has to come before the first shoot call, as the builders instantiate parts, props and
        // levels by template name.
        RegisterLevelContent(eng);
        auto shoot = [&](const std::string& name, engine::SceneBuilder builder) {
            eng.scenes().Register(kShotScene, name, std::move(builder));
            eng.scenes().LoadScene(kShotScene);
            for (int f = 0; f < 4; ++f) eng.Tick();
            const std::string path = out + "/" + name + ".png";
            if (render->Screenshot(path)) {
                std::printf("%s\n", path.c_str());
            } else {
                std::fprintf(stderr, "levelshots: could not write %s\n", path.c_str());
                ++failures;
            }
        };
        if (only.empty() || only == "gallery") shoot("parts", BuildPartGallery);
        if (only.empty() || only == "props") shoot("props", BuildPropGallery);
        // Levels are numbered from 1 and the first missing number ends the loop. That test
        // precedes the --only filter, so --only 5 reaches level 5 only if levels 1 to 4 exist too.
        for (int n = 1; n <= 99; ++n) {
            const std::string asset = "Levels/Level " + std::to_string(n);
            if (!eng.resources().Exists(asset)) break;
            if (!only.empty() && only != "levels" && only != std::to_string(n)) continue;
            // Copies asset into the builder, so the function handed to the scene registry does not
            // refer to a string local to this iteration.
            shoot("level" + std::to_string(n) + "-top", [asset](engine::Scene& s) {
                BuildLevelShot(s, {asset, true});
            });
            shoot("level" + std::to_string(n) + "-drive", [asset](engine::Scene& s) {
                BuildLevelShot(s, {asset, false});
            });
        }
    }
    game::ResetProcessState();
    return failures == 0 ? 0 : 1;
}
