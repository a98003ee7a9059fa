#include "ui_test_util.h"

#include <cmath>

namespace uitest {
namespace {

using engine::Image;
using engine::UiRect;
using Fill = Image::FillMethod;

// Whether a point lies inside any triangle of a list.
bool Covers(const std::vector<engine::UiVertex>& v, glm::vec2 p) {
    // Comparing i + 3 with the size avoids a subtraction that would wrap for an empty list; one or
    // two leftover vertices are skipped.
    for (std::size_t i = 0; i + 3 <= v.size(); i += 3) {
        const glm::vec2 a(v[i].position), b(v[i + 1].position), c(v[i + 2].position);
        // Each value is a cross product telling on which side of an edge p lies. For (0,0),
        // (100,0), (0,100) and p (20,30) they are 3000, 5000 and 2000: all positive, so p is
        // inside.
        const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
        const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
        // Mixed signs mean outside, so either winding is accepted; a zero counts for neither sign,
        // which puts points on an edge inside.
        const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

struct FillCase {
    const char* what;
    Fill method;
    int origin;
    bool clockwise;
    float amount;
    float area;  // of a 100 × 100 rect at the origin
    // Tell a shape from its mirror image, which has the same area: the clockwise and
    // counter-clockwise quarters both cover 2500 and differ only in these points.
    glm::vec2 inside, outside;
};

TEST(ImageFill, GeometryCoversTheRightPart) {
    const UiRect rect{0, 0, 100, 100};
    // Origin is read per method: 1 is the right for horizontal but the top for vertical, and
    // radial 360 starts at the top with 2. The eighth turn is a triangle with two legs of 50, area
    // 1250.
    const FillCase cases[] = {
        {"horizontal from left", Fill::Horizontal, 0, true, 0.3f, 3000, {20, 50}, {40, 50}},
        {"horizontal from right", Fill::Horizontal, 1, true, 0.3f, 3000, {80, 50}, {60, 50}},
        {"vertical from bottom", Fill::Vertical, 0, true, 0.25f, 2500, {50, 20}, {50, 30}},
        {"vertical from top", Fill::Vertical, 1, true, 0.25f, 2500, {50, 80}, {50, 70}},
        // Radial 360 from the bottom, clockwise: the first quarter is the lower left quadrant.
        {"radial 360 quarter cw", Fill::Radial360, 0, true, 0.25f, 2500, {20, 30}, {80, 30}},
        {"radial 360 quarter ccw", Fill::Radial360, 0, false, 0.25f, 2500, {80, 30}, {20, 30}},
        {"radial 360 eighth cw", Fill::Radial360, 0, true, 0.125f, 1250, {30, 10}, {10, 30}},
        {"radial 360 half from top cw", Fill::Radial360, 2, true, 0.5f, 5000, {80, 50}, {20, 50}},
        {"radial 360 three quarters", Fill::Radial360, 0, true, 0.75f, 7500, {80, 80}, {80, 20}},
        // Radial 90 around the bottom left corner, half way: the triangle under the diagonal (cw from up).
        {"radial 90 half cw", Fill::Radial90, 0, true, 0.5f, 5000, {30, 60}, {60, 30}},
        {"radial 90 half ccw", Fill::Radial90, 0, false, 0.5f, 5000, {60, 30}, {30, 60}},
        {"radial 90 top right corner", Fill::Radial90, 2, false, 0.5f, 5000, {40, 70}, {70, 40}},
        // Radial 180 around the bottom edge's middle: clockwise starts at the left.
        {"radial 180 half cw", Fill::Radial180, 0, true, 0.5f, 5000, {20, 50}, {80, 50}},
        {"radial 180 half ccw", Fill::Radial180, 0, false, 0.5f, 5000, {80, 50}, {20, 50}},
        {"full", Fill::Radial360, 0, true, 1.0f, 10000, {99, 99}, {101, 50}},
    };
    for (const FillCase& c : cases) {
        std::vector<engine::UiVertex> v;
        Image::AddFilled(v, rect, {0, 0}, {1, 1}, c.method, c.origin, c.amount, c.clockwise, glm::vec4(1.0f));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(v.size() % 3, 0u);
        EXPECT_NEAR(MeshArea(v), c.area, 0.5f) << "triangles are counter-clockwise and cover the filled area";
        EXPECT_TRUE(Covers(v, c.inside));
        EXPECT_FALSE(Covers(v, c.outside));
        // Filling must crop the picture, not squeeze it: with 30 percent filled from the left, the
        // cut at x 30 needs u 0.3. The slack on the bounds absorbs rounding.
        for (const auto& vert : v) {
            EXPECT_GE(vert.position.x, -1e-3f);
            EXPECT_LE(vert.position.x, 100.0f + 1e-3f);
            EXPECT_GE(vert.position.y, -1e-3f);
            EXPECT_LE(vert.position.y, 100.0f + 1e-3f);
            // uv follows position across the rectangle.
            EXPECT_NEAR(vert.uv.x, vert.position.x / 100.0f, 1e-5f);
            EXPECT_NEAR(vert.uv.y, vert.position.y / 100.0f, 1e-5f);
        }
    }
}

TEST(ImageFill, RadialAreaGrowsSteadilyAndDegenerateInputDrawsNothing) {
    const UiRect rect{-40, -40, 80, 80};
    // Starts below zero so that step 0, where nothing is filled, passes the comparison.
    float previous = -1.0f;
    for (int i = 0; i <= 40; ++i) {
        std::vector<engine::UiVertex> v;
        Image::AddFilled(v, rect, {0, 0}, {1, 1}, Fill::Radial360, 3, static_cast<float>(i) / 40.0f, true,
                         glm::vec4(1.0f));
        const float area = MeshArea(v);
        EXPECT_GT(area, previous - 1e-3f) << i;
        previous = area;
    }
    EXPECT_NEAR(previous, 6400.0f, 0.1f);
    // NaN needs its own case: it compares false with every number, so a plain test for amount <= 0
    // would let it through.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        std::vector<engine::UiVertex> v;
        Image::AddFilled(v, rect, {0, 0}, {1, 1}, Fill::Radial360, 0, bad, true, glm::vec4(1.0f));
        EXPECT_TRUE(v.empty());
    }
    std::vector<engine::UiVertex> v;
    Image::AddFilled(v, {0, 0, 0, 50}, {0, 0}, {1, 1}, Fill::Horizontal, 0, 0.5f, true, glm::vec4(1.0f));
    Image::AddFilled(v, rect, {0, 0}, {1, 1}, Fill::Radial90, 99, 0.5f, true, glm::vec4(1.0f));  // origin clamped
    // Both calls share the list. A zero-width rect can add no area, so a positive sum shows that
    // the second call drew something; a NaN area would fail here too.
    EXPECT_EQ(MeshArea(v) > 0.0f, true);
}

TEST(ImageSliced, BordersKeepTheirSizeAndShrinkWhenTheRectIsSmaller) {
    engine::SpriteLibrary sprites(MAGBOTS_ASSET_DIR);
    const engine::Sprite& panel = sprites.Get("panel");
    ASSERT_GT(panel.border.x, 0.0f);
    std::vector<engine::UiVertex> v;
    Image::AddSliced(v, {0, 0, 300, 100}, panel, 1.0f, glm::vec4(1.0f));
    // A 3 × 3 grid of cells, each with two triangles of three vertices: 54 in all.
    EXPECT_EQ(v.size(), 9u * 6u);
    EXPECT_NEAR(MeshArea(v), 300.0f * 100.0f, 0.5f);
    // The lower left corner piece is exactly border × border and maps to the sprite's corner.
    EXPECT_EQ(glm::vec2(v[2].position), glm::vec2(panel.border.x, panel.border.y));
    EXPECT_NEAR(v[0].uv.x, panel.uvMin.x, 1e-6f);
    v.clear();
    // Borders that kept a size too large for this rect would overlap or stick out, which the exact
    // area and the bound on x would show.
    Image::AddSliced(v, {0, 0, 20, 20}, panel, 1.0f, glm::vec4(1.0f));
    EXPECT_NEAR(MeshArea(v), 400.0f, 0.01f);
    for (const auto& vert : v) EXPECT_LE(vert.position.x, 20.0f + 1e-4f);
}

using ImageComponent = UiFixture;

TEST_F(ImageComponent, MissingSpriteIsReportedOnceAndFallsBackToWhite) {
    engine::GameObject& canvas = MakeCanvas();
    Image& img = MakeImage(canvas, "Icon", {64, 64});
    img.SetSprite("no_such_sprite");
    engine::Log::Capture cap;
    eng.Tick();
    eng.Tick();
    EXPECT_EQ(img.resolvedSprite(), &ui->sprites().white());
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(cap.Contains("no_such_sprite", engine::LogLevel::Warning));
    EXPECT_TRUE(cap.Contains("Canvas/Icon", engine::LogLevel::Warning));
    img.SetSprite("coin");
    eng.Tick();
    EXPECT_EQ(img.resolvedSprite(), ui->sprites().Find("coin"));
    EXPECT_EQ(img.texture(), &ui->sprites().atlas());
}

TEST_F(ImageComponent, EveryBuiltInSpriteHasInkAndSpritesCanBeAddedAtRunTime) {
    engine::SpriteLibrary& sprites = ui->sprites();
    const engine::UiTexture& atlas = sprites.atlas();
    for (const std::string& name : engine::SpriteLibrary::BuiltInNames()) {
        const engine::Sprite* s = sprites.Find(name);
        ASSERT_NE(s, nullptr) << name;
        // Some opaque pixel inside the sprite's rectangle.
        const int x0 = static_cast<int>(s->uvMin.x * atlas.width), x1 = static_cast<int>(s->uvMax.x * atlas.width);
        const int y0 = static_cast<int>(s->uvMin.y * atlas.height), y1 = static_cast<int>(s->uvMax.y * atlas.height);
        int opaque = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) opaque += atlas.pixels[(static_cast<std::size_t>(y) * atlas.width + x) * 4 + 3] > 200;
        EXPECT_GT(opaque, 0) << name;
    }
    engine::GameObject& canvas = MakeCanvas();
    Image& img = MakeImage(canvas, "Gradient", {10, 100});
    img.SetSprite("baked");
    sprites.Add("baked", 1, 4, std::vector<std::uint8_t>(16, 128));
    eng.Tick();
    EXPECT_EQ(img.resolvedSprite()->size, glm::vec2(1, 4));
    const auto builds = img.rebuildCount();
    // Replacing the pixels rebuilds the images that show the sprite.
    sprites.Add("baked", 1, 8, std::vector<std::uint8_t>(32, 255));
    eng.Tick();
    EXPECT_EQ(img.rebuildCount(), builds + 1);
}

TEST_F(ImageComponent, ShadowAndOutlineRewriteTheVertexStream) {
    engine::GameObject& canvas = MakeCanvas();
    Image& img = MakeImage(canvas, "Badge", {100, 100});
    img.SetColor({1, 1, 1, 0.5f});
    eng.Tick();
    const std::size_t plain = img.mesh().size();
    ASSERT_EQ(plain, 6u);

    auto& shadow = img.gameObject().AddComponent<engine::Shadow>();
    shadow.SetEffectDistance({3, -4});
    shadow.SetEffectColor({0, 0, 0, 1});
    eng.Tick();
    ASSERT_EQ(img.mesh().size(), 2 * plain);
    // The copy comes first (drawn under), offset and in the effect colour with the image's alpha.
    for (std::size_t i = 0; i < plain; ++i) {
        const auto& copy = img.mesh()[i];
        const auto& original = img.mesh()[i + plain];
        EXPECT_EQ(glm::vec2(copy.position) - glm::vec2(original.position), glm::vec2(3, -4));
        EXPECT_EQ(copy.color, glm::vec4(0, 0, 0, 0.5f));
        EXPECT_EQ(original.color, img.color());
    }
    // Distances clamp to ±600; a change below the threshold is ignored (no rebuild).
    shadow.SetEffectDistance({700, -900});
    EXPECT_EQ(shadow.effectDistance(), glm::vec2(600, -600));
    eng.Tick();
    const auto builds = img.rebuildCount();
    shadow.SetEffectDistance({600.0f, -600.000001f});
    eng.Tick();
    EXPECT_EQ(img.rebuildCount(), builds);

    auto& outline = img.gameObject().AddComponent<engine::Outline>();
    outline.SetEffectDistance({2, 2});
    eng.Tick();
    EXPECT_EQ(img.mesh().size(), 2 * plain * 5) << "shadow doubles, then four outline copies of both";
    outline.SetEightDirections(true);
    eng.Tick();
    EXPECT_EQ(img.mesh().size(), 2 * plain * 9);
    // Disabling effects restores the plain mesh.
    outline.SetEnabled(false);
    shadow.SetEnabled(false);
    eng.Tick();
    EXPECT_EQ(img.mesh().size(), plain);
}

}  // namespace
}  // namespace uitest
