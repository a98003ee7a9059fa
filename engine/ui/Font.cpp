#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/ui/FontCheck.h"

namespace engine {

// Compiled from assets/fonts at build time (EmbeddedFont.cpp, generated).
extern const unsigned char kEmbeddedFontData[];
extern const std::size_t kEmbeddedFontSize;
extern const char kEmbeddedFontName[];

namespace {

// Typographic punctuation beyond Latin-1 that game texts commonly use.
constexpr int kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC};

}  // namespace

struct Font::Impl {
    // stbtt_fontinfo points into these bytes, so they must stay unmoved for as long as the font is
    // used; kerning reads them long after baking.
    std::vector<std::uint8_t> data;
    stbtt_fontinfo info{};
    float emScale = 0.0f;  // font units → pixels of one unit of font size
};

Font::~Font() = default;

std::unique_ptr<Font> Font::Create(std::string name, std::vector<std::uint8_t> data, std::string* error) {
    auto fail = [&](std::string_view why) -> std::unique_ptr<Font> {
        if (error) *error = std::string(why);
        return nullptr;
    };
    // stb_truetype trusts the file's offsets and counts: check them all before it sees the data.
    if (std::string why; !CheckFontData(data, why))
        return fail("not a font file, or a damaged one (" + why + ")");
    std::unique_ptr<Font> font(new Font());
    font->name_ = std::move(name);
    font->impl_ = std::make_unique<Impl>();
    Impl& impl = *font->impl_;
    // Move the bytes to their final home before stbtt_InitFont, which keeps the pointer it is
    // given.
    impl.data = std::move(data);
    const int offset = 0;  // single fonts only (collections are refused above)
    if (!stbtt_InitFont(&impl.info, impl.data.data(), offset))
        return fail("not a TrueType or OpenType font");

    // Works out as one over the font's units per em: with 1000 units, an ascent of 800 becomes
    // 0.8.
    impl.emScale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.0f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &gap);
    font->ascent_ = static_cast<float>(ascent) * impl.emScale;
    font->descent_ = static_cast<float>(descent) * impl.emScale;
    font->lineGap_ = static_cast<float>(gap) * impl.emScale;

    UiTexture& atlas = font->atlas_;
    atlas.name = font->name_ + " atlas";
    atlas.width = kAtlasSize;
    atlas.height = kAtlasSize;
    atlas.format = TextureFormat::R8;
    atlas.linearFilter = true;
    atlas.pixels.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);

    // Zeroed so that a glyph that did not fit reads as absent (advance 0).
    std::vector<stbtt_packedchar> ascii(95), latin(96), extra(std::size(kExtraCodepoints));
    std::fill(ascii.begin(), ascii.end(), stbtt_packedchar{});
    std::fill(latin.begin(), latin.end(), stbtt_packedchar{});
    std::fill(extra.begin(), extra.end(), stbtt_packedchar{});
    stbtt_pack_range ranges[3]{};
    // STBTT_POINT_SIZE negates the size, which tells stb to map the em square, not ascent minus
    // descent, to 56 pixels. The glyph metrics then match emScale once they are divided by
    // kBakeSize.
    ranges[0].font_size = STBTT_POINT_SIZE(static_cast<float>(kBakeSize));
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 95;
    ranges[0].chardata_for_range = ascii.data();
    ranges[1].font_size = ranges[0].font_size;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = 96;
    ranges[1].chardata_for_range = latin.data();
    ranges[2].font_size = ranges[0].font_size;
    ranges[2].array_of_unicode_codepoints = const_cast<int*>(kExtraCodepoints);
    ranges[2].num_chars = static_cast<int>(std::size(kExtraCodepoints));
    ranges[2].chardata_for_range = extra.data();

    stbtt_pack_context pack;
    // Glyphs go above a solid strip of kSolidRows rows at the bottom of the image (the last rows of
    // the buffer). One pixel of padding keeps linear filtering from bleeding between glyphs.
    constexpr int kSolidRows = 4;
    // PackBegin gets a height without these rows, so neither its clearing of the image nor the
    // packing touches them.
    std::fill(atlas.pixels.end() - kSolidRows * kAtlasSize, atlas.pixels.end(), std::uint8_t{255});
    // Row (1024 - 2) / 1024 is the middle of the strip, so linear filtering blends two solid rows.
    font->solidUv_ = {0.5f, (static_cast<float>(kAtlasSize) - kSolidRows * 0.5f) / static_cast<float>(kAtlasSize)};
    if (!stbtt_PackBegin(&pack, atlas.pixels.data(), kAtlasSize, kAtlasSize - kSolidRows, kAtlasSize, 1, nullptr))
        return fail("could not start packing the glyph atlas");
    // Oversampling doubles the size of the bitmaps in the atlas, but stb reports offsets and
    // advances in unsampled pixels, so the division by kBakeSize below still holds.
    stbtt_PackSetOversampling(&pack, 2, 2);
    const bool allFit = stbtt_PackFontRanges(&pack, impl.data.data(), offset, ranges, 3) != 0;
    stbtt_PackEnd(&pack);

    const float inv = 1.0f / static_cast<float>(kBakeSize);
    const float invAtlas = 1.0f / static_cast<float>(kAtlasSize);
    int missing = 0;
    // Turns one packed character into a Glyph, dividing pixel measures by the bake size: an
    // advance of 28 pixels becomes 0.5.
    auto add = [&](char32_t cp, const stbtt_packedchar& pc) {
        const int glyphIndex = stbtt_FindGlyphIndex(&impl.info, static_cast<int>(cp));
        if (pc.xadvance <= 0.0f && pc.x1 == pc.x0) {
            // Not packed (or a zero-width glyph): the character falls back to '?'.
            if (glyphIndex != 0) ++missing;
            return;
        }
        Glyph g;
        g.advance = pc.xadvance * inv;
        // Blank glyphs (spaces) still get a padding-sized box from the packer: draw no quad for them.
        g.visible = pc.x1 > pc.x0 && pc.y1 > pc.y0 && !stbtt_IsGlyphEmpty(&impl.info, glyphIndex);
        // stb's offsets grow downward; flip them so y grows upward.
        g.boxMin = {pc.xoff * inv, -pc.yoff2 * inv};
        // yoff is the top edge on stb's downward axis, so its negation is the upper bound: -40
        // pixels becomes 40/56, about 0.71.
        g.boxMax = {pc.xoff2 * inv, -pc.yoff * inv};
        // Atlas rows run top to bottom: the lower left corner of the quad samples row y1.
        g.uvMin = {pc.x0 * invAtlas, pc.y1 * invAtlas};
        g.uvMax = {pc.x1 * invAtlas, pc.y0 * invAtlas};
        // Low code points go in both places: the array for quick lookup, the map so that
        // glyphCount includes them.
        if (cp < 256) {
            font->latin_[cp] = g;
            font->latinPresent_[cp] = true;
        }
        font->glyphs_[cp] = g;
    };
    for (int i = 0; i < 95; ++i) add(static_cast<char32_t>(32 + i), ascii[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 96; ++i) add(static_cast<char32_t>(160 + i), latin[static_cast<std::size_t>(i)]);
    for (std::size_t i = 0; i < extra.size(); ++i) add(static_cast<char32_t>(kExtraCodepoints[i]), extra[i]);
    if (!font->latinPresent_[static_cast<unsigned char>('?')]) return fail("the font has no '?' glyph");
    font->fallback_ = font->latin_[static_cast<unsigned char>('?')];
    if (!allFit || missing > 0)
        Log::Warning("UI: font '" + font->name_ + "': " + std::to_string(missing) +
                     " glyphs did not fit the atlas and show as '?'");
    return font;
}

