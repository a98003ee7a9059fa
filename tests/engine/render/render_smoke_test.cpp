// Renders small scenes with a real GL context on SDL's offscreen driver (OpenGL 3.3 core and
// OpenGL ES 3.0), reads the pixels back and checks that the expected colours land where expected.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Render.h"
#include "gl_test_support.h"

namespace {

using namespace engine;
using rendertest::Image;
using rendertest::kHeight;
using rendertest::kWidth;
using rendertest::OffscreenContext;

// The channel must lead both others by at least 40 of 255. For channel 0, (120, 80, 60) passes
// since 80 + 40 is not above 120, while (120, 81, 60) fails.
bool Dominant(glm::ivec3 c, int channel) {
    for (int k = 0; k < 3; ++k)
        if (k != channel && c[k] + 40 > c[channel]) return false;
    return true;
}
bool IsOutlineYellow(glm::ivec3 c) { return c.x > 200 && c.y > 200 && c.z < 60; }
bool IsMagenta(glm::ivec3 c) { return c.x > 200 && c.y < 50 && c.z > 200; }
int Brightness(glm::ivec3 c) { return c.x + c.y + c.z; }

// Draws a magenta square at the bottom left of the screen: the overlay path the UI uses.
struct SquareOverlay : OverlayPass {
    void DrawOverlay(GlDevice& device) override {
        // The projection maps one unit to one pixel with the origin at the bottom left, so the
        // square covers 10 to 60 on both axes and CheckScene can sample its middle at (35, 35).
        const glm::vec2 s = device.drawableSize();
        const glm::mat4 ortho = glm::ortho(0.0f, s.x, 0.0f, s.y, -1.0f, 1.0f);
        const glm::vec4 m(1, 0, 1, 1);
        const UiVertex v[] = {{{10, 10, 0}, {0, 0}, m}, {{60, 10, 0}, {1, 0}, m}, {{60, 60, 0}, {1, 1}, m}, {{10, 60, 0}, {0, 1}, m}};
        const std::uint32_t i[] = {0, 1, 2, 0, 2, 3};
        device.DrawUi(ortho, v, i, device.whiteTexture(), UiTextureMode::Rgba);
        ++draws;
    }
    int draws = 0;
};

// Plain pointers into the scene, which owns the objects; they are good only as long as that scene
// and its objects live.
struct SceneRefs {
    GameObject* box = nullptr;
    GameObject* sphere = nullptr;
    GameObject* hologram = nullptr;
    ParticleSystem* particles = nullptr;
    OutlineHighlight* outline = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
};

SceneRefs BuildScene(Scene& scene) {
    SceneRefs r;
    auto& camGo = scene.CreateGameObject("Main Camera");
    camGo.tag = "MainCamera";
    camGo.transform().SetPosition({0, 6, -9});
    camGo.transform().LookAt({0, 0, 0.5f});
    r.camera = &camGo.AddComponent<Camera>();
    r.camera->clearFlags = CameraClearFlags::SolidColor;
    r.camera->backgroundColor = {0.5f, 0.75f, 0.95f, 1.0f};

    auto& sun = scene.CreateGameObject("Sun");
    sun.transform().SetRotation(Transform::Euler({50.0f, 40.0f, 0.0f}));
    r.light = &sun.AddComponent<Light>();
    r.light->shadowStrength = 0.8f;

    auto& ground = scene.CreateGameObject("Ground");
    ground.transform().SetLocalScale({30, 1, 30});
    ground.AddComponent<MeshRenderer>(Mesh::Plane(), Material(ShaderKind::Lit, {0.35f, 0.8f, 0.35f, 1}));

    auto& box = scene.CreateGameObject("Box");
    box.transform().SetPosition({-2, 0.75f, 0});
    box.transform().SetLocalScale(glm::vec3(1.5f));
    box.AddComponent<MeshRenderer>(Mesh::RoundedBox(), Material(ShaderKind::Lit, {0.9f, 0.15f, 0.1f, 1}));
    r.outline = &box.AddComponent<OutlineHighlight>();
    r.outline->outlineColor = {1, 1, 0, 1};
    r.outline->outlineWidth = 0.12f;
    r.box = &box;

    auto& sphere = scene.CreateGameObject("Sphere");
    sphere.transform().SetPosition({2, 0.75f, 0});
    sphere.transform().SetLocalScale(glm::vec3(1.5f));
    sphere.AddComponent<MeshRenderer>(Mesh::Sphere(), Material(ShaderKind::Lit, {0.1f, 0.2f, 0.9f, 1}));
    r.sphere = &sphere;

    auto& holo = scene.CreateGameObject("Hologram");
    holo.transform().SetPosition({0, 1.0f, 3});
    holo.transform().SetLocalScale({1.5f, 2.0f, 1.5f});
    holo.AddComponent<MeshRenderer>(Mesh::Capsule(), Material(ShaderKind::Hologram, {0.2f, 0.9f, 1.0f, 1}));
    r.hologram = &holo;

    auto& fx = scene.CreateGameObject("Sparks");
    fx.transform().SetPosition({0, 4.5f, 0});
    r.particles = &fx.AddComponent<ParticleSystem>();
    r.particles->startSpeed = {0.0f, 0.0f};
    r.particles->shapeRadius = 0.0f;
    r.particles->gravityModifier = 0.0f;
    r.particles->startSize = {1.5f, 1.5f};
    r.particles->endSizeFactor = 1.0f;
    r.particles->startLifetime = {100.0f, 100.0f};
    r.particles->startColor = {1, 1, 1, 1};
    r.particles->bursts = {{0.0f, 5}};
    r.particles->Play();
    return r;
}

// Checks shared by both GL profiles.
void CheckScene(RenderSystem& rs, SceneRefs& refs) {
    SquareOverlay overlay;
    rs.AddOverlayPass(&overlay, 10);
    Image img;
    ASSERT_TRUE(rs.CaptureFrame(img.rgba, img.size));
    EXPECT_EQ(img.size, glm::ivec2(kWidth, kHeight));
    // Read before any further capture, since each drawn frame with this pass registered would
    // raise the counter.
    EXPECT_EQ(overlay.draws, 1);
    const Camera& cam = *refs.camera;
    // For a look by eye: MAGBOTS_RENDER_SHOT=/tmp/x.png keeps a screenshot of the scene.
    if (const char* keep = std::getenv("MAGBOTS_RENDER_SHOT")) rs.Screenshot(keep);

    // Projecting an object's centre through the same camera gives the pixel to sample, so the test
    // holds no hand-measured coordinates and follows changes to the camera or the layout.
    const glm::ivec3 box = img.At(cam.WorldToScreenPoint(refs.box->transform().position()));
    const glm::ivec3 sphere = img.At(cam.WorldToScreenPoint(refs.sphere->transform().position()));
    EXPECT_TRUE(Dominant(box, 0)) << "box " << box.x << "," << box.y << "," << box.z;
    EXPECT_TRUE(Dominant(sphere, 2)) << "sphere " << sphere.x << "," << sphere.y << "," << sphere.z;
    const glm::ivec3 ground = img.At(cam.WorldToScreenPoint({-4, 0, -3}));
    EXPECT_TRUE(Dominant(ground, 1)) << "ground " << ground.x << "," << ground.y << "," << ground.z;
    // Rows count from the bottom, so kHeight - 5 lies near the top edge. The background {0.5,
    // 0.75, 0.95} times 255 gives about 128, 191 and 242, and the margin of 4 absorbs rounding.
    const glm::ivec3 sky = img.At({5, kHeight - 5});
    EXPECT_NEAR(sky.x, 128, 4);
    EXPECT_NEAR(sky.y, 191, 4);
    EXPECT_NEAR(sky.z, 242, 4);
    EXPECT_TRUE(IsMagenta(img.At({35, 35}))) << "overlay square";

    // The sun shines down along +x +z: the ground just past the box is in its shadow.
    glm::vec3 along = refs.light->direction();
    // Dropping the height and normalising turns the light direction into a unit step along the
    // ground, so the 1.3 and 1.6 below are distances in world units. The two samples lie on
    // opposite sides of the box's foot at (-2, 0, 0), one down-light and one up-light.
    along.y = 0;
    along = glm::normalize(along);
    const glm::ivec3 shaded = img.At(cam.WorldToScreenPoint(glm::vec3(-2, 0, 0) + along * 1.3f));
    const glm::ivec3 open = img.At(cam.WorldToScreenPoint(glm::vec3(-2, 0, 0) - along * 1.6f));
    // Brightness sums three channels, so it runs from 0 to 765; the margin of 60 amounts to 20 per
    // channel.
    EXPECT_LT(Brightness(shaded) + 60, Brightness(open)) << "shadow " << Brightness(shaded) << " vs " << Brightness(open);

    // Hologram: translucent cyan over the ground, so bluer than the ground beside it.
    const glm::vec3 holoAt = refs.hologram->transform().position();
    const glm::ivec3 holo = img.At(cam.WorldToScreenPoint(holoAt));
    // Taken at ground height and 1.6 to the side, past the capsule, so it shows what the ground
    // looks like without the hologram in front.
    const glm::ivec3 beside = img.At(cam.WorldToScreenPoint(glm::vec3(holoAt.x + 1.6f, 0.0f, holoAt.z)));
    EXPECT_GT(holo.z, beside.z + 40) << "hologram " << holo.x << "," << holo.y << "," << holo.z << " beside "
                                     << beside.x << "," << beside.y << "," << beside.z;

    // Particles: white discs in front of the sky.
    const glm::ivec3 spark = img.At(cam.WorldToScreenPoint(refs.particles->transform().position()));
    // The sky adds up to about 128 + 191 + 242 = 561, so the spark has to exceed about 621 of the
    // possible 765.
    EXPECT_GT(Brightness(spark), Brightness(sky) + 60) << "particles " << spark.x << "," << spark.y << "," << spark.z;

    // Outline: yellow pixels appear only while the highlight is enabled.
    const int yellow = img.Count(IsOutlineYellow);
    // The minimum also gives the comparison below its meaning: without yellow pixels to begin
    // with, their disappearance would prove nothing.
    EXPECT_GT(yellow, 100);
    refs.outline->SetEnabled(false);
    Image plain;
    ASSERT_TRUE(rs.CaptureFrame(plain.rgba, plain.size));
    // Fewer than a twentieth may remain rather than none, which leaves room for stray pixels: with
    // 400 yellow pixels at first, at most 19 may be left.
    EXPECT_LT(plain.Count(IsOutlineYellow), yellow / 20);
    refs.outline->SetEnabled(true);

    EXPECT_GE(rs.stats().drawCalls, 6);
    // Matches the single burst of 5 in BuildScene.
    EXPECT_EQ(rs.stats().particles, 5);
    rs.RemoveOverlayPass(&overlay);
}

// An engine on the test screen drawing into an offscreen context (core or ES profile); `rs` is null
// when the context or the renderer could not start (`ctx.error`, `error` say why).
struct GlScene {
    explicit GlScene(bool gles)
        : ctx(gles), platform(rendertest::ScreenOptions()), eng(platform, {MAGBOTS_ASSET_DIR}) {
        if (ctx.ok()) rs = RenderSystem::Install(eng, ctx.info(), &error);
    }
    OffscreenContext ctx;
    HeadlessPlatform platform;
    Engine eng;
    std::string error;
    RenderSystem* rs = nullptr;
};

// The parameter picks the profile: true asks for OpenGL ES, false for desktop core.
class RenderProfile : public ::testing::TestWithParam<bool> {};

TEST_P(RenderProfile, SceneColoursLandWhereExpected) {
    const bool gles = GetParam();
    GlScene gl(gles);
    if (!gl.ctx.ok()) GTEST_SKIP() << "no offscreen GL context: " << gl.ctx.error;
    ASSERT_NE(gl.rs, nullptr) << gl.error;
    Engine& eng = gl.eng;
    RenderSystem* rs = gl.rs;
    EXPECT_EQ(rs->device().gles(), gles) << rs->device().versionText();
    eng.scenes().Register(0, "Smoke", [](Scene&) {});
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    SceneRefs refs = BuildScene(eng.activeScene());
    eng.Tick();
    CheckScene(*rs, refs);
}

INSTANTIATE_TEST_SUITE_P(CoreAndEs, RenderProfile, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles3" : "Core33"; });

// Makes an empty scene 0 named `name` the active one.
Scene& LoadEmptyScene(Engine& eng, const char* name) {
    eng.scenes().Register(0, name, [](Scene&) {});
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    return eng.activeScene();
}

// The main camera at `at` looking at `target`, clearing to black.
Camera& AddBlackCamera(Scene& scene, glm::vec3 at, glm::vec3 target) {
    auto& camGo = scene.CreateGameObject("Main Camera");
    camGo.tag = "MainCamera";
    camGo.transform().SetPosition(at);
    camGo.transform().LookAt(target);
    Camera& cam = camGo.AddComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = {0, 0, 0, 1};
    return cam;
}

// Meshes that fill much of the view are drawn after the rest, ordered by size: two of one size but
// different meshes must each keep their own shape (a run of instances shares one mesh), and what
// stands on them still shows in front.
TEST(RenderSmoke, BackdropsKeepTheirMeshesAndStayBehindWhatStandsOnThem) {
    GlScene gl(false);
    if (!gl.ctx.ok()) GTEST_SKIP() << "no offscreen GL context: " << gl.ctx.error;
    ASSERT_NE(gl.rs, nullptr) << gl.error;
    Engine& eng = gl.eng;
    RenderSystem* rs = gl.rs;
    Scene& scene = LoadEmptyScene(eng, "Backdrops");
    Camera& cam = AddBlackCamera(scene, {0, 40, 0}, {0, 0, 0.01f});
    auto add = [&](const Mesh& mesh, glm::vec3 at, float scale, glm::vec4 colour) {
        auto& go = scene.CreateGameObject("Piece");
        go.transform().SetPosition(at);
        go.transform().SetLocalScale(glm::vec3(scale));
        go.AddComponent<MeshRenderer>(mesh, Material(ShaderKind::Unlit, colour));
    };
    // An octahedron with the unit box's bounds, wound as the engine's primitives are.
    std::vector<MeshVertex> corners;
    std::vector<std::uint32_t> faces;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                const glm::vec3 p[3] = {{0.5f * sx, 0, 0}, {0, 0.5f * sy, 0}, {0, 0, 0.5f * sz}};
                const glm::vec3 n = glm::normalize(glm::vec3(sx, sy, sz));
                const auto base = static_cast<std::uint32_t>(corners.size());
                for (const glm::vec3& q : p) corners.push_back({q, n});
                const bool flip = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), n) > 0.0f;
                faces.insert(faces.end(), {base, flip ? base + 2 : base + 1, flip ? base + 1 : base + 2});
            }
    const Mesh diamond("Diamond", std::move(corners), std::move(faces));
    // Same bounds, same scale, so the same size: a red box above, a blue diamond below on screen.
    add(Mesh::Box(), {0, 0, 12}, 20.0f, {1, 0, 0, 1});
    add(diamond, {0, 0, -12}, 20.0f, {0, 0, 1, 1});
    add(Mesh::Box(), {0, 10.5f, 12}, 2.0f, {0, 1, 0, 1});  // small, on top of the red box
    eng.Tick();
    Image img;
    ASSERT_TRUE(rs->CaptureFrame(img.rgba, img.size));
    const auto at = [&](glm::vec3 p) { return img.At(cam.WorldToScreenPoint(p)); };
    EXPECT_TRUE(Dominant(at({0, 10, 12}), 1)) << "the small box in front of the big one";
    EXPECT_TRUE(Dominant(at({8.5f, 10, 12 + 8.5f}), 0)) << "the big box's corner";
    EXPECT_TRUE(Dominant(at({0, 10, -12}), 2)) << "the diamond";
    // Inside the diamond's bounding square but outside its outline: the background.
    const glm::ivec3 beside = at({8.5f, 0, -12 - 8.5f});
    EXPECT_LT(Brightness(beside), 60) << beside.x << "," << beside.y << "," << beside.z;
}

