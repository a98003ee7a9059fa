// Gradient baker: gradient evaluation, the baked texture, the random id, and Create/Refresh writing a
// PNG the sprite library reads back; the shipped sky gradient.
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "fit_fixture.h"
#include "game/ui/UIGradientScript.h"

namespace fittest {
namespace {

using game::ColorGradient;
using game::UIGradientScript;

// Runs from opaque red at time 0 to fully transparent blue at time 1. Each key holds its value
// first and its time second, and colour and alpha have separate key lists.
ColorGradient RedToBlue() {
    ColorGradient g;
    g.colorKeys = {{{0, 0, 1}, 1.0f}, {{1, 0, 0}, 0.0f}};  // out of order on purpose
    g.alphaKeys = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    return g;
}

TEST(ColorGradientEvaluate, BlendFixedAndFailures) {
    const ColorGradient g = RedToBlue();
    struct Case {
        float time;
        glm::vec4 color;
    };
    // At 0.25 the blend is three parts red to one part blue, and alpha has dropped from 1 to 0.75.
    // Times outside 0 to 1 give the colour of the nearest end.
    const Case cases[] = {
        {0.0f, {1, 0, 0, 1}}, {0.25f, {0.75f, 0, 0.25f, 0.75f}}, {1.0f, {0, 0, 1, 0}}, {-3.0f, {1, 0, 0, 1}},
        {7.0f, {0, 0, 1, 0}},  // clamped to the keys
    };
    for (const Case& c : cases) {
        glm::vec4 out;
        ASSERT_TRUE(g.Evaluate(c.time, out));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.color[i], 1e-6f) << c.time;
    }

    ColorGradient fixed = RedToBlue();
    fixed.mode = ColorGradient::Mode::Fixed;
    glm::vec4 out;
    // Time 0.25 lies between the keys at 0 and 1, so colour and alpha both come whole from the key
    // at 1: blue with alpha 0, where blending gave mostly red.
    ASSERT_TRUE(fixed.Evaluate(0.25f, out));
    EXPECT_EQ(out, glm::vec4(0, 0, 1, 0));  // the key at or after the time

    ColorGradient opaque;
    opaque.colorKeys = {{{0.5f, 0.5f, 0.5f}, 0.3f}};
    // A single colour key serves every time, even 0.9 when the key sits at 0.3, and a gradient
    // without alpha keys counts as opaque.
    ASSERT_TRUE(opaque.Evaluate(0.9f, out));
    EXPECT_EQ(out, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));

    // No real colour has -1 in it, so this value shows that a failed Evaluate leaves the output
    // untouched, both for a gradient without keys and for a NaN time.
    out = glm::vec4(-1.0f);
    EXPECT_FALSE(ColorGradient{}.Evaluate(0.5f, out));
    EXPECT_FALSE(g.Evaluate(std::numeric_limits<float>::quiet_NaN(), out));
    EXPECT_EQ(out, glm::vec4(-1.0f));
}

TEST(GradientBake, OnePixelWideSampledFromTheBottom) {
    engine::UiTexture tex;
    UIGradientScript::Bake(RedToBlue(), 100, tex);
    ASSERT_EQ(tex.width, 1);
    ASSERT_EQ(tex.height, 100);
    ASSERT_EQ(tex.pixels.size(), 400u);
    // Four bytes per pixel, with row 0 at the bottom. Row i samples the gradient at i / height, so
    // the last of 100 rows stops at 0.99: blue is 0.99 * 255 = 252.45, stored as 252, and red is
    // 2.55, stored as 3.
    const auto px = [&](int i, int ch) { return tex.pixels[static_cast<std::size_t>(i * 4 + ch)]; };
    EXPECT_EQ(px(0, 0), 255);  // bottom: red, opaque
    EXPECT_EQ(px(0, 3), 255);
    EXPECT_EQ(px(50, 0), 128);  // 0.5 (127.5 rounds up)
    EXPECT_EQ(px(99, 2), 252);  // the top pixel samples 0.99
    EXPECT_EQ(px(99, 0), 3);

    // Nothing to evaluate: a transparent texture; heights are kept in 1..4096.
    UIGradientScript::Bake(ColorGradient{}, 0, tex);
    // The height of 0 is raised to 1. The same texture object held 400 bytes before, so exactly
    // four zero bytes also prove that the old pixels are gone.
    EXPECT_EQ(tex.height, 1);
    EXPECT_EQ(tex.pixels, std::vector<std::uint8_t>(4, 0));
    // Unclamped, 2^30 rows of four bytes would ask for 4 GiB.
    UIGradientScript::Bake(RedToBlue(), 1 << 30, tex);
    EXPECT_EQ(tex.height, UIGradientScript::kMaxQuality);
}

