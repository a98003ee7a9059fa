// The font check that guards stb_truetype: sound fonts pass and bake; each kind of damage that
// would make stb read out of bounds, abort on an assert or recurse without end is refused by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/FontCheck.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// tiny.ttf: glyphs .notdef (two contours), '?', 'A', 'Ä' (composite of 'A' and 4), dot, space; one kern pair.
// Regenerate with tests/fixtures/fonts/make_tiny_font.py.
Bytes TinyFont() {
    return ReadFile(std::string(MAGBOTS_TEST_FIXTURES) + "/fonts/tiny.ttf");
}
Bytes ShippedFont() {
    return ReadFile(std::string(MAGBOTS_ASSET_DIR) + "/fonts/LeagueSpartan-Black.otf");
}

std::uint32_t U16(const Bytes& d, std::size_t at) {
    return std::uint32_t{d[at]} << 8 | d[at + 1];
}
std::uint32_t U32(const Bytes& d, std::size_t at) {
    return U16(d, at) << 16 | U16(d, at + 2);
}
void Put16(Bytes& d, std::size_t at, std::uint32_t v) {
    d[at] = static_cast<std::uint8_t>(v >> 8);
    d[at + 1] = static_cast<std::uint8_t>(v);
}
// Offset of a table in the file.
std::size_t TableAt(const Bytes& d, const char* tag) {
    const std::uint32_t want = std::uint32_t(std::uint8_t(tag[0])) << 24 |
                               std::uint32_t(std::uint8_t(tag[1])) << 16 |
                               std::uint32_t(std::uint8_t(tag[2])) << 8 | std::uint32_t(std::uint8_t(tag[3]));
    for (std::size_t t = 0; t < U16(d, 4); ++t)
        if (U32(d, 12 + t * 16) == want) return U32(d, 12 + t * 16 + 8);
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
// Offset of glyph `g` in tiny.ttf (short loca).
std::size_t GlyphAt(const Bytes& d, std::size_t g) {
    return TableAt(d, "glyf") + 2 * U16(d, TableAt(d, "loca") + 2 * g);
}

TEST(FontCheck, SoundFontsPassAndBake) {
    for (const auto& [name, bytes] :
         {std::pair{"tiny.ttf", TinyFont()}, std::pair{"shipped", ShippedFont()}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        std::string why;
        EXPECT_TRUE(engine::CheckFontData(bytes, why)) << why;
        std::string error;
        const auto font = engine::Font::Create(name, bytes, &error);
        ASSERT_NE(font, nullptr) << error;
        EXPECT_TRUE(font->GetGlyph('A').visible);
    }
    // The tiny font's composite and kerning are read, not skipped.
    const auto tiny = engine::Font::Create("tiny", TinyFont(), nullptr);
    ASSERT_NE(tiny, nullptr);
    EXPECT_TRUE(tiny->HasGlyph(0xC4));
    EXPECT_TRUE(tiny->GetGlyph(0xC4).visible);
    EXPECT_GT(tiny->GetGlyph(0xC4).boxMax.y, tiny->GetGlyph('A').boxMax.y);  // the dot sits above the 'A'
    EXPECT_LT(tiny->Kerning('A', '?'), 0.0f);
}

TEST(FontCheck, DamageIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"cut in half", [](Bytes& d) { d.resize(d.size() / 2); }, "outside the file"},
        {"zero units per em", [](Bytes& d) { Put16(d, TableAt(d, "head") + 18, 0); }, "units per em"},
        {"no long metrics", [](Bytes& d) { Put16(d, TableAt(d, "hhea") + 34, 0); }, "hhea"},
        {"more glyphs than metrics and outlines", [](Bytes& d) { Put16(d, TableAt(d, "maxp") + 4, 900); },
         "hmtx"},
        // stb_truetype asserts on a high-byte mapping table.
        {"cmap format 2", [](Bytes& d) { Put16(d, TableAt(d, "cmap") + 12, 2); }, "cmap: format 2"},
        {"cmap search header past the table",
         [](Bytes& d) { Put16(d, TableAt(d, "cmap") + 12 + 12, 0xFFFE); }, "cmap"},
        {"cmap maps past the last glyph",
         [](Bytes& d) { Put16(d, TableAt(d, "cmap") + 12 + 14 + 5 * 2 * 2 + 2, 0x7000); },
         "glyph the font lacks"},
        {"glyph offsets out of order", [](Bytes& d) { Put16(d, TableAt(d, "loca") + 2 * 2, 0); },
         "out of order"},
        {"glyph offset past glyf", [](Bytes& d) { Put16(d, TableAt(d, "loca") + 2 * 6, 0x7FFF); },
         "outside glyf"},
        // The atlas cell of a glyph whose box is upside down wraps around to a huge height.
        {"glyph box upside down", [](Bytes& d) { Put16(d, GlyphAt(d, 2) + 4, 900); }, "upside down"},
        {"contour ends falling", [](Bytes& d) { Put16(d, GlyphAt(d, 0) + 12, 1); }, "out of order"},
        // stb reads one vertex past its buffer for a last contour of one off-curve point.
        {"lone off-curve point last",
         [](Bytes& d) {
             Put16(d, GlyphAt(d, 0) + 10, 6);   // contours 0..6 and 7
             d[GlyphAt(d, 0) + 16 + 7] = 0x00;  // point 7 off the curve
         },
         "lone off-curve point"},
        {"points past the glyph", [](Bytes& d) { Put16(d, GlyphAt(d, 1) + 10, 40); }, "outside the glyph"},
        // A composite that contains itself would recurse until the stack runs out.
        {"composite contains itself", [](Bytes& d) { Put16(d, GlyphAt(d, 3) + 10 + 8 + 2, 3); },
         "contains itself"},
        // stb_truetype asserts on components placed by matching points.
        {"component placed by points", [](Bytes& d) { Put16(d, GlyphAt(d, 3) + 10, 0x0021); },
         "placed by points"},
        {"kern pairs past the table", [](Bytes& d) { Put16(d, TableAt(d, "kern") + 4 + 10 - 4, 0x4000); },
         "kern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = TinyFont();
        ASSERT_FALSE(bytes.empty());
        c.damage(bytes);
        std::string why;
        EXPECT_FALSE(engine::CheckFontData(bytes, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        std::string error;
        EXPECT_EQ(engine::Font::Create(c.name, bytes, &error), nullptr);
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    }
}

// The shipped font is CFF-flavoured; stb gives its CFF reader a 512 MB window past the table start,
// so every INDEX must be checked against the table's real length (the font fuzzer's first crash).
TEST(FontCheck, DamagedCffIsRefused) {
    struct Case {
        const char* name;
        std::size_t at;  // from the start of the name INDEX
        std::uint32_t value16;
        const char* reason;
    };
    const Case cases[] = {
        {"INDEX offset size 7", 1, 0x0007, "offset size"},  // count's low byte stays, offSize becomes 7
        {"INDEX count past the table", 0, 0xFFFF, "outside the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = ShippedFont();
        ASSERT_FALSE(bytes.empty());
        const std::size_t cff = TableAt(bytes, "CFF ");
        const std::size_t names = cff + bytes[cff + 2];  // after the header
        if (c.at == 1) {
            bytes[names + 2] = static_cast<std::uint8_t>(c.value16);
        } else {
            Put16(bytes, names + c.at, c.value16);
        }
        std::string why;
        EXPECT_FALSE(engine::CheckFontData(bytes, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(engine::Font::Create(c.name, bytes, nullptr), nullptr);
    }
}

// Inputs the font fuzzer found, each of which crashed or aborted stb_truetype before the check.
TEST(FontCheck, FuzzerFindingsAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"cff-index-past-table.otf", "CFF: INDEX offset size outside 1..4"},
        {"glyph-box-upside-down.ttf", "glyf: glyph 2: bounding box upside down"},
        {"cff-hintmask-past-outline.otf", "hint mask past its outline"},
        {"lone-off-curve-point.ttf", "lone off-curve point"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        const Bytes bytes = ReadFile(std::string(MAGBOTS_TEST_FIXTURES) + "/fonts/damaged/" + file);
        ASSERT_FALSE(bytes.empty());
        std::string why;
        EXPECT_FALSE(engine::CheckFontData(bytes, why));
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
}

}  // namespace