// The vertex glitch lives only in the programs that draw glitching materials: a lit or unlit
// material with "_GlitchIntensity" above 0 must still shift its bands sideways, and back to 0 it
// must draw as before.
TEST(RenderSmoke, GlitchingLitAndUnlitMaterialsStillJitter) {
    GlScene gl(false);
    if (!gl.ctx.ok()) GTEST_SKIP() << "no offscreen GL context: " << gl.ctx.error;
    ASSERT_NE(gl.rs, nullptr) << gl.error;
    Engine& eng = gl.eng;
    RenderSystem* rs = gl.rs;
    Scene& scene = LoadEmptyScene(eng, "Glitch");
    AddBlackCamera(scene, {0, 2, -10}, {0, 2, 0});
    auto& sun = scene.CreateGameObject("Sun");
    sun.transform().SetRotation(Transform::Euler({50.0f, 40.0f, 0.0f}));
    sun.AddComponent<Light>();
    // Spheres: many rings of vertices, so many bands that can jump.
    auto add = [&](ShaderKind kind, float x) -> Material& {
        auto& go = scene.CreateGameObject("Column");
        go.transform().SetPosition({x, 2, 0});
        go.transform().SetLocalScale({1.0f, 4.0f, 1.0f});
        return go.AddComponent<MeshRenderer>(Mesh::Sphere(), Material(kind, {1, 0.2f, 0.2f, 1})).material();
    };
    Material& lit = add(ShaderKind::Lit, -2.0f);
    Material& unlit = add(ShaderKind::Unlit, 2.0f);
    const auto frame = [&] {
        eng.Tick();
        Image img;
        EXPECT_TRUE(rs->CaptureFrame(img.rgba, img.size));
        return img;
    };
    // Pixels that differ, left (lit) and right (unlit) half.
    const auto differ = [](const Image& a, const Image& b, bool left) {
        int n = 0;
        for (int y = 0; y < a.size.y; ++y)
            for (int x = left ? 0 : a.size.x / 2; x < (left ? a.size.x / 2 : a.size.x); ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * a.size.x + x) * 4;
                if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1]) ++n;
            }
        return n;
    };
    const Image still = frame();
    lit.SetFloat("_GlitchIntensity", 1.0f);
    unlit.SetFloat("_GlitchIntensity", 1.0f);
    const Image glitched = frame();
    // Columns drawn left of the screen centre appear on the right of the image (the camera looks
    // along +z), so each half holds one column whichever way round.
    EXPECT_GT(differ(still, glitched, true), 50);
    EXPECT_GT(differ(still, glitched, false), 50);
    lit.SetFloat("_GlitchIntensity", 0.0f);
    unlit.SetFloat("_GlitchIntensity", 0.0f);
    const Image again = frame();
    EXPECT_EQ(differ(still, again, true) + differ(still, again, false), 0);
}

