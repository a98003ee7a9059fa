#include "ui_test_util.h"

#include <filesystem>
#include <fstream>

namespace uitest {
namespace {

using engine::TextAnchor;
using engine::TextGenerator;
using engine::TextLayoutSettings;
using engine::UiRect;

struct FontTest : ::testing::Test {
    // The library must come first: members initialise in declaration order, and the reference
    // below is taken from it.
    engine::FontLibrary fonts{MAGBOTS_ASSET_DIR};
    const engine::Font& font = fonts.defaultFont();
};

TEST_F(FontTest, BuiltInFontHasTheGameCharactersAndSaneMetrics) {
    // Wrapping the literal in a string drops its terminating zero, which a loop over the bare
    // array would also visit.
    for (char32_t c : std::u32string(U"LEVEL COMPLETED! FAILED! 0123456789 $%+-x:.,'?éüß€…×")) {
        EXPECT_TRUE(font.HasGlyph(c)) << static_cast<std::uint32_t>(c);
    }
    // Metrics are per unit of font size; the layout tests multiply them by the size to get canvas
    // units. Descent is negative because it is measured downwards from the baseline.
    EXPECT_GT(font.ascent(), 0.5f);
    EXPECT_LT(font.descent(), 0.0f);
    EXPECT_GT(font.GetGlyph('W').advance, font.GetGlyph('i').advance);
    EXPECT_TRUE(font.GetGlyph('A').visible);
    EXPECT_FALSE(font.GetGlyph(' ').visible);
    // A space draws nothing but must still move the pen, or words would run together.
    EXPECT_GT(font.GetGlyph(' ').advance, 0.0f);
    // Unknown characters show as '?'.
    EXPECT_EQ(font.GetGlyph(0x4E2D).advance, font.GetGlyph('?').advance);
    // The atlas holds coverage, and the solid spot is fully covered.
    const engine::UiTexture& atlas = font.atlas();
    EXPECT_EQ(atlas.format, engine::TextureFormat::R8);
    // The spot is given as fractions of the atlas, so scaling and truncating finds its texel: u =
    // 0.25 in an atlas 512 wide is column 128. With one byte per texel, row times width plus
    // column is the index.
    const int sx = static_cast<int>(font.solidUv().x * atlas.width);
    const int sy = static_cast<int>(font.solidUv().y * atlas.height);
    EXPECT_EQ(atlas.pixels[static_cast<std::size_t>(sy * atlas.width + sx)], 255);
    // Widths scale with the size; kerning pulls "AV" together.
    EXPECT_NEAR(font.MeasureWidth("LEVEL", 72.0f), 2.0f * font.MeasureWidth("LEVEL", 36.0f), 1e-3f);
    EXPECT_LT(font.MeasureWidth("AV", 36.0f), (font.GetGlyph('A').advance + font.GetGlyph('V').advance) * 36.0f);
}

TEST_F(FontTest, MissingOrBrokenFontFilesFallBackToTheBuiltInOneWithAMessage) {
    engine::Log::Capture cap;
    // The second argument says who asked for the font, and the warning has to carry it as well as
    // the path.
    const engine::Font& missing = fonts.Load("fonts/NoSuchFont.ttf", "TextSettings: /t1/font");
    EXPECT_EQ(&missing, &font);
    EXPECT_TRUE(cap.Contains("fonts/NoSuchFont.ttf", engine::LogLevel::Warning));
    EXPECT_TRUE(cap.Contains("TextSettings: /t1/font", engine::LogLevel::Warning));
    // Reported once per file.
    fonts.Load("fonts/NoSuchFont.ttf", "again");
    // The capture still holds the first warning, so a total of one means the second load added
    // none.
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1u);

