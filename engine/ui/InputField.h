// InputField: an editable single- or multi-line text box. A click focuses it; typed text (UTF-8) and
// Backspace, Return and Escape then edit it through its Text component, with a blinking caret and a
// placeholder shown while it is empty.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Text;
class Graphic;

class InputField : public Component, public IPointerClickHandler {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };
    enum class LineType { SingleLine, MultiLine };

    Ref<Text> textComponent;  // shows the text (usually a child)
    Ref<Graphic> placeholder;  // shown while the text is empty
    std::string text;
    int characterLimit = 0;  // code points; 0 = no limit
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool interactable = true;
    bool readOnly = false;
    glm::vec4 caretColor{0.2f, 0.2f, 0.2f, 1.0f};
    float caretBlinkRate = 0.85f;  // blinks per second (real time); 0 = steady
    float caretWidth = 3.0f;

    Event<const std::string&> onValueChanged;
    // Editing ended: Return (single line), focus moved away, or the object went inactive.
    Event<const std::string&> onEndEdit;

    bool isFocused() const;
    void ActivateInputField();
    void DeactivateInputField();
    // Replaces the text without raising onValueChanged (the limit and content type still apply).
    void SetTextWithoutNotify(std::string_view value);

    // Editing (the UI system calls these for the focused field).
    void AppendText(std::string_view utf8);
    void Backspace();
    void Submit();  // Return: a new line in multi-line fields, else ends editing
    void Cancel();  // Escape: restores the text from when editing began and ends editing

    void OnPointerClick(const PointerEventData& data) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    void OnDeselected();  // called by the UI system when focus leaves
    bool Accepts(char32_t cp, std::size_t position) const;
    void Refresh();

    std::string textAtFocus_;
    double focusTime_ = 0.0;
};

}  // namespace engine
