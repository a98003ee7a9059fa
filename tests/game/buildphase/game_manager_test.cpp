// The director's first cut: haptic rate limit and the money display.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "game/buildphase/GameManager.h"
#include "game/frame/SaveFile.h"

namespace {

using frametest::FrameTest;
using game::GameManager;
using game::SA;

class DirectorTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        SA::Settings = std::make_unique<game::SettingsData>();
        SA::SaveData = std::make_unique<game::SaveData>();
        LoadNow(1, [this](engine::Scene& s) {
            text_ = &s.CreateGameObject("Money").AddComponent<engine::Text>();
            s.CreateGameObject("Director").AddComponent<GameManager>().moneyText = text_;
        });
    }
    engine::Text* text_ = nullptr;
};

TEST_F(DirectorTest, HapticGateReopensAfterATenthOfASecondOfGameTime) {
    EXPECT_FALSE(GameManager::canPlayHaptic);
    Frames(5);  // 0.083 s
    EXPECT_FALSE(GameManager::canPlayHaptic);
    Frames(2);  // 0.117 s
    ASSERT_TRUE(GameManager::canPlayHaptic);
    SA::PlayHaptic(SA::HapticTypes::LightImpact);
    SA::PlayHaptic(SA::HapticTypes::LightImpact);
    EXPECT_EQ(platform_->vibrations.size(), 1u);
    eng_->time().timeScale = 0.0f;
    Frames(30);
    EXPECT_FALSE(GameManager::canPlayHaptic) << "game time, so a frozen game plays no pulses";
    eng_->time().timeScale = 1.0f;
    Frames(7);
    EXPECT_TRUE(GameManager::canPlayHaptic);
}

TEST_F(DirectorTest, MoneyIsShownAtSetUpAndAfterEveryChange) {
    Frames(1);
    EXPECT_EQ(text_->text(), "200");
    GameManager::instance->EarnMoney(-250);
    EXPECT_EQ(text_->text(), "-50") << "no lower bound here";
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.money, -50) << "every change is saved";
}

}  // namespace
