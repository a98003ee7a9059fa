// Fonts for the canvas UI: TrueType/OpenType files baked with stb_truetype into one coverage atlas,
// glyph metrics and kerning, and the library that loads them (with the built-in bold display font
// as the fallback for anything missing).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/UiTypes.h"

namespace engine {

class Font {
public:
    // Glyph boxes and advances are per unit of font size (multiply by the size in canvas units);
    // y grows upward from the baseline.
    struct Glyph {
        glm::vec2 boxMin{0.0f}, boxMax{0.0f};  // quad corners relative to the pen on the baseline
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};    // uvMin at boxMin (lower left), uvMax at boxMax
        float advance = 0.0f;
        bool visible = false;  // has a bitmap (a space has none)
    };

    // The atlas holds printable ASCII, Latin-1 and common punctuation at this size (em pixels).
    static constexpr int kBakeSize = 56;
    static constexpr int kAtlasSize = 1024;

    // Parses and bakes a font; null with a message in `error` when the data is not a usable font.
    static std::unique_ptr<Font> Create(std::string name, std::vector<std::uint8_t> data, std::string* error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    // Per unit of font size: ascent above the baseline (positive), descent below it (negative),
    // and the gap between lines.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    // The glyph for a code point; characters outside the atlas map to '?'.
    const Glyph& GetGlyph(char32_t codepoint) const;
    bool HasGlyph(char32_t codepoint) const;
    // Kerning between two characters, per unit of font size (usually negative or zero).
    float Kerning(char32_t left, char32_t right) const;
    // Advance width of a single line of UTF-8 text at `size` (kerning included, no wrapping).
    float MeasureWidth(std::string_view utf8, float size) const;

    const UiTexture& atlas() const { return atlas_; }
    // A fully covered spot of the atlas (for carets and other solid bars drawn with the text).
    glm::vec2 solidUv() const { return solidUv_; }
    UiTexture& atlas() { return atlas_; }
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }

private:
    Font() = default;
    friend struct FontBakes;
    // The same bake under another name (its atlas named after it): what Create would make from the
    // same bytes, without packing the glyphs again.
    std::unique_ptr<Font> CloneAs(std::string name) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0.0f;
    std::unordered_map<char32_t, Glyph> glyphs_;
    Glyph latin_[256];  // fast path for the first 256 code points
    bool latinPresent_[256] = {};
    Glyph fallback_;
    glm::vec2 solidUv_{0.0f};
    UiTexture atlas_;
};

// Decodes one UTF-8 sequence at `i` and advances `i`; malformed bytes give U+FFFD and advance by one.
char32_t DecodeUtf8(std::string_view text, std::size_t& i);
// Appends the UTF-8 encoding of a code point (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, char32_t codepoint);
// Number of code points in a UTF-8 string.
std::size_t Utf8Length(std::string_view text);

// Loads and keeps fonts by asset path; addresses stay valid for the library's life.
class FontLibrary {
public:
    explicit FontLibrary(std::string assetDir);
    ~FontLibrary();

    // The built-in bold display font (compiled into the program, so it never goes missing).
    const Font& defaultFont();
    // Bakes the built-in font for every library of the process, e.g. on a thread while the program
    // starts; a library asking meanwhile waits for it.
    static void PrepareBuiltInFont();
    // A font file relative to the asset folder ("fonts/LeagueSpartan-Black.otf"). A missing or
    // unreadable file is reported once, naming the file and `field` (who asked for it), and the
    // default font is returned.
    const Font& Load(std::string_view path, std::string_view field = {});
    // The font if that path was loaded successfully, else null (no message).
    const Font* Find(std::string_view path) const;

private:
    std::string assetDir_;
    // Bakes are shared by every library of the process (see Font.cpp); these point into them.
    const Font* default_ = nullptr;
    // Looked up by string_view without building a key, so finding a loaded font never allocates.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, const Font*, PathHash, std::equal_to<>> fonts_;
    std::unordered_map<std::string, bool> failed_;  // paths already reported
};

}  // namespace engine