    // A damaged file is refused, not parsed past its end.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "magbots_ui_fonts";
    std::filesystem::create_directories(dir / "fonts");
    {
        std::ifstream in(std::string(MAGBOTS_ASSET_DIR) + "/fonts/LeagueSpartan-Black.otf", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each output stream is a temporary that closes at the end of its statement, so the bytes
        // are on file before the library reads them. The first third keeps the real opening bytes,
        // so this file has to be refused for what is cut off, while the next one is wrong from its
        // first byte.
        std::ofstream(dir / "fonts/Truncated.otf", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
        std::ofstream(dir / "fonts/Garbage.ttf", std::ios::binary) << std::string(4096, '\x7f');
    }
    engine::FontLibrary other(dir.string());
    // Clearing after the library is built leaves just the two loads below to be counted.
    cap.Clear();
    EXPECT_EQ(&other.Load("fonts/Truncated.otf", "f"), &other.defaultFont());
    EXPECT_EQ(&other.Load("fonts/Garbage.ttf", "f"), &other.defaultFont());
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 2u);
    // The real file loads as its own font.
    engine::FontLibrary assets(MAGBOTS_ASSET_DIR);
    const engine::Font& real = assets.Load("fonts/LeagueSpartan-Black.otf");
    EXPECT_NE(&real, &assets.defaultFont());
    // `Find` has to return the very object that `Load` made, hence the comparison of addresses.
    EXPECT_EQ(assets.Find("fonts/LeagueSpartan-Black.otf"), &real);
}

// The game's font file has the built-in font's bytes: whichever is asked for second takes a copy of
// the first bake. Both must be exactly what a bake of their own would make, under their own names.
TEST_F(FontTest, AFontWithTheBytesOfAnEarlierOneIsThatBakeUnderItsOwnName) {
    engine::FontLibrary assets(MAGBOTS_ASSET_DIR);
    const engine::Font& builtIn = assets.defaultFont();
    const engine::Font& file = assets.Load("fonts/LeagueSpartan-Black.otf");
    ASSERT_NE(&file, &builtIn);
    std::ifstream in(std::string(MAGBOTS_ASSET_DIR) + "/fonts/LeagueSpartan-Black.otf", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const std::unique_ptr<engine::Font> fresh = engine::Font::Create("fresh", bytes, &error);
    ASSERT_TRUE(fresh) << error;
    for (const engine::Font* f : {&builtIn, &file}) {
        SCOPED_TRACE(f->name());
        EXPECT_EQ(f->ascent(), fresh->ascent());
        EXPECT_EQ(f->descent(), fresh->descent());
        EXPECT_EQ(f->lineGap(), fresh->lineGap());
        EXPECT_EQ(f->glyphCount(), fresh->glyphCount());
        EXPECT_EQ(f->solidUv(), fresh->solidUv());
        EXPECT_TRUE(f->atlas().pixels == fresh->atlas().pixels);
        EXPECT_EQ(f->atlas().name, f->name() + " atlas");
        // Latin-1 (kept in the fast table), the extra punctuation, and characters the atlas lacks.
        for (char32_t c = 0; c < 0x2200; ++c) {
            ASSERT_EQ(f->HasGlyph(c), fresh->HasGlyph(c)) << static_cast<std::uint32_t>(c);
            const engine::Font::Glyph& a = f->GetGlyph(c);
            const engine::Font::Glyph& b = fresh->GetGlyph(c);
            ASSERT_TRUE(a.boxMin == b.boxMin && a.boxMax == b.boxMax && a.uvMin == b.uvMin && a.uvMax == b.uvMax &&
                        a.advance == b.advance && a.visible == b.visible)
                << static_cast<std::uint32_t>(c);
        }
        EXPECT_EQ(f->Kerning('A', 'V'), fresh->Kerning('A', 'V'));
        EXPECT_NE(f->Kerning('A', 'V'), 0.0f);
        EXPECT_EQ(f->MeasureWidth("LEVEL COMPLETED!", 40.0f), fresh->MeasureWidth("LEVEL COMPLETED!", 40.0f));
    }
}

TEST(Utf8, DecodesAndRejectsMalformedSequences) {
    // One sequence of each length, 1 + 2 + 3 + 4 = 10 bytes; the decoder moves the index on to 1,
    // 3, 6 and then 10.
    std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
    std::size_t i = 0;
    EXPECT_EQ(engine::DecodeUtf8(s, i), U'a');
    EXPECT_EQ(engine::DecodeUtf8(s, i), U'é');
    EXPECT_EQ(engine::DecodeUtf8(s, i), U'€');
    EXPECT_EQ(engine::DecodeUtf8(s, i), U'\U0001F600');
    EXPECT_EQ(i, s.size());
    // In order: a lead byte with nothing after it, an overlong form of zero, an encoded surrogate,
    // a byte that UTF-8 does not use, and a lead byte followed by one that is no continuation.
    for (std::string bad : {std::string("\xC3"), std::string("\xC0\x80"), std::string("\xED\xA0\x80"),
                            std::string("\xFF"), std::string("\xE2\x28\xA1")}) {
        std::size_t k = 0;
        EXPECT_EQ(engine::DecodeUtf8(bad, k), U'\uFFFD');
        // An error consumes one byte whatever length the lead byte announced, so decoding resumes
        // at the very next byte and no valid character after it is swallowed.
        EXPECT_EQ(k, 1u);
    }
    std::string out;
    engine::AppendUtf8(out, U'€');
    // A surrogate has no UTF-8 form, so the replacement character U+FFFD is written in its place
    // as EF BF BD.
    engine::AppendUtf8(out, 0xD800);
    EXPECT_EQ(out, "\xE2\x82\xAC\xEF\xBF\xBD");
    EXPECT_EQ(engine::Utf8Length(s), 4u);
}

// Adds one generator per test. Each test finishes with a result before laying out the next text,
// so no check relies on an earlier result surviving a later `Populate`.
struct LayoutTest : FontTest {
    // Fields not set here keep their defaults, and the tests rely on them: best fit off, wrapping
    // on, vertical truncation on.
    TextLayoutSettings Settings(int size, TextAnchor anchor = TextAnchor::UpperLeft) {
        TextLayoutSettings s;
        s.font = &font;
        s.fontSize = size;
        s.alignment = anchor;
        return s;
    }
    TextGenerator gen;
};

TEST_F(LayoutTest, BestFitChoosesTheLargestSizeThatFits) {
    struct Case {
        const char* text;
        UiRect rect;
        int min, max;
    };
    const Case cases[] = {
        {"LEVEL 3", {0, 0, 300, 100}, 10, 200},
        {"LEVEL 12 COMPLETED!", {0, 0, 300, 200}, 10, 200},
        {"A much longer sentence that has to wrap over several lines to fit", {0, 0, 400, 300}, 8, 120},
        {"9999", {-50, -20, 100, 40}, 5, 300},
    };
    for (const Case& c : cases) {
        TextLayoutSettings s = Settings(14);
        s.bestFit = true;
        s.minSize = c.min;
        s.maxSize = c.max;
        const auto& r = gen.Populate(c.text, s, c.rect);
        SCOPED_TRACE(c.text);
        const int chosen = r.fontSizeUsed;
        // The size must lie strictly between the bounds. If the upper bound had stopped the
        // search, one size up might still fit and the check further down would fail.
        ASSERT_GT(chosen, c.min);
        ASSERT_LT(chosen, c.max);
        EXPECT_TRUE(r.fits);
        // Every line's advance lies inside the rectangle, and so does the block of lines.
        for (const auto& line : r.lines) EXPECT_LE(line.width, c.rect.width + 0.01f);
        const float lineHeight = font.lineHeight() * static_cast<float>(chosen);
        EXPECT_LE(static_cast<float>(r.lines.size()) * lineHeight, c.rect.height + 0.01f);
        // With y pointing up, `rect.y` is the bottom edge. `r.descent` is negative and already in
        // canvas units, so the sum is the lowest point of the last line; for "9999" it may not go
        // below -20.
        EXPECT_GE(r.lines.back().baseline + r.descent, c.rect.y - 0.01f);
        // One size up no longer fits; the chosen size laid out plainly does.
        TextLayoutSettings bigger = Settings(chosen + 1);
        EXPECT_FALSE(gen.Populate(c.text, bigger, c.rect).fits);
        TextLayoutSettings same = Settings(chosen);
        EXPECT_TRUE(gen.Populate(c.text, same, c.rect).fits);
    }
}

TEST_F(LayoutTest, BestFitClampsToItsBounds) {
    TextLayoutSettings s = Settings(14);
    s.bestFit = true;
    s.minSize = 10;
    s.maxSize = 30;
    // Two letters would fit far larger here, so the upper bound decides. The tiny rectangle below
    // ends at the lower bound instead and still reports that the text does not fit.
    EXPECT_EQ(gen.Populate("HI", s, {0, 0, 1000, 1000}).fontSizeUsed, 30);
    const auto& tiny = gen.Populate("A TEXT THAT CANNOT FIT", s, {0, 0, 20, 5});
    EXPECT_EQ(tiny.fontSizeUsed, 10);
    EXPECT_FALSE(tiny.fits);
    s.minSize = 50;  // min above max: max follows min
    EXPECT_EQ(gen.Populate("HI", s, {0, 0, 1000, 1000}).fontSizeUsed, 50);
}

TEST_F(LayoutTest, WrapsAtSpacesAndSplitsOnlyOverlongWords) {
    TextLayoutSettings s = Settings(36);
    const float wordWidth = font.MeasureWidth("MAGNET", 36.0f);
    // One and a half words of width hold one word but not two, so each word gets its own line.
    const auto& r = gen.Populate("MAGNET MAGNET MAGNET", s, {0, 0, wordWidth * 1.5f, 1000});
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_TRUE(r.fits);
    // A line's width leaves out the space it was broken at; otherwise it would exceed the bare
    // word.
    for (const auto& line : r.lines) EXPECT_NEAR(line.width, wordWidth, 0.5f);
    // "MAGNET " takes bytes 0 to 6, so the second line starts at 7, past the space.
    EXPECT_EQ(r.lines[1].firstByte, 7u);
    // A word wider than the line is split and does not count as fitting.
    const auto& split = gen.Populate("MAGNETMAGNET", s, {0, 0, wordWidth * 1.2f, 1000});
    EXPECT_EQ(split.lines.size(), 2u);
    // Because a split word counts as not fitting, best fit goes for a smaller size before it
    // breaks a word.
    EXPECT_FALSE(split.fits);
    // Explicit line breaks always break; overflow mode never wraps.
    EXPECT_EQ(gen.Populate("A\nB\n\nC", s, {0, 0, 1000, 1000}).lines.size(), 4u);
    s.wrap = false;
    const auto& wide = gen.Populate("MAGNET MAGNET MAGNET", s, {0, 0, wordWidth, 1000});
    EXPECT_EQ(wide.lines.size(), 1u);
    EXPECT_FALSE(wide.fits);
}

TEST_F(LayoutTest, AlignsNineWays) {
    const UiRect rect{-200, -100, 400, 200};
    const float width = font.MeasureWidth("GO", 40.0f);
    const float lineHeight = font.lineHeight() * 40.0f;
    const float ascent = font.ascent() * 40.0f;
    struct Case {
        TextAnchor anchor;
        float lineX;   // left end of the line
        float baseline;
    };
    // The baseline sits one ascent below the top of the line, and the rectangle spans -100 to 100.
    // With a line height of 48 and an ascent of 32, the three baselines would be 68, -8 and -84.
    const float top = 100.0f - ascent;
    const float middle = lineHeight * 0.5f - ascent;
    const float bottom = -100.0f + lineHeight - ascent;
    const Case cases[] = {
        {TextAnchor::UpperLeft, -200, top},          {TextAnchor::UpperCenter, -width / 2, top},
        {TextAnchor::UpperRight, 200 - width, top},  {TextAnchor::MiddleLeft, -200, middle},
        {TextAnchor::MiddleCenter, -width / 2, middle}, {TextAnchor::MiddleRight, 200 - width, middle},
        {TextAnchor::LowerLeft, -200, bottom},       {TextAnchor::LowerCenter, -width / 2, bottom},
        {TextAnchor::LowerRight, 200 - width, bottom},
    };
    for (const Case& c : cases) {
        const auto& r = gen.Populate("GO", Settings(40, c.anchor), rect);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_NEAR(r.lines[0].baseline, c.baseline, 1e-3f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(r.endCaret.x, c.lineX + width, 1e-3f) << static_cast<int>(c.anchor);
        ASSERT_EQ(r.quads.size(), 2u);
        // A quad starts at the left edge of the glyph's ink box, not at the pen position, so G's
        // own offset is added to the line start.
        EXPECT_NEAR(r.quads[0].min.x, c.lineX + font.GetGlyph('G').boxMin.x * 40.0f, 1e-3f);
    }
}

TEST_F(LayoutTest, TruncationDropsLinesThatDoNotFit) {
    TextLayoutSettings s = Settings(40);
    const float lineHeight = font.lineHeight() * 40.0f;
    // Room for two and a half lines keeps two whole ones; the third is dropped rather than cut,
    // and the result no longer counts as fitting.
    const auto& r = gen.Populate("ONE\nTWO\nTHREE", s, {0, 0, 1000, lineHeight * 2.5f});
    EXPECT_EQ(r.lines.size(), 2u);
    EXPECT_FALSE(r.fits);
    s.truncateVertically = false;
    EXPECT_EQ(gen.Populate("ONE\nTWO\nTHREE", s, {0, 0, 1000, lineHeight * 2.5f}).lines.size(), 3u);
    // Sizes below one draw nothing and do not crash.
    s.fontSize = 0;
    EXPECT_TRUE(gen.Populate("X", s, {0, 0, 10, 10}).quads.empty());
    s.fontSize = -5;
    EXPECT_TRUE(gen.Populate("X", s, {0, 0, 10, 10}).quads.empty());
}

using TextComponent = UiFixture;

TEST_F(TextComponent, ReportsTheBestFitSizeAfterLayoutAndZeroBefore) {
    engine::GameObject& canvas = MakeCanvas();
    engine::GameObject& label = MakeElement(canvas, "Label", {300, 80});
    auto& text = label.AddComponent<engine::Text>();
    text.text = "LEVEL 7";
    text.resizeTextForBestFit = true;
    text.resizeTextMinSize = 10;
    text.resizeTextMaxSize = 150;
    EXPECT_EQ(text.fontSizeUsedForBestFit(), 0);
    eng.Tick();
    const int chosen = text.fontSizeUsedForBestFit();
    EXPECT_GT(chosen, 10);
    EXPECT_LT(chosen, 150);
    EXPECT_TRUE(text.layout().fits);
    EXPECT_EQ(text.textureMode(), engine::UiTextureMode::Coverage);
    // Two triangles make six vertices per glyph, and the space adds none, which gives 36.
    EXPECT_EQ(text.mesh().size(), 6u * 6u);  // six visible glyphs
    // A longer text picks a smaller size; without best fit the design size is reported.
    text.text = "LEVEL 7 COMPLETED!";
    eng.Tick();
    EXPECT_LT(text.fontSizeUsedForBestFit(), chosen);
    text.resizeTextForBestFit = false;
    text.fontSize = 27;
    eng.Tick();
    EXPECT_EQ(text.fontSizeUsedForBestFit(), 27);
}

TEST_F(TextComponent, ColourChangesReuseTheLayoutAndStillRecolour) {
    engine::GameObject& canvas = MakeCanvas();
    auto& text = MakeElement(canvas, "Label", {300, 80}).AddComponent<engine::Text>();
    text.text = "MONEY";
    text.fontSize = 40;
    eng.Tick();
    // Taken after the first tick, so the initial build is not counted against the checks below.
    const auto builds = text.rebuildCount();
    eng.Tick();
    EXPECT_EQ(text.rebuildCount(), builds) << "nothing changed: no rebuild";
    text.color = {1, 0, 0, 0.5f};
    eng.Tick();
    // Colour is stored in each vertex, so a change costs exactly one rebuild of the mesh.
    EXPECT_EQ(text.rebuildCount(), builds + 1);
    for (const auto& v : text.mesh()) EXPECT_EQ(v.color, glm::vec4(1, 0, 0, 0.5f));
}

}  // namespace
}  // namespace uitest
