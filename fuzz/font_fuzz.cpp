// Fuzz target: a font file's bytes through the UI font loader — the table check that guards
// stb_truetype, the parse and the atlas bake — then the metrics and measuring that text layout uses.
// A refused file must say why; an accepted one must give finite metrics and glyphs inside the atlas.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "fuzz/fuzz_check.h"

namespace {

bool Finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool InUnitSquare(glm::vec2 v) {
    return v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

void CheckGlyph(const engine::Font::Glyph& g) {
    fuzz::Check(std::isfinite(g.advance), "glyph advance not finite");
    fuzz::Check(Finite(g.boxMin) && Finite(g.boxMax), "glyph box not finite");
    fuzz::Check(InUnitSquare(g.uvMin) && InUnitSquare(g.uvMax), "glyph outside the atlas");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    std::string error;
    const auto font = engine::Font::Create("fuzz.ttf", std::vector<std::uint8_t>(data, data + size), &error);
    if (!font) {
        fuzz::Check(!error.empty(), "a refused font gave no reason");
        return 0;
    }
    fuzz::Check(
        std::isfinite(font->ascent()) && std::isfinite(font->descent()) && std::isfinite(font->lineGap()),
        "font metrics not finite");
    fuzz::Check(font->atlas().pixels.size() == static_cast<std::size_t>(font->atlas().width) *
                                                   static_cast<std::size_t>(font->atlas().height),
                "atlas size");
    // Every character the atlas holds, and a few it does not (they fall back to '?').
    for (char32_t cp = 0; cp < 0x2100; ++cp) {
        if (cp >= 0x100 && cp < 0x2000) continue;
        CheckGlyph(font->GetGlyph(cp));
    }
    const char* kSample =
        "Level 7 COMPLETED! \xC3\x84\xC3\xB6\xC3\x9F \xE2\x80\x94 \xE2\x80\x9Cok\xE2\x80\x9D \xE2\x82\xAC"
        "5";
    fuzz::Check(std::isfinite(font->MeasureWidth(kSample, 36.0f)), "measured width not finite");
    fuzz::Check(std::isfinite(font->Kerning('A', 'V')) && std::isfinite(font->Kerning(0x2014, 'T')),
                "kerning not finite");
    return 0;
}
