#include "ui_test_util.h"

#include <cmath>

namespace uitest {
namespace {

using engine::CanvasScaler;

struct ScaleCase {
    glm::vec2 screen;
    float match;
    float expected;
};

TEST(CanvasScaler, ScaleWithScreenSizeBlendsWidthAndHeightInLogSpace) {
    const ScaleCase cases[] = {
        {{720, 1280}, 0.0f, 1.0f},       // the reference itself
        {{720, 1280}, 1.0f, 1.0f},
        {{1080, 1920}, 0.0f, 1.5f},      // same aspect, bigger
        {{1080, 1920}, 1.0f, 1.5f},
        {{1080, 2340}, 0.0f, 1.5f},      // 9:19.5 phone, match width
        {{1080, 2340}, 1.0f, 2340.0f / 1280.0f},
        {{1536, 2048}, 0.0f, 1536.0f / 720.0f},  // 3:4 tablet
        {{1536, 2048}, 1.0f, 1.6f},
        {{360, 2560}, 0.5f, std::sqrt(0.5f * 2.0f)},  // half the width, twice the height: geometric mean
        {{405, 720}, 0.0f, 0.5625f},     // the default desktop window
    };
    CanvasScaler scaler;
    for (const ScaleCase& c : cases) {
        scaler.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(scaler.ComputeScaleFactor(c.screen), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

TEST(CanvasScaler, ExpandShrinkAndConstantModes) {
    CanvasScaler scaler;
    scaler.SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
    EXPECT_NEAR(scaler.ComputeScaleFactor({1080, 2340}), 1.5f, 1e-5f);
    scaler.SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Shrink);
    EXPECT_NEAR(scaler.ComputeScaleFactor({1080, 2340}), 2340.0f / 1280.0f, 1e-5f);
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler.SetScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({1080, 2340}), 2.0f);
}

TEST(CanvasScaler, DegenerateSizesGiveAFinitePositiveScale) {
    CanvasScaler scaler;
    const glm::vec2 screens[] = {{0, 0}, {0, 1280}, {720, 0}, {-5, -5}, {1, 1}, {721, 1279}};
    for (float match : {0.0f, 0.5f, 1.0f}) {
        scaler.SetMatchWidthOrHeight(match);
        for (glm::vec2 s : screens) {
            const float k = scaler.ComputeScaleFactor(s);
            EXPECT_TRUE(std::isfinite(k) && k > 0.0f) << s.x << "x" << s.y;
        }
    }
    scaler.SetReferenceResolution({0.0f, 0.0f});
    EXPECT_TRUE(std::isfinite(scaler.ComputeScaleFactor({720, 1280})));
    scaler.SetMatchWidthOrHeight(std::nanf(""));
    EXPECT_TRUE(std::isfinite(scaler.ComputeScaleFactor({720, 1280})));
}

struct CanvasLayout : UiFixture {
    CanvasLayout() : UiFixture({1080, 2340}) {}
};

TEST_F(CanvasLayout, RootRectCoversTheScreenInCanvasUnits) {
    engine::GameObject& canvas = MakeCanvas("Canvas", 0.0f);
    engine::GameObject& corner = MakeElement(canvas, "TopRight", {100, 100}, {0, 0}, {1, 1});
    ui->Layout();
    const auto& root = *canvas.GetComponent<engine::RectTransform>();
    // Matching the width gives 1080 / 720 = 1.5, and the root is the screen divided by that: 720
    // by 1560 units.
    EXPECT_FLOAT_EQ(canvas.GetComponent<engine::Canvas>()->scaleFactor(), 1.5f);
    EXPECT_NEAR(root.rect().width, 720.0f, 1e-3f);
    EXPECT_NEAR(root.rect().height, 1560.0f, 1e-3f);
    // A 100-unit square pinned to the top right corner covers the top right 150 pixels.
    glm::vec3 corners[4];
    // Corner 0 is the bottom left and corner 2 the top right, in screen pixels: 1080 - 100 * 1.5 =
    // 930 and 2340 - 150 = 2190.
    corner.GetComponent<engine::RectTransform>()->GetOutputCorners(corners);
    EXPECT_NEAR(corners[2].x, 1080.0f, 1e-3f);
    EXPECT_NEAR(corners[2].y, 2340.0f, 1e-3f);
    EXPECT_NEAR(corners[0].x, 930.0f, 1e-3f);
    EXPECT_NEAR(corners[0].y, 2190.0f, 1e-3f);
}

TEST_F(CanvasLayout, MinimisedWindowLaysOutWithoutDividingByZero) {
    engine::GameObject& canvas = MakeCanvas();
    engine::Image& image = MakeImage(canvas, "Panel", {200, 100});
    platform.SetScreen({0, 0}, {});
    eng.Tick();
    const auto* rt = image.rectTransform();
    ASSERT_TRUE(rt->laidOut());
    for (const engine::UiVertex& v : ui->vertices()) {
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    }
    EXPECT_GE(ui->screenSize().x, 1.0f);
    // Restoring an odd size shows that the zero-size frame left nothing behind: the width returns
    // to the reference 720 units.
    platform.SetScreen({721, 1279}, {0, 0, 721, 1279});
    eng.Tick();
    EXPECT_NEAR(canvas.GetComponent<engine::RectTransform>()->rect().width, 720.0f, 1e-3f);
}

}  // namespace
}  // namespace uitest