TEST(RenderSmoke, SdlWindowScreenshotIsAPngOfTheFrame) {
    // Has to come before SdlPlatform::Create, because SDL reads the variable when its video part
    // starts. The last argument overwrites a value already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlOptions options;
    options.size = {kWidth, kHeight};
    options.vsync = false;
    std::string error;
    auto sdl = SdlPlatform::Create(options, error);
    if (!sdl) GTEST_SKIP() << error;
    ASSERT_EQ(sdl->videoDriver(), "offscreen");
    Engine eng(*sdl, {MAGBOTS_ASSET_DIR});
    SdlPlatform* p = sdl.get();
    // The callback captures a raw pointer, so the platform must outlive the engine that holds it.
    // It does, since sdl is declared before eng.
    RenderSystem* rs = RenderSystem::Install(eng, {SdlPlatform::GlGetProcAddress, [p] { return p->DrawableSize(); }}, &error);
    ASSERT_NE(rs, nullptr) << error;
    eng.scenes().Register(0, "Shot", [](Scene&) {});
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    BuildScene(eng.activeScene());
    for (int k = 0; k < 3; ++k) eng.Tick();

    const std::string path = (std::filesystem::temp_directory_path() / "magbots_render_smoke.png").string();
    // Removes a leftover from an earlier run, which could otherwise be loaded in place of a file
    // that was not written.
    std::filesystem::remove(path);
    ASSERT_TRUE(rs->Screenshot(path));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes the decoded bytes line up with the RGBA capture, whatever the
    // file itself stores; n receives the file's own channel count. The buffer belongs to the
    // caller until stbi_image_free.
    stbi_uc* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    Image img;
    ASSERT_TRUE(rs->CaptureFrame(img.rgba, img.size));
    EXPECT_EQ(glm::ivec2(w, h), img.size);
    // Same picture (particles and scanlines do not move between the two reads: no time passed).
    int differing = 0;
    for (std::size_t i = 0; i < img.rgba.size(); ++i) differing += std::abs(int(img.rgba[i]) - int(png[i])) > 2;
    stbi_image_free(png);
    // Counts bytes, not pixels: a 100 by 100 picture has 40000 of them, so fewer than 40 may
    // differ by more than 2.
    EXPECT_LT(differing, static_cast<int>(img.rgba.size() / 1000));
    // The top row of the file is the top of the screen (sky), not the ground.
    const glm::ivec3 top = img.At({10, static_cast<float>(img.size.y - 2)});
    // Sky has more blue than green (242 against 191), while the ground colour has more green than
    // blue, so a picture turned upside down fails here. The capture was matched with the file
    // above, so the result holds for both.
    EXPECT_GT(top.z, top.y);
    std::filesystem::remove(path);

    EXPECT_FALSE(rs->Screenshot("/nonexistent-folder/x/shot.png")) << "unwritable path reported";
}

