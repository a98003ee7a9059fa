// Level labels: numbers per label type, the settings' texts, odd stored levels, and when the text is
// written.
#include <climits>

#include "fit_fixture.h"
#include "game/ui/GetCurrentLevel.h"

namespace fittest {
namespace {

using game::GetCurrentLevel;
using Type = GetCurrentLevel::TextType;

// Pins down how a stored level index becomes a label, first through direct calls to Label, then
// through the component in a running scene. Level and failed labels show the index plus one, while
// completed labels show it as stored. The scene tests fill the save and settings records, build
// labels with MakeLabel and then step frames, because the component writes the Text beside it
// during a frame and not on activation.
TEST(LevelLabel, NumbersAndTextsPerType) {
    const game::SettingsData::UISettings texts;  // "LEVEL", "COMPLETED!", "FAILED!"
    struct Case {
        Type type;
        // Wider than int, so INT_MAX + 1 gives 2147483648 instead of overflowing.
        std::int64_t level;
        const char* label;
    };
    const Case cases[] = {
        {Type::level, 0, "LEVEL 1"},
        {Type::level, 2, "LEVEL 3"},
        {Type::levelFailed, 2, "LEVEL 3 FAILED!"},
        {Type::levelCompleted, 3, "LEVEL 3 COMPLETED!"},  // the win already advanced the index
        {Type::levelCompleted, 0, "LEVEL 0 COMPLETED!"},
        // Damaged or hand-edited saves: plain numbers, no overflow.
        {Type::level, -1, "LEVEL 0"},
        {Type::levelFailed, -7, "LEVEL -6 FAILED!"},
        {Type::level, INT_MAX, "LEVEL 2147483648"},
        {Type::levelCompleted, INT_MIN, "LEVEL -2147483648 COMPLETED!"},
        {static_cast<Type>(9), 4, "LEVEL 5"},  // an unknown type reads as level
    };
    for (const Case& c : cases) EXPECT_EQ(GetCurrentLevel::Label(c.type, c.level, texts), c.label) << c.label;
}

class GetCurrentLevelTest : public FitTest {
protected:
    engine::Text& MakeLabel(Type type) {
        engine::GameObject& go = scene().CreateGameObject("LevelText");
        go.SetActive(false);
        go.AddComponent<engine::RectTransform>();
        engine::Text& text = go.AddComponent<engine::Text>();
        text.SetText("designer text");
        go.AddComponent<GetCurrentLevel>().textType = type;
        go.SetActive(true);
        return text;
    }
};

TEST_F(GetCurrentLevelTest, WritesAtTheFirstFrameFromSaveAndSettings) {
    game::SA::SaveData = std::make_unique<game::SaveData>();
    game::SA::SaveData->level = 2;
    game::SA::Settings = std::make_unique<game::SettingsData>();
    game::SA::Settings->uiSettings.levelText = "NIVEL";
    game::SA::Settings->uiSettings.levelFailedText = "PERDIDO";
    game::SA::Settings->uiSettings.levelCompletedText = "GANADO";

    engine::Text& level = MakeLabel(Type::level);
    engine::Text& failed = MakeLabel(Type::levelFailed);
    engine::Text& completed = MakeLabel(Type::levelCompleted);
    EXPECT_EQ(level.text(), "designer text") << "not before the first frame";
    Frames(1);
    EXPECT_EQ(level.text(), "NIVEL 3");
    EXPECT_EQ(failed.text(), "NIVEL 3 PERDIDO");
    EXPECT_EQ(completed.text(), "NIVEL 2 GANADO");

    // Only the first showing writes: a later level change waits for the next scene.
    game::SA::SaveData->level = 5;
    level.gameObject().SetActive(false);
    level.gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(level.text(), "NIVEL 3");
}

TEST_F(GetCurrentLevelTest, NoRecordsGiveTheDefaults) {
    engine::Text& failed = MakeLabel(Type::levelFailed);
    Frames(1);
    EXPECT_EQ(failed.text(), "LEVEL 1 FAILED!");
}

TEST_F(GetCurrentLevelTest, NegativeStoredLevel) {
    game::SA::SaveData = std::make_unique<game::SaveData>();
    game::SA::SaveData->level = -3;
    engine::Text& level = MakeLabel(Type::level);
    Frames(1);
    EXPECT_EQ(level.text(), "LEVEL -2");
}

// With no Text beside it, the component must get through its frame on a null reference.
TEST_F(FitTest, LevelLabelWithoutTextDoesNothing) {
    engine::GameObject& go = scene().CreateGameObject("Bare");
    GetCurrentLevel& label = go.AddComponent<GetCurrentLevel>();
    Frames(1);
    EXPECT_EQ(label.text.get(), nullptr);
}

}  // namespace
}  // namespace fittest