TEST(GradientId, SixCharactersFromTheAlphabet) {
    // The fixed seed gives the same ids on every run, so the check on repeats below cannot fail by
    // chance.
    engine::Random random(11);
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        const std::string id = UIGradientScript::GenerateRandom(random);
        ASSERT_EQ(id.size(), 6u);
        for (char c : id) EXPECT_NE(UIGradientScript::kIdCharacters.find(c), std::string_view::npos) << id;
        ids.insert(id);
    }
    // The set drops duplicates, so this allows a few repeats among the 50 ids but fails for a
    // generator that keeps returning the same ones.
    EXPECT_GT(ids.size(), 45u);
}

// Gives each test a temporary folder of its own, so files written by one script cannot satisfy
// another test's checks.
class GradientScriptTest : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "magbots-gradient-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real folder name only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        FitTest::TearDown();
        std::error_code ec;
        // The error_code overload does not throw on a file system error, so a failed cleanup
        // cannot fail the test.
        std::filesystem::remove_all(dir_, ec);
    }
    UIGradientScript& MakeScript(bool withImage) {
        engine::GameObject& go = withImage ? MakeImage(glm::vec4(1.0f)) : scene().CreateGameObject("NoImage");
        UIGradientScript& s = go.AddComponent<UIGradientScript>();
        s.gradient = RedToBlue();
        // The Sprites folder is not created here. Whether it exists afterwards therefore tells if
        // the script wrote anything.
        s.dataPath = dir_ + "/Sprites";
        go.SetActive(true);
        return s;
    }
    std::string dir_;
};

TEST_F(GradientScriptTest, CreateBakesShowsAndWritesTheSprite) {
    engine::UiSystem& ui = eng_->AddSystem<engine::UiSystem>(*eng_);
    UIGradientScript& s = MakeScript(true);
    engine::Log::Capture cap;
    s.Create();
    EXPECT_TRUE(cap.Contains("Create", engine::LogLevel::Info));
    EXPECT_TRUE(cap.Contains("SetColor", engine::LogLevel::Info));
    ASSERT_EQ(s.uniqueID.size(), 6u);

    const std::string file =
        dir_ + "/Sprites/StandardAssets/Internals/UI Gradient/Textures/" + s.uniqueID + ".png";
    EXPECT_EQ(s.TexturePath(), file);
    ASSERT_TRUE(std::filesystem::exists(file));
    engine::Image& image = *s.GetComponent<engine::Image>();
    EXPECT_EQ(image.sprite(), s.SpriteName());
    ASSERT_NE(s.sprite, nullptr);
    EXPECT_EQ(ui.sprites().Find(s.SpriteName()), s.sprite) << "shown at once";

    // The next run finds the same sprite name in the PNG, pixel for pixel.
    engine::SpriteLibrary fresh(dir_);
    const engine::Sprite* loaded = fresh.Find(s.SpriteName());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->texture->height, 100);
    EXPECT_EQ(loaded->texture->pixels, s.backgroundTexture.pixels);

    // Create keeps the id; Refresh makes a new file name; Reset forgets it.
    const std::string id = s.uniqueID;
    s.Create();
    EXPECT_EQ(s.uniqueID, id);
    s.Refresh();
    EXPECT_NE(s.uniqueID, id);
    EXPECT_TRUE(std::filesystem::exists(s.TexturePath()));
    s.Reset();
    EXPECT_TRUE(s.uniqueID.empty());
}

// The missing image stops Create before the bake: SetColor is never logged and no folder appears.
TEST_F(GradientScriptTest, WithoutImageOnlyTheErrorIsLogged) {
    UIGradientScript& s = MakeScript(false);
    engine::Log::Capture cap;
    s.Create();
    EXPECT_TRUE(cap.Contains("SA: UIGradientScript: No image found", engine::LogLevel::Error));
    EXPECT_FALSE(cap.Contains("SetColor"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/Sprites"));
}

TEST_F(GradientScriptTest, UnwritableFolderIsReported) {
    UIGradientScript& s = MakeScript(true);
    std::filesystem::create_directories(dir_);
    { std::ofstream(dir_ + "/blocker") << "x"; }
    s.dataPath = dir_ + "/blocker";  // a file where a folder must go
    engine::Log::Capture cap;
    s.Create();
    EXPECT_TRUE(cap.Contains("UIGradientScript: could not write", engine::LogLevel::Error));
    EXPECT_EQ(s.GetComponent<engine::Image>()->sprite(), s.SpriteName()) << "the bake is still shown";
}

TEST(ShippedGradient, SkySpriteLoadsPaleAtTheBottom) {
    engine::SpriteLibrary sprites(MAGBOTS_ASSET_DIR);
    const engine::Sprite* sky = sprites.Find("gradient_sky");
    ASSERT_NE(sky, nullptr);
    ASSERT_EQ(sky->texture->width, 1);
    ASSERT_EQ(sky->texture->height, 100);
    // One by 100 pixels make 400 bytes. front() is the red of the bottom row, index 396 the red of
    // the top row, and index 3 the alpha of the bottom row.
    const auto& px = sky->texture->pixels;
    // Red channel: the horizon (bottom row) is paler than the top.
    EXPECT_GT(px.front(), px[px.size() - 4]);
    EXPECT_EQ(px[3], 255);
}

}  // namespace
}  // namespace fittest
