#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

bool InputField::isFocused() const {
    const UiSystem* ui = engine().FindSystem<UiSystem>();
    return ui && ui->selectedInputField() == this;
}

void InputField::ActivateInputField() {
    if (!interactable || !isActiveAndEnabled()) return;
    UiSystem* ui = engine().FindSystem<UiSystem>();
    if (!ui || ui->selectedInputField() == this) return;
    // Selection comes first because Refresh asks isFocused to decide on the caret and placeholder.
    ui->SetSelectedInputField(this);
    // Cancel goes back to this copy.
    textAtFocus_ = text;
    focusTime_ = engine().time().unscaledTime();
    Refresh();
}

void InputField::DeactivateInputField() {
    if (UiSystem* ui = engine().FindSystem<UiSystem>(); ui && ui->selectedInputField() == this)
        ui->SetSelectedInputField(nullptr);  // calls OnDeselected
}

void InputField::OnDeselected() {
    Refresh();
    onEndEdit.Raise(text);
}

// The position counts code points, and the searches look at the text accepted so far: after "3.5"
// a decimal field refuses another point, and a minus passes only as the first character.
bool InputField::Accepts(char32_t cp, std::size_t position) const {
    // Control characters, tabs included, are refused; a newline passes only in multi-line fields.
    if (cp < 32 && !(cp == '\n' && lineType == LineType::MultiLine)) return false;
    if (cp == 0x7F) return false;
    switch (contentType) {
        case ContentType::Standard: return true;
        case ContentType::Alphanumeric:
            return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
        case ContentType::IntegerNumber:
            return (cp >= '0' && cp <= '9') || (cp == '-' && position == 0 && text.find('-') == std::string::npos);
        case ContentType::DecimalNumber:
            if (cp >= '0' && cp <= '9') return true;
            if (cp == '-') return position == 0 && text.find('-') == std::string::npos;
            return cp == '.' && text.find('.') == std::string::npos;
    }
    return false;
}

void InputField::SetTextWithoutNotify(std::string_view value) {
    // Cleared before the loop because Accepts inspects the text being built, so the value must not
    // be a view of it. In an integer field "1-2a" becomes "12".
    text.clear();
    std::size_t count = 0;
    for (std::size_t i = 0; i < value.size();) {
        const char32_t cp = DecodeUtf8(value, i);
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
        if (!Accepts(cp, count)) continue;
        AppendUtf8(text, cp);
        ++count;
    }
    Refresh();
}

void InputField::AppendText(std::string_view utf8) {
    // Blocks typing only; SetTextWithoutNotify still works on a read-only field.
    if (readOnly || !interactable) return;
    std::size_t count = Utf8Length(text);
    bool changed = false;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = DecodeUtf8(utf8, i);
        if (cp == '\r') cp = '\n';
        if (cp == '\n' && lineType == LineType::SingleLine) continue;
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
        if (!Accepts(cp, count)) continue;
        AppendUtf8(text, cp);
        ++count;
        changed = true;
    }
    // Input that was refused entirely neither restarts the blink nor raises the event.
    if (!changed) return;
    focusTime_ = engine().time().unscaledTime();  // the caret shows while typing
    Refresh();
    // Raised once per call, however many characters were added.
    onValueChanged.Raise(text);
}

void InputField::Backspace() {
    if (readOnly || !interactable || text.empty()) return;
    // Drop the last code point: back over continuation bytes to its lead byte.
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // For a final two-byte character, the index has moved from its second byte to its first, and
    // both go.
    text.erase(end);
    focusTime_ = engine().time().unscaledTime();
    Refresh();
    onValueChanged.Raise(text);
}

void InputField::Submit() {
    if (lineType == LineType::MultiLine) {
        // Going through AppendText keeps the character limit and the read-only check in force for
        // new lines.
        AppendText("\n");
        return;
    }
    DeactivateInputField();
}

void InputField::Cancel() {
    // Restored before focus is given up, so onEndEdit carries the old text.
    if (text != textAtFocus_) {
        text = textAtFocus_;
        onValueChanged.Raise(text);
    }
    DeactivateInputField();
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
    DeactivateInputField();
    // Hides the caret even if the field was not focused, when OnDeselected does not run.
    if (Text* t = textComponent.get()) t->SetCaret(false, caretColor, caretWidth);
}

void InputField::Refresh() {
    Text* t = textComponent.get();
    if (t) t->SetText(text);
    const bool focused = isFocused();
    if (Graphic* p = placeholder.get()) p->SetEnabled(text.empty() && !focused);
    if (!t) return;
    bool caretOn = focused && !readOnly;
    if (caretOn && caretBlinkRate > 0.0f) {
        const double elapsed = engine().time().unscaledTime() - focusTime_;
        caretOn = std::fmod(elapsed * caretBlinkRate, 1.0) < 0.5;
    }
    t->SetCaret(caretOn, caretColor, caretWidth);
}

// Runs the blink and picks up direct writes to the text field.
void InputField::LateUpdate() { Refresh(); }

}  // namespace engine
