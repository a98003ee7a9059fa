#include "engine/ui/Text.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace engine {

TextLayoutSettings Text::Settings(const Font& f) const {
    TextLayoutSettings s;
    s.font = &f;
    s.fontSize = fontSize_;
    s.lineSpacing = lineSpacing_;
    s.alignment = alignment_;
    s.wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
    s.truncateVertically = verticalOverflow_ == VerticalWrapMode::Truncate;
    s.bestFit = resizeTextForBestFit_;
    s.minSize = resizeTextMinSize_;
    s.maxSize = resizeTextMaxSize_;
    return s;
}

glm::vec2 Text::PreferredSize(float wrapWidth) {
    const Font* f = font_;
    if (!f) {
        UiSystem* ui = engine().FindSystem<UiSystem>();
        if (!ui) return glm::vec2(0.0f);
        f = &ui->fonts().defaultFont();
    }
    return generator_.PreferredSize(text_, Settings(*f), wrapWidth);
}

void Text::SetCaret(bool visible, glm::vec4 caretColor, float caretWidth) {
    // Repeating the same caret state leaves the mesh clean, so a caller may set it every frame
    // without forcing a rebuild.
    if (visible == caretVisible_ && caretColor == caretColor_ && caretWidth == caretWidth_) return;
    caretVisible_ = visible;
    caretColor_ = caretColor;
    caretWidth_ = caretWidth;
    SetVerticesDirty();
}

bool Text::ContentChanged() {
    const bool changed = !compared_ || text_ != builtText_ || font_ != builtFont_ || fontSize_ != builtSize_ ||
                         lineSpacing_ != builtSpacing_ || alignment_ != builtAlignment_ ||
                         horizontalOverflow_ != builtHorizontal_ || verticalOverflow_ != builtVertical_ ||
                         resizeTextForBestFit_ != builtBestFit_ || resizeTextMinSize_ != builtMin_ ||
                         resizeTextMaxSize_ != builtMax_;
    if (changed) {
        compared_ = true;
        layoutValid_ = false;
        builtText_ = text_;
        builtFont_ = font_;
        builtSize_ = fontSize_;
        builtSpacing_ = lineSpacing_;
        builtAlignment_ = alignment_;
        builtHorizontal_ = horizontalOverflow_;
        builtVertical_ = verticalOverflow_;
        builtBestFit_ = resizeTextForBestFit_;
        builtMin_ = resizeTextMinSize_;
        builtMax_ = resizeTextMaxSize_;
    }
    return changed;
}

void Text::PopulateMesh(std::vector<UiVertex>& out, const UiRect& rect, UiSystem& ui) {
    const Font& f = font_ ? *font_ : ui.fonts().defaultFont();
    resolvedFont_ = &f;
    texture_ = &f.atlas();
    textureMode_ = UiTextureMode::Coverage;
    if (!ui.gatherDrawData) {
        // Nothing is drawn (the headless simulator): the glyphs are laid out when drawing is back
        // (UiSystem then rebuilds every graphic once).
        layoutValid_ = false;
        return;
    }
    // Colour, caret and effect changes reuse the layout; only text inputs and the rect redo it.
    if (!layoutValid_ || !(rect == layoutRect_)) {
        generator_.Populate(text_, Settings(f), rect);
        layoutRect_ = rect;
        layoutValid_ = true;
    }
    const TextLayoutResult& r = generator_.result();
    const glm::vec4 tint = color();
    out.reserve(r.quads.size() * 6 + 6);
    for (const TextGlyphQuad& q : r.quads) {
        const UiVertex a{glm::vec3(q.min, 0.0f), q.uvMin, tint};
        const UiVertex b{glm::vec3(q.min.x, q.max.y, 0.0f), {q.uvMin.x, q.uvMax.y}, tint};
        const UiVertex c{glm::vec3(q.max, 0.0f), q.uvMax, tint};
        const UiVertex d{glm::vec3(q.max.x, q.min.y, 0.0f), {q.uvMax.x, q.uvMin.y}, tint};
        out.insert(out.end(), {a, d, c, a, c, b});
    }
    if (caretVisible_) {
        // Before the first line exists (a size below 1) the caret falls back to the rect's corner.
        const float size = static_cast<float>(std::max(r.fontSizeUsed, fontSize_));
        const float ascent = r.lines.empty() ? f.ascent() * size : r.ascent;
        const float descent = r.lines.empty() ? f.descent() * size : r.descent;
        glm::vec2 at = r.endCaret;
        if (r.lines.empty()) at = {rect.x, rect.y + rect.height - ascent};
        const glm::vec2 lo(at.x + 1.0f, at.y + descent), hi(at.x + 1.0f + caretWidth_, at.y + ascent);
        const glm::vec2 uv = f.solidUv();
        const UiVertex a{glm::vec3(lo, 0.0f), uv, caretColor_};
        const UiVertex b{glm::vec3(lo.x, hi.y, 0.0f), uv, caretColor_};
        const UiVertex c{glm::vec3(hi, 0.0f), uv, caretColor_};
        const UiVertex d{glm::vec3(hi.x, lo.y, 0.0f), uv, caretColor_};
        out.insert(out.end(), {a, d, c, a, c, b});
    }
}

}  // namespace engine
