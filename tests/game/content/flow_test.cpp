// The whole panel flow of the shipped scenes, played with taps through the real input path:
// menu, tap to start, win, next, lose, retry, developer and settings panels.
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "game/frame/SaveFile.h"

namespace {

using game::PanelType;
using game::SA;

class FlowTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ASSERT_TRUE(Boot());
    }
};

TEST_F(FlowTest, WinThenNextLevelThenLoseThenRetry) {
    EXPECT_TRUE(Shown(PanelType::level));
    EXPECT_TRUE(Shown(PanelType::coins));
    EXPECT_FALSE(Shown(PanelType::game));

    Tap("TapToStart");
    EXPECT_TRUE(SA::IsGame());
    EXPECT_FALSE(Shown(PanelType::menu));
    EXPECT_TRUE(Shown(PanelType::game));

    Tap("ForceWin");
    EXPECT_FALSE(SA::IsGame());
    EXPECT_TRUE(Shown(PanelType::win));
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.level, 1) << "a win advances and saves the level";
    RunFor(0.6);  // the card's groups pop in one after another
    Tap("Next");
    ASSERT_TRUE(WaitForMenu()) << "next reloads the game scene";

    Tap("TapToStart");
    Tap("ForceLose");
    EXPECT_TRUE(Shown(PanelType::lose));
    EXPECT_EQ(SA::SaveData->level, 1) << "a loss keeps the level";
    RunFor(0.6);
    Tap("Retry");
    ASSERT_TRUE(WaitForMenu()) << "retry reloads the game scene";
    EXPECT_FALSE(SA::IsGame());
}

TEST_F(FlowTest, DeveloperPanelSetsTheLevelTypedIn) {
    Tap("Dev");
    EXPECT_TRUE(Shown(PanelType::dev));
    EXPECT_FALSE(Shown(PanelType::menu));
    RunFor(0.6);
    Tap("LevelField");
    platform_->QueueText("4");
    eng_->Tick();
    Tap("SetLevel");
    EXPECT_EQ(SA::SaveData->level, 4);
    Tap("Money");
    EXPECT_EQ(SA::SaveData->money, 10200);
    Tap("Close");
    EXPECT_TRUE(Shown(PanelType::menu));
    EXPECT_FALSE(Shown(PanelType::dev));
}

TEST_F(FlowTest, SettingsOpenAndClose) {
    Tap("Settings");
    EXPECT_TRUE(Shown(PanelType::settings));
    RunFor(0.6);
    Tap("Close");
    EXPECT_TRUE(Shown(PanelType::menu));
}

}  // namespace
