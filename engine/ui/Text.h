// Text: a UI label in a font at a size (or the best-fitting size between two bounds), aligned nine
// ways inside its rectangle, wrapped or overflowing, tinted by its colour.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;

class Text : public Graphic {
public:
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    Text() { raycastTarget = false; }

    const std::string& text() const { return text_; }
    void SetText(std::string_view value) { UiChanges::Assign(text_, value, changeStamp_); }
    // The text to build in place (reusing its buffer, no temporary string); counts as a change.
    std::string& EditText() {
        UiChanges::Note(changeStamp_);
        return text_;
    }
    // Null: the built-in font. Fonts come from UiSystem::fonts().Load(path, field).
    const Font* font() const { return font_; }
    void SetFont(const Font* value) { UiChanges::Assign(font_, value, changeStamp_); }
    int fontSize() const { return fontSize_; }  // canvas units per em
    void SetFontSize(int value) { UiChanges::Assign(fontSize_, value, changeStamp_); }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float value) { UiChanges::Assign(lineSpacing_, value, changeStamp_); }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor value) { UiChanges::Assign(alignment_, value, changeStamp_); }
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode value) { UiChanges::Assign(horizontalOverflow_, value, changeStamp_); }
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode value) { UiChanges::Assign(verticalOverflow_, value, changeStamp_); }
    bool resizeTextForBestFit() const { return resizeTextForBestFit_; }
    void SetResizeTextForBestFit(bool value) { UiChanges::Assign(resizeTextForBestFit_, value, changeStamp_); }
    int resizeTextMinSize() const { return resizeTextMinSize_; }
    void SetResizeTextMinSize(int value) { UiChanges::Assign(resizeTextMinSize_, value, changeStamp_); }
    int resizeTextMaxSize() const { return resizeTextMaxSize_; }
    void SetResizeTextMaxSize(int value) { UiChanges::Assign(resizeTextMaxSize_, value, changeStamp_); }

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

    // The inputs, written only through the setters (see UiChanges).
    std::string text_;
    const Font* font_ = nullptr;
    int fontSize_ = 14;
    float lineSpacing_ = 1.0f;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit_ = false;
    int resizeTextMinSize_ = 10;
    int resizeTextMaxSize_ = 40;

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
