// The shop tutorial in the shipped game after a failed first attempt: the upgrade buttons appear at
// the end of the intro (they are built hidden, so their own first frame comes late), and the hand
// leads through them one at a time; only the button it points at can be pressed.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/buildphase/TutorialCursor.h"
#include "game/buildphase/TutorialManager.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/ui/ButtonClick.h"
#include "game_scene_fixture.h"

namespace {

using game::UpgradeManager;

const std::array<std::string, 3> kButtons = {"UpgradeTime", "UpgradeCapacity", "UpgradePower"};

class ShopTutorialScene : public gamescenetest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        game::SaveData save;
        save.level = 0;
        save.tutorial = 2;  // the first attempt taught driving and delivering, then was lost
        save.attemp = 1;
        save.money = 20;  // buys a first Time or Capacity upgrade, no second one
        BootWith(save);
        tutorial_ = game::TutorialManager::Instance;
        ASSERT_NE(tutorial_, nullptr);
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* go = eng_->activeScene().Find(kButtons[static_cast<std::size_t>(i)]);
            ASSERT_NE(go, nullptr) << kButtons[static_cast<std::size_t>(i)];
            upgrades_[static_cast<std::size_t>(i)] = go->GetComponent<UpgradeManager>();
        }
        // The intro has ended (the buttons are up); the tutorial starts 4 s after the scene's first
        // frame, and the buttons' own first frames have run around then.
        RunFor(1.5);
        ASSERT_TRUE(tutorial_->shopTutorialRunning());
    }
    UpgradeManager& Upgrade(int i) { return *upgrades_[static_cast<std::size_t>(i)]; }
    bool Live(int i) { return Upgrade(i).button->enabled(); }
    bool Greyed(int i) { return Upgrade(i).deActiveButton && Upgrade(i).deActiveButton->activeSelf(); }
    int Level(int i) {
        const game::SaveData& s = *game::SA::SaveData;
        return i == 0 ? s.upg_TimeLvl : i == 1 ? s.upg_CapLvl : s.upg_PowerLvl;
    }

    game::TutorialManager* tutorial_ = nullptr;
    std::array<UpgradeManager*, 3> upgrades_{};
};

TEST_F(ShopTutorialScene, OnlyTheButtonTheHandPointsAtCanBePressed) {
    auto* hand = tutorial_->cursor->GetComponent<game::TutorialCursor>();
    ASSERT_NE(hand, nullptr);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        Frames(5);  // whatever refreshes the buttons meanwhile keeps the others greyed
        EXPECT_TRUE(tutorial_->cursor->activeSelf());
        EXPECT_EQ(hand->target(), Upgrade(step).GetComponent<engine::RectTransform>());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Live(k), k == step) << kButtons[static_cast<std::size_t>(k)];
            EXPECT_EQ(Greyed(k), k != step) << kButtons[static_cast<std::size_t>(k)];
        }
        // A tap on a greyed button (the next one along) buys nothing and leaves the hand where it is.
        const int other = (step + 1) % 3;
        const int otherLevel = Level(other);
        Tap(kButtons[static_cast<std::size_t>(other)]);
        EXPECT_EQ(Level(other), otherLevel) << "bought out of turn";
        EXPECT_EQ(hand->target(), Upgrade(step).GetComponent<engine::RectTransform>());

        Tap(kButtons[static_cast<std::size_t>(step)]);
        EXPECT_EQ(Level(step), 1) << "the pointed button sells its first upgrade for free";
        RunFor(0.6);  // the press animation
    }
    EXPECT_FALSE(tutorial_->shopTutorialRunning());
    EXPECT_FALSE(tutorial_->cursor->activeSelf());
    EXPECT_EQ(game::SA::SaveData->money, 20) << "nothing was charged";
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(Live(k)) << "back to real prices, which 20 coins do not cover";
        EXPECT_TRUE(Greyed(k));
    }
}

}  // namespace
