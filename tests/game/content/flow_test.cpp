// The whole panel flow of the shipped scenes, played with taps through the real input path:
// menu, tap to start, win, next, lose, retry, developer and settings panels.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "frame_fixture.h"
#include "game/content/Content.h"
#include "game/content/Systems.h"
#include "game/frame/SaveFile.h"
#include "game/ui/PanelManager.h"

namespace {

using frametest::FrameTest;
using game::PanelType;
using game::SA;

class FlowTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        game::content::InstallSystems(*eng_);
        game::content::Register(*eng_);
        eng_->scenes().LoadScene(game::content::kBootScene);
        eng_->Run(0.0);
        ASSERT_TRUE(WaitForMenu());
    }

    bool WaitForMenu() {
        const std::size_t before = activations_.size();
        for (int i = 0; i < 600; ++i) {
            eng_->Tick();
            if (activations_.size() > before && activations_.back().buildIndex == 1) break;
        }
        RunFor(1.0);  // fade-in and popups
        return Shown(PanelType::menu);
    }

    bool Shown(PanelType type) {
        engine::GameObject* p = eng_->activeScene().Find(std::string("Panel ") + game::ToString(type), true);
        return p && p->activeSelf();
    }

    // Taps the middle of the first active object with that name (press, then release a frame later).
    void Tap(const std::string& name) {
        engine::GameObject* go = eng_->activeScene().Find(name);
        ASSERT_NE(go, nullptr) << name << " is not shown";
        auto* rect = go->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        glm::vec3 corners[4];
        rect->GetOutputCorners(corners);
        const glm::vec2 at = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
        platform_->QueuePointer({engine::PointerEvent::Phase::Down, 0, at});
        eng_->Tick();
        platform_->QueuePointer({engine::PointerEvent::Phase::Up, 0, at});
        eng_->Tick();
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