// The reference stays valid as long as the font, because the tables don't change after Create.
const Font::Glyph& Font::GetGlyph(char32_t cp) const {
    if (cp < 256) return latinPresent_[cp] ? latin_[cp] : fallback_;
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? fallback_ : it->second;
}

bool Font::HasGlyph(char32_t cp) const {
    if (cp < 256) return latinPresent_[cp];
    return glyphs_.count(cp) != 0;
}

// Works on the real code points, even where GetGlyph would give '?'. A pair value of -50 units in
// a 1000-unit em gives -0.05, or one unit tighter at size 20.
float Font::Kerning(char32_t left, char32_t right) const {
    if (!impl_->info.kern && !impl_->info.gpos) return 0.0f;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           impl_->emScale;
}

// Sums in units of font size and scales once at the end. A newline has no special meaning here: it
// is measured as the fallback glyph.
float Font::MeasureWidth(std::string_view utf8, float size) const {
    float width = 0.0f;
    char32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, i);
        if (previous) width += Kerning(previous, cp);
        width += GetGlyph(cp).advance;
        previous = cp;
    }
    return width * size;
}

// Needs i to be inside the text; the first byte is read without a check. For C3 A9 the lead gives
// 3 and the second byte adds 0x29, so the result is 3 * 64 + 0x29 = 0xE9.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int length = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text skips only its lead byte; the bytes left over are
    // then decoded on their own.
    if (i + static_cast<std::size_t>(length) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char cc = byte(i + static_cast<std::size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 would decode to 0, below the two-byte minimum 0x80, and an F5 lead gives values above
    // 0x10FFFF.
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

// Splits the value into six-bit groups from the top: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) DecodeUtf8(text, i);
    return n;
}

FontLibrary::FontLibrary(std::string assetDir) : assetDir_(std::move(assetDir)) {}
FontLibrary::~FontLibrary() = default;

std::unique_ptr<Font> Font::CloneAs(std::string name) const {
    std::unique_ptr<Font> font(new Font());
    font->name_ = std::move(name);
    font->impl_ = std::make_unique<Impl>();
    font->impl_->data = impl_->data;
    // Checked when this bake was made; stb keeps offsets into its own copy of the bytes.
    stbtt_InitFont(&font->impl_->info, font->impl_->data.data(), 0);
    font->impl_->emScale = impl_->emScale;
    font->ascent_ = ascent_;
    font->descent_ = descent_;
    font->lineGap_ = lineGap_;
    font->glyphs_ = glyphs_;
    std::copy(std::begin(latin_), std::end(latin_), std::begin(font->latin_));
    std::copy(std::begin(latinPresent_), std::end(latinPresent_), std::begin(font->latinPresent_));
    font->fallback_ = fallback_;
    font->solidUv_ = solidUv_;
    font->atlas_ = atlas_;
    font->atlas_.name = font->name_ + " atlas";
    return font;
}

// Baking a font (stb_truetype packing every glyph into the atlas) takes tens of milliseconds, and
// every engine of a process has its own library (the simulator makes one per run). A bake depends
// only on the bytes, and a Font never changes once made, so the process keeps one bake per name and
// content and every library shares it; a changed file (hot reload) is baked anew. The same bytes
// under another name (the built-in font is also shipped as the game's font file) take a copy of the
// bake made first. Thread-safe; failed bakes are not kept.
struct FontBakes {
    static const Font* Shared(const std::string& name, std::vector<std::uint8_t> bytes, std::string* error) {
        struct Entry {
            std::string name;
            std::vector<std::uint8_t> bytes;
            std::unique_ptr<Font> font;
        };
        static std::mutex mutex;
        static std::vector<Entry> bakes;
        std::lock_guard lock(mutex);
        const Entry* sameBytes = nullptr;
        for (const Entry& e : bakes) {
            if (e.bytes != bytes) continue;
            if (e.name == name) return e.font.get();
            if (!sameBytes) sameBytes = &e;
        }
        std::unique_ptr<Font> font = sameBytes ? sameBytes->font->CloneAs(name) : Font::Create(name, bytes, error);
        if (!font) return nullptr;
        bakes.push_back({name, std::move(bytes), std::move(font)});
        return bakes.back().font.get();
    }
};

namespace {
const Font* SharedBake(const std::string& name, std::vector<std::uint8_t> bytes, std::string* error) {
    return FontBakes::Shared(name, std::move(bytes), error);
}
}  // namespace

namespace {
const Font* BakeBuiltIn(std::string* error) {
    std::vector<std::uint8_t> bytes(kEmbeddedFontData, kEmbeddedFontData + kEmbeddedFontSize);
    return SharedBake(kEmbeddedFontName, std::move(bytes), error);
}
}  // namespace

void FontLibrary::PrepareBuiltInFont() {
    std::string error;
    BakeBuiltIn(&error);  // a failure is reported by the library that asks for the font
}

const Font& FontLibrary::defaultFont() {
    if (!default_) {
        std::string error;
        default_ = BakeBuiltIn(&error);
        // The embedded font is checked by the tests; failing here means a broken build.
        if (!default_) {
            Log::Error("UI: the built-in font could not be baked: " + error);
            std::abort();
        }
    }
    return *default_;
}

const Font* FontLibrary::Find(std::string_view path) const {
    auto it = fonts_.find(path);
    return it == fonts_.end() ? nullptr : it->second;
}

const Font& FontLibrary::Load(std::string_view path, std::string_view field) {
    if (auto it = fonts_.find(path); it != fonts_.end()) return *it->second;
    const std::string key(path);
    auto report = [&](const std::string& why) -> const Font& {
        if (!failed_[key]) {
            failed_[key] = true;
            std::string line = "UI: font '" + key + "'";
            if (!field.empty()) line += " (" + std::string(field) + ")";
            line += " " + why + "; using the built-in font";
            Log::Warning(line);
        }
        return defaultFont();
    };
    if (key.empty()) return report("is not set");
    namespace fs = std::filesystem;
    const fs::path file = fs::path(assetDir_) / fs::path(key);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return report("not found at " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return report("could not be read");
    std::string error;
    const Font* font = SharedBake(key, std::move(bytes), &error);
    if (!font) return report("is unusable: " + error);
    fonts_.emplace(key, font);
    return *font;
}

}  // namespace engine
