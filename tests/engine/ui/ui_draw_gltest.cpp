// Draws a canvas with a real GL context on SDL's offscreen driver and checks the picture: an image's
// colour, a sprite's own colours, text coverage, a radial fill and the effect copies land where the
// layout put them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "tests/engine/render/gl_test_support.h"

namespace {

using namespace engine;
using rendertest::kHeight;
using rendertest::kWidth;

// Pixels inside a screen rectangle (origin bottom left) that match a test.
template <class F>
int CountIn(const rendertest::Image& pic, glm::vec2 lo, glm::vec2 hi, F&& match) {
    int n = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
            n += match(pic.At({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f})) ? 1 : 0;
    return n;
}

TEST(UiDraw, CanvasColoursLandWhereTheLayoutPutThem) {
    rendertest::OffscreenContext gl(false);
    if (!gl.ok()) GTEST_SKIP() << "no offscreen GL context: " << gl.error;
    HeadlessPlatform platform(rendertest::ScreenOptions());
    Engine eng(platform, {MAGBOTS_ASSET_DIR});
    std::string error;
    RenderSystem* rs = RenderSystem::Install(eng, gl.info(), &error);
    ASSERT_NE(rs, nullptr) << error;
    auto& ui = eng.AddSystem<UiSystem>(eng);
    eng.scenes().Register(0, "UiDraw", [](Scene&) {});
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    Scene& scene = eng.activeScene();
    auto& camGo = scene.CreateGameObject("Main Camera");
    camGo.tag = "MainCamera";
    auto& cam = camGo.AddComponent<Camera>();
    cam.backgroundColor = {0, 0, 0, 1};

    // Reference 720 × 1280 on a 360 × 640 window: half a pixel per canvas unit.
    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();
    auto element = [&](const char* name, glm::vec2 size, glm::vec2 pos) -> GameObject& {
        GameObject& go = scene.CreateGameObject(name, &canvas.transform());
        go.AddComponent<RectTransform>().SetPointLayout({0.5f, 0.5f}, size, pos);
        return go;
    };
    // Red square at the top left quarter: screen (40..140, 460..560).
    auto& red = element("Red", {200, 200}, {-180, 380}).AddComponent<Image>();
    red.SetColor({1, 0, 0, 1});
    // The coin sprite keeps its own gold colour under a white tint: screen (220..320, 460..560).
    auto& coin = element("Coin", {200, 200}, {180, 380}).AddComponent<Image>();
    coin.SetSprite("coin");
    // Green text "HHH" big in the middle with a blue shadow far below it.
    GameObject& label = element("Label", {600, 200}, {0, 0});
    auto& text = label.AddComponent<Text>();
    text.SetText("HHH");
    text.SetFontSize(160);
    text.SetAlignment(TextAnchor::MiddleCenter);
    text.SetColor({0, 1, 0, 1});
    auto& shadow = label.AddComponent<Shadow>();
    shadow.SetEffectDistance({0, -300});
    shadow.SetEffectColor({0, 0, 1, 1});
    // A half radial fill from the bottom, clockwise: the left half of a white square at the bottom.
    auto& ring = element("Ring", {200, 200}, {0, -450}).AddComponent<Image>();
    ring.SetType(Image::Type::Filled);
    ring.SetFillAmount(0.5f);

    eng.Tick();
    rendertest::Image pic;
    ASSERT_TRUE(rs->CaptureFrame(pic.rgba, pic.size));
    ASSERT_EQ(pic.size, glm::ivec2(kWidth, kHeight));

    const glm::ivec3 r = pic.At({90, 510});
    EXPECT_GT(r.x, 240);
    EXPECT_LT(r.y + r.z, 20);
    const glm::ivec3 gold = pic.At({270, 480});  // on the coin's face below the star
    EXPECT_GT(gold.x, 200);
    EXPECT_GT(gold.y, 120);
    EXPECT_LT(gold.z, 110);
    EXPECT_LT(CountIn(pic, {221, 461}, {225, 465}, [](glm::ivec3 c) { return c.x > 100; }), 3) << "coin corners are clear";
    // Text: green ink in the label's middle band, blue shadow ink 150 pixels lower, nothing between.
    const int green = CountIn(pic, {30, 290}, {330, 350}, [](glm::ivec3 c) { return c.y > 200 && c.x < 60 && c.z < 60; });
    const int blue = CountIn(pic, {30, 140}, {330, 200}, [](glm::ivec3 c) { return c.z > 200 && c.x < 60 && c.y < 60; });
    EXPECT_GT(green, 1000);
    EXPECT_GT(blue, 1000);
    EXPECT_NEAR(static_cast<float>(blue), static_cast<float>(green), 0.1f * static_cast<float>(green));
    // Radial fill: the square spans x 130..230, y 47.5..147.5; the left half is drawn.
    EXPECT_GT(pic.At({150, 100}).x, 240);
    EXPECT_LT(pic.At({210, 100}).x, 20);
    (void)ui;
}

}  // namespace
