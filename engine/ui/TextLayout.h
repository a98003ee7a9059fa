// Text layout for the canvas UI: line breaking (explicit and word wrap), nine-way alignment, vertical
// truncation and best fit (the largest size between a minimum and a maximum that fits the rectangle).
#pragma once

#include <string_view>
#include <vector>

#include "engine/ui/Font.h"

namespace engine {

struct TextLayoutSettings {
    const Font* font = nullptr;
    int fontSize = 14;  // canvas units per em; sizes below 1 draw nothing
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;                // break lines at the rectangle's width (else they overflow)
    bool truncateVertically = true;  // drop lines that do not fit the height (else they overflow)
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
};

struct TextGlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};  // in the layout rectangle's space
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
};

struct TextLine {
    std::size_t firstByte = 0, endByte = 0;  // byte range of the line in the text (breaks excluded)
    float width = 0.0f;                      // without trailing spaces
    float baseline = 0.0f;                   // y of the baseline in the rectangle's space
};

struct TextLayoutResult {
    int fontSizeUsed = 0;  // the size laid out (the chosen one under best fit)
    bool fits = false;     // every line fits the rectangle without breaking a word or being dropped
    std::vector<TextGlyphQuad> quads;
    std::vector<TextLine> lines;  // the lines drawn (after truncation)
    float lineHeight = 0.0f;
    // Where a caret after the last character stands: x and the baseline y.
    glm::vec2 endCaret{0.0f};
    float ascent = 0.0f, descent = 0.0f;  // at the size used (descent negative)
};

// Lays text out inside `rect`; scratch buffers are kept so repeated layouts do not allocate.
class TextGenerator {
public:
    const TextLayoutResult& Populate(std::string_view utf8, const TextLayoutSettings& settings, const UiRect& rect);
    const TextLayoutResult& result() const { return result_; }

    // Size that best fit would choose (no quads produced).
    int ChooseBestFitSize(std::string_view utf8, const TextLayoutSettings& settings, const UiRect& rect);
    // Width and height of the text at the settings' size, laid out in an unbounded width
    // (or wrapped at `wrapWidth` when it is above 0).
    glm::vec2 PreferredSize(std::string_view utf8, const TextLayoutSettings& settings, float wrapWidth = 0.0f);

private:
    struct Char {
        char32_t cp;
        std::size_t byte;
    };
    struct Break {
        std::size_t first, end;  // char indices [first, end)
        std::size_t nextStart;
        float width;
    };
    void Decode(std::string_view utf8);
    // Breaks the decoded text into lines at `size`; returns true if no word had to be split.
    bool BreakLines(const Font& font, float size, float maxWidth, bool wrap);
    bool Fits(const Font& font, int size, const TextLayoutSettings& s, const UiRect& rect);

    std::vector<Char> chars_;
    std::vector<Break> breaks_;
    TextLayoutResult result_;
};

}  // namespace engine
