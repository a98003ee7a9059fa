/*
 * Turns UTF-8 text into aligned glyph quads. Decode fills chars_, BreakLines splits those into
 * index ranges in breaks_, and Populate positions the ranges that are kept. Measuring and the
 * best-fit search go through the same breaker, so their sizes agree with what is drawn. Both
 * buffers are shared scratch: each run overwrites them, and BreakLines and Fits work on whatever
 * text was decoded last.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Layout slack in canvas units: a line exactly as wide as its rectangle still fits.
constexpr float kFitSlack = 0.01f;
constexpr int kMaxFontSize = 1000;
}  // namespace

// Dropping '\r' makes "\r\n" a single break, and a tab becomes a space where a line may wrap. Byte
// offsets still refer to the original text: "a\r\nb" gives a at 0, '\n' at 2 and b at 3.
void TextGenerator::Decode(std::string_view utf8) {
    chars_.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        char32_t cp = DecodeUtf8(utf8, i);
        if (cp == '\r') continue;
        if (cp == '\t') cp = ' ';
        chars_.push_back({cp, at});
    }
}

// Greedy breaking in one pass. With 10-unit characters, no kerning and maxWidth 50, "ab cdef"
// reaches 50 at d; e would make 60, so the line ends at the space as [0, 2) with width 20, and
// "cde" carries on from index 3.
bool TextGenerator::BreakLines(const Font& font, float size, float maxWidth, bool wrap) {
    breaks_.clear();
    bool unbroken = true;
    const std::size_t n = chars_.size();
    std::size_t lineStart = 0;
    float width = 0.0f;         // pen position from the line start
    float contentWidth = 0.0f;  // up to the end of the last non-space character
    std::size_t lastSpace = std::numeric_limits<std::size_t>::max();
    float widthBeforeSpace = 0.0f;
    char32_t previous = 0;

    auto advanceOf = [&](char32_t prev, char32_t cp) {
        float a = font.GetGlyph(cp).advance * size;
        if (prev) a += font.Kerning(prev, cp) * size;
        return a;
    };
    // Measures the moved characters afresh from a line start, so no kerning against the dropped
    // space is carried over.
    auto remeasure = [&](std::size_t from, std::size_t to) {  // [from, to)
        width = 0.0f;
        contentWidth = 0.0f;
        previous = 0;
        for (std::size_t k = from; k < to; ++k) {
            width += advanceOf(previous, chars_[k].cp);
            if (chars_[k].cp != ' ') contentWidth = width;
            previous = chars_[k].cp;
        }
    };

    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = chars_[i].cp;
        if (cp == '\n') {
            breaks_.push_back({lineStart, i, i + 1, contentWidth});
            lineStart = i + 1;
            width = contentWidth = 0.0f;
            previous = 0;
            lastSpace = std::numeric_limits<std::size_t>::max();
            continue;
        }
        const float advance = advanceOf(previous, cp);
        // Spaces never cause a break; they may hang past the edge. Requiring i > lineStart keeps
        // at least one character on a line, even in a rectangle narrower than a glyph.
        if (wrap && cp != ' ' && i > lineStart && width + advance > maxWidth + kFitSlack) {
            if (lastSpace != std::numeric_limits<std::size_t>::max() && lastSpace >= lineStart) {
                // Break at the last space; the word being typed moves to the next line.
                breaks_.push_back({lineStart, lastSpace, lastSpace + 1, widthBeforeSpace});
                lineStart = lastSpace + 1;
                lastSpace = std::numeric_limits<std::size_t>::max();
                remeasure(lineStart, i);
                // The word may still be too long for a line of its own: split it.
                if (i > lineStart && width + advanceOf(previous, cp) > maxWidth + kFitSlack) {
                    breaks_.push_back({lineStart, i, i, contentWidth});
                    unbroken = false;
                    lineStart = i;
                    width = contentWidth = 0.0f;
                    previous = 0;
                }
            } else {
                // No space to break at, so the word is split before this character. Nothing is
                // swallowed, hence the next line starts at i too.
                breaks_.push_back({lineStart, i, i, contentWidth});
                unbroken = false;
                lineStart = i;
                width = contentWidth = 0.0f;
                previous = 0;
            }
        }
        if (cp == ' ') {
            lastSpace = i;
            widthBeforeSpace = contentWidth;
        }
        // Computed again rather than reusing `advance`, because a break above may have reset
        // `previous` and with it the kerning.
        width += advanceOf(previous, cp);
        if (cp != ' ') contentWidth = width;
        previous = cp;
    }
    // The last line is pushed even when empty, so breaks_ always has an entry: empty text gives
    // one line, and a trailing '\n' adds an empty one.
    breaks_.push_back({lineStart, n, n, contentWidth});
    return unbroken;
}

bool TextGenerator::Fits(const Font& font, int size, const TextLayoutSettings& s, const UiRect& rect) {
    const float fsize = static_cast<float>(size);
    if (!BreakLines(font, fsize, rect.width, s.wrap)) return false;
    const float lineHeight = font.lineHeight() * fsize * s.lineSpacing;
    if (static_cast<float>(breaks_.size()) * lineHeight > rect.height + kFitSlack) return false;
    // Still needed after breaking: with wrap off a line can be any width, and with it on a single
    // glyph can exceed the rectangle.
    for (const Break& b : breaks_)
        if (b.width > rect.width + kFitSlack) return false;
    return true;
}

// Bisects between the bounds, taking it that sizes below a fitting one fit too. For 10 to 40 the
// first middle size tried is 25. A maximum under the minimum is raised to it, and the minimum is
// returned even when it does not fit.
int TextGenerator::ChooseBestFitSize(std::string_view utf8, const TextLayoutSettings& s, const UiRect& rect) {
    if (!s.font) return 0;
    Decode(utf8);
    int lo = std::clamp(s.minSize, 1, kMaxFontSize);
    int hi = std::clamp(s.maxSize, lo, kMaxFontSize);
    if (Fits(*s.font, hi, s, rect)) return hi;
    if (!Fits(*s.font, lo, s, rect)) return lo;
    // Invariant: lo fits, hi does not.
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (Fits(*s.font, mid, s, rect))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

glm::vec2 TextGenerator::PreferredSize(std::string_view utf8, const TextLayoutSettings& s, float wrapWidth) {
    if (!s.font || s.fontSize < 1) return glm::vec2(0.0f);
    Decode(utf8);
    const float size = static_cast<float>(std::min(s.fontSize, kMaxFontSize));
    BreakLines(*s.font, size, wrapWidth > 0.0f ? wrapWidth : std::numeric_limits<float>::max(), wrapWidth > 0.0f);
    float width = 0.0f;
    for (const Break& b : breaks_) width = std::max(width, b.width);
    return {width, static_cast<float>(breaks_.size()) * s.font->lineHeight() * size * s.lineSpacing};
}

// The returned reference is to the generator's own result, which the next call overwrites.
const TextLayoutResult& TextGenerator::Populate(std::string_view utf8, const TextLayoutSettings& s, const UiRect& rect) {
    TextLayoutResult& r = result_;
    r.quads.clear();
    r.lines.clear();
    r.fits = false;
    r.endCaret = rect.min();
    if (!s.font) {
        r.fontSizeUsed = 0;
        return r;
    }
    const Font& font = *s.font;
    int size = s.bestFit ? ChooseBestFitSize(utf8, s, rect) : std::min(s.fontSize, kMaxFontSize);
    r.fontSizeUsed = size;
    if (size < 1) return r;
    // Best fit has already decoded the text while choosing the size.
    if (!s.bestFit) Decode(utf8);

    const float fsize = static_cast<float>(size);
    // Must run again after best fit, since the last size tried need not be the one chosen.
    const bool unbroken = BreakLines(font, fsize, rect.width, s.wrap);
    const float lineHeight = font.lineHeight() * fsize * s.lineSpacing;
    r.lineHeight = lineHeight;
    r.ascent = font.ascent() * fsize;
    r.descent = font.descent() * fsize;

    std::size_t keep = breaks_.size();
    if (s.truncateVertically) {
        // The lower bound on the line height avoids dividing by zero when line spacing is 0. A
        // height of 50 with lines of 16 gives 3.125, so three lines stay.
        const float room = (rect.height + kFitSlack) / std::max(lineHeight, 1e-6f);
        keep = std::min(keep, static_cast<std::size_t>(std::max(0.0f, std::floor(room))));
    }
    r.fits = unbroken && keep == breaks_.size() &&
             static_cast<float>(breaks_.size()) * lineHeight <= rect.height + kFitSlack;
    for (const Break& b : breaks_)
        if (b.width > rect.width + kFitSlack) r.fits = false;

    // Relies on the anchors being numbered row by row from the upper left: 5 gives column 2 and
    // row 1, middle right.
    const int column = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(s.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    const float blockHeight = static_cast<float>(keep) * lineHeight;
    float top = rect.y + rect.height;
    // Only kept lines count towards the block. In a height of 100 a block of 32 starts at 66,
    // leaving 34 above and below.
    if (row == 1) top = rect.y + rect.height * 0.5f + blockHeight * 0.5f;
    if (row == 2) top = rect.y + blockHeight;

    for (std::size_t li = 0; li < keep; ++li) {
        const Break& b = breaks_[li];
        float pen = rect.x;
        // b.width leaves out trailing spaces, so they do not shift centred or right-aligned text.
        if (column == 1) pen = rect.x + (rect.width - b.width) * 0.5f;
        if (column == 2) pen = rect.x + rect.width - b.width;
        const float baseline = top - r.ascent - static_cast<float>(li) * lineHeight;
        TextLine line;
        // An empty last line starts one past the final character, so it takes the end of the text
        // as its offset.
        line.firstByte = b.first < chars_.size() ? chars_[b.first].byte : utf8.size();
        line.endByte = b.end < chars_.size() ? chars_[b.end].byte : utf8.size();
        line.width = b.width;
        line.baseline = baseline;
        r.lines.push_back(line);
        char32_t previous = 0;
        for (std::size_t k = b.first; k < b.end; ++k) {
            const char32_t cp = chars_[k].cp;
            // Same kerning and advances as in BreakLines; if the two differed, glyphs would miss
            // the measured width.
            if (previous) pen += font.Kerning(previous, cp) * fsize;
            const Font::Glyph& g = font.GetGlyph(cp);
            if (g.visible) {
                TextGlyphQuad q;
                q.min = {pen + g.boxMin.x * fsize, baseline + g.boxMin.y * fsize};
                q.max = {pen + g.boxMax.x * fsize, baseline + g.boxMax.y * fsize};
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                r.quads.push_back(q);
            }
            pen += g.advance * fsize;
            previous = cp;
        }
        // Overwritten per line, so the caret ends on the last kept line, after any trailing spaces
        // there.
        r.endCaret = {pen, baseline};
    }
    return r;
}

}  // namespace engine
