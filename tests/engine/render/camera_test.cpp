// Camera projection helpers: world to screen and back, aspect ratios of odd and zero screen sizes, and
// the choice of the main camera.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Render.h"

namespace {

struct CameraFixture : ::testing::Test {
    engine::HeadlessPlatform platform;
    engine::Engine eng{platform, {MAGBOTS_ASSET_DIR}};
    engine::Scene* scene = nullptr;
    void SetUp() override {
        eng.scenes().Register(0, "Cam", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
        scene = &eng.activeScene();
    }
    engine::Camera& MakeCamera(const char* name) {
        auto& go = scene->CreateGameObject(name);
        return go.AddComponent<engine::Camera>();
    }
};

TEST_F(CameraFixture, WorldToScreenAndRayRoundTrip) {
    auto& cam = MakeCamera("Cam");
    cam.transform().SetPosition({1, 8, -10});
    cam.transform().SetRotation(engine::Transform::Euler({35.0f, 10.0f, 0.0f}));
    const glm::vec3 points[] = {{0, 0, 0}, {3, 1, 4}, {-5, 2, 10}, {1, 8, 5}};
    for (const glm::vec3& p : points) {
        const glm::vec3 s = cam.WorldToScreenPoint(p);
        ASSERT_GT(s.z, 0.0f);
        const engine::CameraRay ray = cam.ScreenPointToRay(glm::vec2(s));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-4f);
        // The ray passes through the point.
        const glm::vec3 toPoint = p - ray.origin;
        const float along = glm::dot(toPoint, ray.direction);
        EXPECT_LT(glm::length(toPoint - ray.direction * along), 1e-3f * glm::length(toPoint));
        // And ScreenToWorldPoint at the same depth gives the point back.
        const glm::vec3 back = cam.ScreenToWorldPoint(s);
        EXPECT_LT(glm::distance(back, p), 1e-3f * glm::length(toPoint));
    }
}

TEST_F(CameraFixture, ScreenCentreLooksAlongForwardAndOriginIsBottomLeft) {
    auto& cam = MakeCamera("Cam");
    const glm::vec3 centre = cam.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 360.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 640.0f, 1e-2f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    // Up in the world is up on the screen (y grows upwards), right is right.
    EXPECT_GT(cam.WorldToScreenPoint({0, 1, 10}).y, 640.0f);
    EXPECT_GT(cam.WorldToScreenPoint({1, 0, 10}).x, 360.0f);
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -10}).z, 0.0f) << "behind the camera";
    // 60° vertical: the top edge of the screen is tan(30°) × distance above the axis.
    EXPECT_NEAR(cam.WorldToScreenPoint({0, 10.0f * std::tan(glm::radians(30.0f)), 10}).y, 1280.0f, 0.5f);
}

TEST_F(CameraFixture, AspectStaysFiniteForZeroAndOddScreens) {
    auto& cam = MakeCamera("Cam");
    struct Row {
        glm::ivec2 screen;
        float aspect;
    };
    const Row rows[] = {{{720, 1280}, 0.5625f}, {{0, 0}, 1.0f}, {{0, 1280}, 1.0f / 1280.0f},
                        {{721, 0}, 721.0f},     {{1, 1}, 1.0f}, {{-5, 10}, 0.1f}};
    for (const Row& r : rows) {
        platform.SetScreen(r.screen, {0, 0, 0, 0});
        const float a = cam.aspect();
        EXPECT_TRUE(std::isfinite(a)) << r.screen.x << "x" << r.screen.y;
        EXPECT_NEAR(a, r.aspect, 1e-4f) << r.screen.x << "x" << r.screen.y;
        const glm::mat4 p = cam.ProjectionMatrix();
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(p[c][k]));
        EXPECT_TRUE(std::isfinite(cam.WorldToScreenPoint({0, 0, 5}).x));
        EXPECT_TRUE(std::isfinite(cam.ScreenPointToRay({0, 0}).direction.x));
    }
    // A zero aspect passed in is treated as square too.
    const glm::mat4 p = cam.ProjectionMatrix(0.0f);
    EXPECT_FLOAT_EQ(p[0][0], p[1][1]);
}

