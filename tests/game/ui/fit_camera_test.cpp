// Camera fitting: the field-of-view rule across aspects and the scaler component on the main camera.
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

#include "fit_fixture.h"
#include "game/ui/FOVScaler.h"

namespace fittest {
namespace {

using game::FOVScaler;

// Checks the angle arithmetic as pure functions first, then the components that write it into
// cameras. The design is stored as a horizontal angle: 60 degrees vertical at 9:16 gives
// 2·atan(tan 30° · 0.5625), about 35.983 degrees. Below the design aspect the vertical angle is
// solved back from that width; from there upwards it stays at the design value. In the scene tests
// the screen and camera are set up before the component is activated, and a frame then applies the
// fit.
constexpr float kDefaultFOV = 35.98339f;
// Exactly representable in binary, so the 0.5625 row below compares equal to it and takes the
// narrow branch too.
constexpr float kNineBySixteen = 0.5625f;

// The horizontal angle, degrees, that a vertical angle gives at an aspect.
double Horizontal(double verticalDegrees, double aspect) {
    // The tangent of the half angle scales with the aspect, not the angle itself, so the angle is
    // halved, scaled and doubled again.
    return glm::degrees(2.0 * std::atan(std::tan(glm::radians(verticalDegrees) * 0.5) * aspect));
}

TEST(FieldOfView, NarrowScreensKeepTheWidthAndWideOnesTheHeight) {
    struct Case {
        float aspect;
        double vertical;  // degrees
    };
    const Case cases[] = {
        {0.5625f, 60.0},                        // 9:16 is the design
        {9.0f / 19.5f, 70.2639},                // taller phone: wider vertical view
        {0.46f, 70.4441},        {0.6f, 60.0},  // wider than 9:16: the vertical view stays
        {0.75f, 60.0},                          // 3:4 tablet
        {1.7778f, 60.0},
    };
    for (const Case& c : cases) {
        // For 0.46 the half-width tangent 0.32476 is divided by 0.46, giving 0.7060, whose
        // arctangent doubled is about 70.444 degrees.
        const float v = FOVScaler::VerticalFieldOfView(c.aspect, kDefaultFOV, kNineBySixteen);
        EXPECT_NEAR(v, c.vertical, 1e-3) << c.aspect;
        if (c.aspect <= kNineBySixteen) {
            // Converting back proves that the width is kept, independently of the expected figures
            // in the table.
            EXPECT_NEAR(Horizontal(v, c.aspect), kDefaultFOV, 1e-3) << c.aspect;
        }
    }
}

TEST(FieldOfView, HorizontalForVerticalGivesTheDesignAngle) {
    EXPECT_NEAR(FOVScaler::HorizontalForVertical(60.0f, kNineBySixteen), kDefaultFOV, 1e-4);
    // A design of 52 degrees vertical at 9:16 comes back as 52 there and on wider screens, and
    // keeps its width on a taller phone.
    const float design = FOVScaler::HorizontalForVertical(52.0f, kNineBySixteen);
    EXPECT_NEAR(FOVScaler::VerticalFieldOfView(kNineBySixteen, design, kNineBySixteen), 52.0, 1e-3);
    EXPECT_NEAR(FOVScaler::VerticalFieldOfView(0.75f, design, kNineBySixteen), 52.0, 1e-3);
    // The 52 degree design is about 30.68 degrees wide, so at 0.46 the vertical angle opens to
    // about 61.6 degrees.
    const float tall = FOVScaler::VerticalFieldOfView(0.46f, design, kNineBySixteen);
    EXPECT_NEAR(Horizontal(tall, 0.46), design, 1e-3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An unusable aspect counts as 9:16, hence the same angle as in the first check.
    EXPECT_NEAR(FOVScaler::HorizontalForVertical(60.0f, nan), kDefaultFOV, 1e-4);
    EXPECT_TRUE(std::isfinite(FOVScaler::HorizontalForVertical(nan, 0.5f)));
    EXPECT_LT(FOVScaler::HorizontalForVertical(500.0f, 0.5f), 180.0f);
}

TEST(FieldOfView, BadInputsGiveTheDesignView) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Zero would divide by zero and NaN would spread into the camera, so each of these falls back
    // to the design's 60 degrees.
    for (float aspect : {0.0f, -0.5f, nan, inf})
        EXPECT_NEAR(FOVScaler::VerticalFieldOfView(aspect, kDefaultFOV, kNineBySixteen), 60.0, 1e-3)
            << aspect;
    for (float defaultAspect : {0.0f, -1.0f, nan})
        EXPECT_NEAR(FOVScaler::VerticalFieldOfView(0.5625f, kDefaultFOV, defaultAspect), 60.0, 1e-3);
    // A runaway design angle is clamped, never infinite.
    for (float fov : {180.0f, 1000.0f, -5.0f, nan}) {
        const float v = FOVScaler::VerticalFieldOfView(0.46f, fov, kNineBySixteen);
        // Just the open range 0 to 180 is required here; the exact angle for a bad design value is
        // left free.
        EXPECT_TRUE(std::isfinite(v) && v > 0.0f && v < 180.0f) << fov;
    }
}

class FOVScalerTest : public FitTest {
protected:
    FOVScaler& AddScaler(engine::Camera& cam, bool virtualCamera = false, bool update = false) {
        engine::GameObject& go = cam.gameObject();
        // The camera's object is already active, so it is switched off until both flags are set;
        // otherwise the component could wake with the defaults.
        go.SetActive(false);
        FOVScaler& s = go.AddComponent<FOVScaler>();
        s.isVirtualCamera = virtualCamera;
        s.updateInEditor = update;
        go.SetActive(true);
        return s;
    }
};

TEST_F(FOVScalerTest, FitsTheMainCameraAtTheFirstFrame) {
    struct Case {
        int w, h;
        double vertical;
    };
    const Case cases[] = {{720, 1280, 60.0}, {1080, 2340, 70.2639}, {1536, 2048, 60.0}};
    for (const Case& c : cases) {
        // Must come before Screen, which acts on the platform that Restart replaces. It also ends
        // the previous camera, so a single main camera exists per case.
        Restart();  // a fresh engine per screen
        Screen(c.w, c.h);
        // 45 is none of the expected angles, so a fit that never ran cannot pass.
        engine::Camera& cam = MakeMainCamera(45.0f);
        FOVScaler& s = AddScaler(cam);
        EXPECT_EQ(cam.fieldOfView, 45.0f) << "not before the first frame";
        Frames(1);
        EXPECT_EQ(s.cam.get(), &cam);
        EXPECT_NEAR(cam.fieldOfView, c.vertical, 1e-3) << c.w << "x" << c.h;
    }
}

TEST_F(FOVScalerTest, VirtualCameraIsLeftAlone) {
    Screen(1080, 2340);
    engine::Camera& cam = MakeMainCamera(45.0f);
    // Updating is switched on as well, to show that the virtual-camera flag wins over it, both in
    // frames and in OnValidate.
    FOVScaler& s = AddScaler(cam, true, true);
    Frames(3);
    s.OnValidate();
    EXPECT_EQ(cam.fieldOfView, 45.0f);
    EXPECT_EQ(s.cam.get(), nullptr);
}

TEST_F(FOVScalerTest, FollowsTheScreenOnlyWhenUpdating) {
    for (bool update : {false, true}) {
        Restart();
        Screen(720, 1280);
        engine::Camera& cam = MakeMainCamera();
        AddScaler(cam, false, update);
        Frames(1);
        ASSERT_NEAR(cam.fieldOfView, 60.0, 1e-3);
        Screen(1080, 2340);
        Frames(1);
        // Without updating, the angle from the first frame stays at 60 although the new screen,
        // 1080 / 2340 = 0.4615, would need 70.2639.
        EXPECT_NEAR(cam.fieldOfView, update ? 70.2639 : 60.0, 1e-3) << update;
    }
}

TEST_F(FOVScalerTest, ZeroSizedScreenGivesTheDesignView) {
    // Plain division would give NaN, 0 and infinity for these sizes.
    for (glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(0, 2340), glm::ivec2(1080, 0)}) {
        Restart();
        Screen(size.x, size.y);
        engine::Camera& cam = MakeMainCamera(45.0f);
        AddScaler(cam);
        Frames(1);
        EXPECT_NEAR(cam.fieldOfView, 60.0, 1e-3) << size.x << "x" << size.y;
    }
}

}  // namespace
}  // namespace fittest
