#include "ui_test_util.h"

namespace uitest {
namespace {

struct InputFieldTest : UiFixture {
    InputFieldTest() {
        engine::GameObject& canvas = MakeCanvas();
        engine::Image& box = MakeImage(canvas, "NameBox", {400, 80});
        engine::GameObject& textGo = MakeElement(box.gameObject(), "Text", {380, 70});
        text = &textGo.AddComponent<engine::Text>();
        text->SetFontSize(40);
        engine::GameObject& hintGo = MakeElement(box.gameObject(), "Placeholder", {380, 70});
        hint = &hintGo.AddComponent<engine::Text>();
        hint->SetText("Enter a name");
        field = &box.gameObject().AddComponent<engine::InputField>();
        field->textComponent = text;
        field->placeholder = hint;
        field->onValueChanged.Subscribe([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.Subscribe([this](const std::string& s) { ends.push_back(s); });
        MakeImage(canvas, "Elsewhere", {100, 100}, {0, -400});
        eng.Tick();
    }
    // The engine (in the base) outlives the recorded vectors: stop recording before they go.
    ~InputFieldTest() override {
        field->onValueChanged.Clear();
        field->onEndEdit.Clear();
    }
    void Type(const std::string& s) {
        platform.QueueText(s);
        eng.Tick();
    }
    void Key(int key) {
        platform.QueueKey({key, true, false});
        eng.Tick();
    }
    engine::Text* text = nullptr;
    engine::Text* hint = nullptr;
    engine::InputField* field = nullptr;
    std::vector<std::string> changes, ends;
};

const glm::vec2 kBox{360, 640};
const glm::vec2 kElsewhere{360, 240};

TEST_F(InputFieldTest, TypingOnlyReachesAFocusedField) {
    Type("ignored");
    EXPECT_EQ(field->text, "");
    EXPECT_TRUE(hint->enabled());
    Tap(kBox);
    EXPECT_TRUE(field->isFocused());
    EXPECT_FALSE(hint->enabled()) << "the placeholder hides while editing";
    Type("Rob");
    Type("\xC3\xA9");  // é
    EXPECT_EQ(field->text, "Rob\xC3\xA9");
    EXPECT_EQ(text->text(), field->text);
    EXPECT_EQ(changes, (std::vector<std::string>{"Rob", "Rob\xC3\xA9"}));
    // Backspace removes the whole last character, not one byte of it.
    Key(engine::Key::Backspace);
    EXPECT_EQ(field->text, "Rob");
    EXPECT_TRUE(text->caretVisible());
    // Return ends editing of a single-line field.
    Key(engine::Key::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Rob"}));
    eng.Tick();
    EXPECT_FALSE(text->caretVisible());
    Type("more");
    EXPECT_EQ(field->text, "Rob");
}

TEST_F(InputFieldTest, PressingElsewhereEndsEditingAndEscapeRestores) {
    Tap(kBox);
    Type("abc");
    // The press alone ends editing; no release is needed.
    Pointer(engine::PointerEvent::Phase::Down, kElsewhere);
    eng.Tick();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));
    Tap(kBox);
    Type("def");
    // The second tap began a new edit with "abc" as its starting text, and Escape returns to that
    // value.
    Key(engine::Key::Escape);
    EXPECT_EQ(field->text, "abc");
    EXPECT_FALSE(field->isFocused());
    // Deactivating the object ends editing too.
    Tap(kBox);
    field->gameObject().SetActive(false);
    EXPECT_FALSE(field->isFocused());
    // The press elsewhere, Escape and deactivation each ended one edit, and each reported it.
    EXPECT_EQ(ends.size(), 3u);
}

TEST_F(InputFieldTest, LimitAndContentTypeFilterWhatIsTyped) {
    field->characterLimit = 4;
    Tap(kBox);
    Type("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");  // five €
    // The limit counts characters, not bytes: the four that fit take 12 bytes.
    EXPECT_EQ(engine::Utf8Length(field->text), 4u);
    field->text.clear();
    field->characterLimit = 0;
    field->contentType = engine::InputField::ContentType::IntegerNumber;
    // The letter is dropped, and so are the second minus, which is not in front, the newline and
    // the tab. The five characters left also show that limit 0 means no limit.
    Type("-12a3-4\n\t");
    EXPECT_EQ(field->text, "-1234");
    field->contentType = engine::InputField::ContentType::DecimalNumber;
    // Text set from code passes the same filter as typing: the second point and the x are dropped.
    field->SetTextWithoutNotify("3.1.4x");
    EXPECT_EQ(field->text, "3.14");
    field->lineType = engine::InputField::LineType::MultiLine;
    field->contentType = engine::InputField::ContentType::Standard;
    Key(engine::Key::Return);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text, "3.14\n");
    // Malformed bytes become the replacement character rather than corrupting the text.
    Type("\xFF");
    EXPECT_EQ(field->text, "3.14\n\xEF\xBF\xBD");
}

TEST_F(InputFieldTest, CaretBlinksInRealTime) {
    Tap(kBox);
    int shown = 0, hidden = 0;
    for (int i = 0; i < 120; ++i) {  // two seconds
        eng.Tick();
        (text->caretVisible() ? shown : hidden) += 1;
    }
    // Loose bounds: they check that the caret blinks without fixing its rhythm.
    EXPECT_GT(shown, 20);
    EXPECT_GT(hidden, 20);
    // The caret is drawn with the text: one more quad while it shows.
    while (!text->caretVisible()) eng.Tick();
    const std::size_t with = text->mesh().size();
    while (text->caretVisible()) eng.Tick();
    // The caret's quad is two triangles, so six vertices go when it hides.
    EXPECT_EQ(with, text->mesh().size() + 6);
}

}  // namespace
}  // namespace uitest