TEST_F(CameraFixture, MainCameraIsTheTaggedOneElseTheLowestDepth) {
    engine::RenderWorld& world = engine::RenderWorld::Of(eng);
    EXPECT_EQ(world.mainCamera(), nullptr);
    auto& ui = MakeCamera("UI");
    ui.depth = 3;
    auto& other = MakeCamera("Other");
    other.depth = 1;
    EXPECT_EQ(world.mainCamera(), &other);
    auto& main = MakeCamera("Main");
    main.depth = 5;
    main.gameObject().tag = "MainCamera";
    EXPECT_EQ(world.mainCamera(), &main);
    main.SetEnabled(false);
    EXPECT_EQ(world.mainCamera(), &other);
    eng.Destroy(other.gameObject());
    eng.Tick();
    EXPECT_EQ(world.mainCamera(), &ui);
}

}  // namespace

// A camera keeps its matrices between conversions; after any change of what they depend on, its
// answers must be those of a camera that never converted before, bit for bit.
TEST_F(CameraFixture, KeptMatricesGiveAFreshCamerasAnswersAfterEveryChange) {
    auto& kept = MakeCamera("Kept");
    auto& parent = scene->CreateGameObject("Rig");
    kept.transform().SetParent(&parent.transform(), false);
    kept.transform().SetLocalPosition({1, 8, -10});
    kept.transform().SetLocalRotation(engine::Transform::Euler({35.0f, 10.0f, 0.0f}));
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"own position",
         [&] {
             glm::vec3 edited = kept.transform().localPosition();
             edited.x += 0.5f;
             kept.transform().SetLocalPosition(edited);
         }},
        {"own rotation",
         [&] {
             kept.transform().SetLocalRotation(engine::Transform::Euler({20.0f, -5.0f, 3.0f}));
         }},
        {"the parent moves",
         [&] {
             parent.transform().SetLocalPosition({0, 1, 2});
         }},
        {"the parent turns",
         [&] {
             parent.transform().SetLocalRotation(engine::Transform::Euler({0.0f, 30.0f, 0.0f}));
         }},
        {"the parent scales",
         [&] {
             parent.transform().SetLocalScale({2, 2, 2});
         }},
        {"field of view", [&] { kept.fieldOfView = 45.0f; }},
        {"near plane", [&] { kept.nearClipPlane = 0.5f; }},
        {"far plane", [&] { kept.farClipPlane = 200.0f; }},
        {"orthographic", [&] { kept.orthographic = true; }},
        {"orthographic size", [&] { kept.orthographicSize = 9.0f; }},
        {"perspective again", [&] { kept.orthographic = false; }},
        {"viewport",
         [&] {
             kept.rect = {0.1f, 0.2f, 0.5f, 0.6f};
         }},
        {"screen size",
         [&] {
             platform.SetScreen({540, 1170}, {0, 0, 540, 1170});
         }},
    };
    const glm::vec3 points[] = {{0, 0, 0}, {3, 1, 4}, {-5, 2, 10}};
    const glm::vec3 screens[] = {{10, 20, 5}, {360, 640, 12}, {700, 1200, 30}};
    auto bits = [](const glm::vec3& v) {
        return std::array<std::uint32_t, 3>{std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                                            std::bit_cast<std::uint32_t>(v.z)};
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        kept.WorldToScreenPoint(points[0]);  // the matrices as they were, kept
        c.apply();
        auto& fresh = MakeCamera("Fresh");
        fresh.transform().SetParent(&parent.transform(), false);
        fresh.transform().SetLocalPosition(kept.transform().localPosition());
        fresh.transform().SetLocalRotation(kept.transform().localRotation());
        fresh.fieldOfView = kept.fieldOfView;
        fresh.nearClipPlane = kept.nearClipPlane;
        fresh.farClipPlane = kept.farClipPlane;
        fresh.orthographic = kept.orthographic;
        fresh.orthographicSize = kept.orthographicSize;
        fresh.rect = kept.rect;
        for (const glm::vec3& p : points) EXPECT_EQ(bits(kept.WorldToScreenPoint(p)), bits(fresh.WorldToScreenPoint(p)));
        for (const glm::vec3& s : screens) {
            EXPECT_EQ(bits(kept.ScreenToWorldPoint(s)), bits(fresh.ScreenToWorldPoint(s)));
            const engine::CameraRay a = kept.ScreenPointToRay(glm::vec2(s)), b = fresh.ScreenPointToRay(glm::vec2(s));
            EXPECT_EQ(bits(a.origin), bits(b.origin));
            EXPECT_EQ(bits(a.direction), bits(b.direction));
        }
        eng.Destroy(fresh.gameObject());
        eng.Tick();
    }
}
