// Text: a UI label in a font at a size (or the best-fitting size between two bounds), aligned nine
// ways inside its rectangle, wrapped or overflowing, tinted by its colour.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;

class Text : public Graphic {
public:
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    Text() { raycastTarget = false; }

    std::string text;
    // Null: the built-in font. Fonts come from UiSystem::fonts().Load(path, field).
    const Font* font = nullptr;
    int fontSize = 14;  // canvas units per em
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The size the last layout used: the chosen one when resizing for best fit, else fontSize.
    // 0 before the first layout.
    int fontSizeUsedForBestFit() const { return generator_.result().fontSizeUsed; }
    const TextLayoutResult& layout() const { return generator_.result(); }
    // The font in use (the built-in one when `font` is null), once laid out.
    const Font* resolvedFont() const { return resolvedFont_; }

    // Size the text wants at fontSize: unwrapped, or wrapped at `wrapWidth` when it is above 0.
    glm::vec2 PreferredSize(float wrapWidth = 0.0f);

    // A caret after the last character (used by InputField); drawn `caretWidth` wide in `color`.
    void SetCaret(bool visible, glm::vec4 caretColor, float caretWidth = 3.0f);
    bool caretVisible() const { return caretVisible_; }

protected:
    void PopulateMesh(std::vector<UiVertex>& out, const UiRect& rect, UiSystem& ui) override;
    bool ContentChanged() override;

private:
    TextLayoutSettings Settings(const Font& f) const;

    TextGenerator generator_;
    const Font* resolvedFont_ = nullptr;
    bool caretVisible_ = false;
    glm::vec4 caretColor_{1.0f};
    float caretWidth_ = 3.0f;

    // Inputs of the last layout.
    std::string builtText_;
    const Font* builtFont_ = nullptr;
    int builtSize_ = 0;
    float builtSpacing_ = 1.0f;
    TextAnchor builtAlignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode builtHorizontal_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode builtVertical_ = VerticalWrapMode::Truncate;
    bool builtBestFit_ = false;
    int builtMin_ = 0, builtMax_ = 0;
    UiRect layoutRect_;
    // The glyph layout matches the inputs above and layoutRect_ (a headless build skips it; it is
    // then redone at the next build that gathers, which rebuilds every graphic).
    bool layoutValid_ = false;
    bool compared_ = false;  // the inputs above were taken at least once
};

}  // namespace engine
