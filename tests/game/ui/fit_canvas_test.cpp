// Canvas fitting: the match rule by aspect, the scaler set-up, the canvas camera and odd screens.
#include <cmath>
#include <limits>

#include "fit_fixture.h"
#include "game/ui/CanvasModifier.h"

namespace fittest {
namespace {

using engine::CanvasScaler;
using game::CanvasModifier;

TEST(CanvasMatch, PhonesMatchWidthAndTabletsMatchHeight) {
    struct Case {
        float aspect;
        float match;
    };
    const Case cases[] = {
        {0.46f, 0.0f},                     // 9:19.5
        {0.5625f, 0.0f},                   // 9:16
        {0.59f, 0.0f},                     // rounds down to 0.5
        {0.5999f, 0.0f}, {0.6f, 1.0f},     // 3:5
        {0.75f, 1.0f},                     // 3:4 tablet
        {1.0f, 1.0f},    {1.7778f, 1.0f},  // landscape
    };
    for (const Case& c : cases) EXPECT_EQ(CanvasModifier::MatchForAspect(c.aspect), c.match) << c.aspect;
}

TEST(CanvasMatch, UnusableAspectsCountAsNineBySixteen) {
    // Infinity lands on width here, although any real wide aspect would match height.
    for (float a :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(CanvasModifier::MatchForAspect(a), 0.0f) << a;
}

class CanvasModifierTest : public FitTest {
protected:
    // A canvas with the modifier on a w × h screen with a main camera; the scaler starts at 0.5 so
    // every written match shows.
    CanvasScaler& FitCanvas(int w, int h) {
        Screen(w, h);
        if (!camera_) camera_ = &MakeMainCamera();
        engine::GameObject& go = MakeCanvas();
        CanvasScaler& scaler = *go.GetComponent<CanvasScaler>();
        scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
        scaler.SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
        scaler.SetReferenceResolution({100.0f, 100.0f});
        scaler.SetMatchWidthOrHeight(0.5f);
        go.AddComponent<CanvasModifier>();
        go.SetActive(true);
        return scaler;
    }
    engine::Camera* camera_ = nullptr;
};

TEST_F(CanvasModifierTest, ScreensOfPhonesAndTabletsAtCreation) {
    struct Case {
        int w, h;
        float match;
    };
    const Case cases[] = {
        {720, 1280, 0.0f},   // 0.5625
        {1080, 2340, 0.0f},  // 0.4615
        {1062, 1800, 0.0f},  // 0.59
        {768, 1280, 1.0f},   // 0.6
        {1536, 2048, 1.0f},  // 0.75
    };
    for (const Case& c : cases) {
        CanvasScaler& scaler = FitCanvas(c.w, c.h);
        EXPECT_EQ(scaler.matchWidthOrHeight(), c.match) << c.w << "x" << c.h;
        EXPECT_EQ(scaler.uiScaleMode(), CanvasScaler::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler.screenMatchMode(), CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
        EXPECT_EQ(scaler.referenceResolution(), glm::vec2(720.0f, 1280.0f));
        EXPECT_EQ(scaler.gameObject().GetComponent<engine::Canvas>()->worldCamera.get(), camera_);
    }
}

TEST_F(CanvasModifierTest, ZeroSizedScreensKeepTheMatch) {
    for (glm::ivec2 size :
         {glm::ivec2(0, 0), glm::ivec2(0, 1280), glm::ivec2(720, 0), glm::ivec2(-5, 1280)}) {
        CanvasScaler& scaler = FitCanvas(size.x, size.y);
        EXPECT_EQ(scaler.matchWidthOrHeight(), 0.5f) << size.x << "x" << size.y;
        EXPECT_EQ(scaler.uiScaleMode(), CanvasScaler::ScaleMode::ScaleWithScreenSize);
        // The engine's scale factor stays finite and positive on such a screen.
        const float factor = scaler.ComputeScaleFactor(glm::vec2(size));
        EXPECT_TRUE(std::isfinite(factor) && factor > 0.0f);
    }
}

TEST_F(CanvasModifierTest, WithoutCameraTheMatchWaitsForTheFirstFrame) {
    Screen(1536, 2048);
    engine::GameObject& go = MakeCanvas();
    CanvasScaler& scaler = *go.GetComponent<CanvasScaler>();
    scaler.SetMatchWidthOrHeight(0.5f);
    go.AddComponent<CanvasModifier>();
    go.SetActive(true);
    // No camera yet: the scaler is set up, the match is left alone.
    EXPECT_EQ(scaler.matchWidthOrHeight(), 0.5f);
    EXPECT_EQ(scaler.referenceResolution(), glm::vec2(720.0f, 1280.0f));
    EXPECT_EQ(go.GetComponent<engine::Canvas>()->worldCamera.get(), nullptr);

    engine::Camera& cam = MakeMainCamera();
    Frames(1);
    EXPECT_EQ(scaler.matchWidthOrHeight(), 1.0f);
    EXPECT_EQ(go.GetComponent<engine::Canvas>()->worldCamera.get(), &cam);
}

TEST_F(CanvasModifierTest, WithoutScalerOnlyTheCameraIsSet) {
    engine::Camera& cam = MakeMainCamera();
    engine::GameObject& go = MakeCanvas(false);
    go.AddComponent<CanvasModifier>();
    go.SetActive(true);
    EXPECT_EQ(go.GetComponent<engine::Canvas>()->worldCamera.get(), &cam);
    // The modifier copes without a scaler and does not add one itself.
    EXPECT_EQ(go.GetComponent<CanvasScaler>(), nullptr);
}

TEST_F(CanvasModifierTest, ValidationRefitsAndResetMakesAnOverlay) {
    CanvasScaler& scaler = FitCanvas(720, 1280);
    ASSERT_EQ(scaler.matchWidthOrHeight(), 0.0f);
    CanvasModifier& modifier = *scaler.gameObject().GetComponent<CanvasModifier>();
    Screen(1536, 2048);
    modifier.OnValidate();
    EXPECT_EQ(scaler.matchWidthOrHeight(), 1.0f);

    engine::Canvas& canvas = *scaler.gameObject().GetComponent<engine::Canvas>();
    canvas.SetRenderMode(engine::RenderMode::WorldSpace);
    modifier.Reset();
    EXPECT_EQ(canvas.renderMode(), engine::RenderMode::ScreenSpaceOverlay);
}

}  // namespace
}  // namespace fittest