// ---- bad input ----

std::string gFakeVersion;
// The loader passes bare function addresses that carry no state, so the version text travels
// through a global. The returned pointer holds until gFakeVersion is next assigned, which is why
// each case sets it before creating the device.
const unsigned char* FakeGetString(unsigned) { return reinterpret_cast<const unsigned char*>(gFakeVersion.c_str()); }
void FakeAnything() {}
void* FakeLoader(const char* name) {
    if (std::string(name) == "glGetString") return reinterpret_cast<void*>(&FakeGetString);
    // Each other name yields a non-null address, so a refusal comes from the version text and not
    // from a function that could not be found.
    return reinterpret_cast<void*>(&FakeAnything);
}
void* NothingLoader(const char*) { return nullptr; }

TEST(RenderBadInput, OldOrMissingGlIsRefusedWithAClearMessage) {
    struct Row {
        const char* version;
        const char* expected;
    };
    // Text that names no version at all is judged by the desktop rule, as the last row shows.
    const Row rows[] = {
        {"2.1 Mesa 22.3.6", "OpenGL 3.3 is required"},
        {"3.2.0 NVIDIA", "OpenGL 3.3 is required"},
        {"OpenGL ES 2.0 Mesa", "OpenGL ES 3.0 is required"},
        {"garbage", "OpenGL 3.3 is required"},
    };
    for (const Row& r : rows) {
        gFakeVersion = r.version;
        std::string error;
        EXPECT_EQ(GlDevice::Create({FakeLoader, nullptr}, error), nullptr) << r.version;
        EXPECT_NE(error.find(r.expected), std::string::npos) << error;
        EXPECT_NE(error.find(r.version), std::string::npos) << "names what the device offers: " << error;
    }
    std::string error;
    // Two different failures: a loader that finds nothing is reported by the first name it lacks,
    // while an absent loader gets the general requirement message.
    EXPECT_EQ(GlDevice::Create({NothingLoader, nullptr}, error), nullptr);
    EXPECT_NE(error.find("glGetString"), std::string::npos) << error;
    EXPECT_EQ(GlDevice::Create({nullptr, nullptr}, error), nullptr);
    EXPECT_NE(error.find("OpenGL 3.3"), std::string::npos) << error;

    // Through the system: logged as an error and nothing is installed.
    HeadlessPlatform platform;
    Engine eng(platform, {MAGBOTS_ASSET_DIR});
    // Must exist before Install is called, because the checks below read what was logged during
    // it. No error string is passed this time, so the log carries the reason.
    Log::Capture cap;
    gFakeVersion = "2.1 Mesa";
    EXPECT_EQ(RenderSystem::Install(eng, {FakeLoader, nullptr}), nullptr);
    EXPECT_TRUE(cap.Contains("OpenGL 3.3 is required", LogLevel::Error));
    EXPECT_EQ(eng.FindSystem<RenderSystem>(), nullptr);
}

TEST(RenderBadInput, ZeroSizesBadTexturesAndBadIndicesAreSafe) {
    OffscreenContext ctx(false);
    if (!ctx.ok()) GTEST_SKIP() << ctx.error;
    HeadlessPlatform::Options options;
    options.screenSize = {0, 0};
    options.safeArea = {};
    HeadlessPlatform platform(options);
    Engine eng(platform, {MAGBOTS_ASSET_DIR});
    // Only the size callback is replaced in this copy; the GL functions stay real, so drawing
    // truly runs with a size of zero.
    GlContextInfo info = ctx.info();
    info.drawableSize = [] { return glm::ivec2(0, 0); };
    RenderSystem* rs = RenderSystem::Install(eng, info);
    ASSERT_NE(rs, nullptr);
    eng.scenes().Register(0, "Zero", [](Scene&) {});
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    BuildScene(eng.activeScene());
    eng.Tick();
    Image img;
    ASSERT_TRUE(rs->CaptureFrame(img.rgba, img.size));
    // An empty drawable is raised to one pixel per side, so the capture still succeeds and returns
    // a picture.
    EXPECT_EQ(img.size, glm::ivec2(1, 1));

    // Messages pile up in one capture, so each check looks for wording of its own; an earlier
    // error cannot satisfy a later check.
    Log::Capture cap;
    GlDevice& d = rs->device();
    EXPECT_FALSE(d.CreateTexture(0, 4, TextureFormat::RGBA8, nullptr, false));
    EXPECT_FALSE(d.CreateTexture(4, -1, TextureFormat::R8, nullptr, false));
    EXPECT_TRUE(cap.Contains("out of range", LogLevel::Error));
    const std::uint8_t px[4] = {1, 2, 3, 4};
    // R8 takes one byte per texel, so the four bytes of px fill the 2 by 2 texture exactly.
    TextureHandle t = d.CreateTexture(2, 2, TextureFormat::R8, px, true);
    ASSERT_TRUE(t);
    // Starting at (1, 1) with a size of 2 by 2, the area would end at 3 in a texture that ends at
    // 2.
    d.UpdateTexture(t, 1, 1, 2, 2, px);
    EXPECT_TRUE(cap.Contains("outside the texture", LogLevel::Error));
    d.UpdateTexture(TextureHandle{999999}, 0, 0, 1, 1, px);
    EXPECT_TRUE(cap.Contains("unknown texture", LogLevel::Error));
    const UiVertex v[3] = {};
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    const std::uint32_t badIndices[3] = {0, 1, 3};
    d.DrawUi(glm::mat4(1.0f), v, badIndices, t, UiTextureMode::Coverage);
    EXPECT_TRUE(cap.Contains("outside the 3 vertices", LogLevel::Error));
    d.DestroyTexture(t);
    // Destroying the same handle twice, or the device's own white texture, must do no harm.
    // Untextured drawing such as SquareOverlay depends on that texture, so its handle has to stay
    // valid.
    d.DestroyTexture(t);
    d.DestroyTexture(d.whiteTexture());
    EXPECT_TRUE(d.whiteTexture());
}

}  // namespace
