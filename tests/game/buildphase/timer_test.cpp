// The countdown: the "m : ss" text, the colour phases and the pulse, freezing for a drop, the entry
// movement, and time running out.
#include <gtest/gtest.h>

#include <cmath>

#include "director_fixture.h"
#include "engine/core/Log.h"

namespace {

using directortest::DirectorScene;
using game::SA;
using game::TimerUIController;

TEST(TimerText, MinutesAndZeroPaddedSeconds) {
    const std::pair<float, const char*> cases[] = {
        {75.9f, "1 : 15"}, {9.5f, "0 : 09"}, {0.3f, "0 : 00"}, {10.0f, "0 : 10"},
        {59.99f, "0 : 59"}, {60.0f, "1 : 00"}, {600.5f, "10 : 00"}, {3599.0f, "59 : 59"},
    };
    for (auto [time, text] : cases) {
        std::string out = "unchanged";
        EXPECT_TRUE(TimerUIController::FormatTime(time, out)) << time;
        EXPECT_EQ(out, text) << time;
    }
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        std::string out = "unchanged";
        EXPECT_FALSE(TimerUIController::FormatTime(bad, out));
        EXPECT_EQ(out, "unchanged");
    }
}

class Countdown : public DirectorScene {
protected:
    void Start(float seconds) {
        Build();
        Frames(1);
        timer_->SetTimer(seconds);
        timerUi_->SetTimer(seconds);
        timerUi_->gameObject().SetActive(true);
        Frames(1);  // the display's first frame resets it to green
        SA::StartGame(false);
    }
    float Left() const { return timer_->timer; }
    // Runs frames until the display's colour phase becomes `phase`; returns the time left then.
    float RunUntilPhase(int phase) {
        for (int i = 0; i < 60 * 40 && timerUi_->currentColor < phase; ++i) Frames(1);
        return Left();
    }
};

TEST_F(Countdown, SetTimerWithNoTimeLeavesTheTextAsItWas) {
    Start(42.0f);
    EXPECT_EQ(timerText_->text(), "0 : 42");
    timerUi_->SetTimer(0.0f);
    timerUi_->SetTimer(-3.0f);
    EXPECT_EQ(timerText_->text(), "0 : 42");
    EXPECT_FLOAT_EQ(timerUi_->showTime, -3.0f);
}

TEST_F(Countdown, ThirtySecondsTurnOrangeAtTwelveAndRedJustUnderSix) {
    Start(30.0f);
    Frames(2);
    EXPECT_FALSE(timerUi_->lerpColor);
    EXPECT_FALSE(timerUi_->popupAnim);
    for (int i = 0; i < 60 * 40 && !timerUi_->lerpColor; ++i) Frames(1);
    EXPECT_NEAR(Left(), 12.0f, 0.05f) << "the blend towards orange starts at fill 0.4";
    EXPECT_TRUE(timerUi_->popupAnim) << "the pulse starts with orange";
    const float orangeAt = RunUntilPhase(1);
    EXPECT_NEAR(orangeAt, 11.0f, 0.05f) << "after one second of blending";
    EXPECT_EQ(timerFill_->color(), timerUi_->orange);
    for (int i = 0; i < 60 * 40 && !timerUi_->lerpColor; ++i) Frames(1);
    EXPECT_LT(Left(), 6.0f);
    EXPECT_GT(Left(), 5.9f) << "red starts just under 6 s left (fill below 0.2)";
    RunUntilPhase(2);
    EXPECT_EQ(timerFill_->color(), timerUi_->red);
    EXPECT_TRUE(timerUi_->popupAnim) << "the pulse never stops";
}

TEST_F(Countdown, PulseScalesFromOneToOneAndAQuarterEachSecond) {
    Start(30.0f);
    timerUi_->popupAnim = true;
    timerUi_->popupElapsed = 0.0f;
    RunFor(0.5);
    EXPECT_NEAR(timerUi_->transform().localScale().x, 1.25f, 0.01f);
    RunFor(0.5);
    EXPECT_NEAR(timerUi_->transform().localScale().x, 1.0f, 0.01f);
}

TEST_F(Countdown, AJumpPastBothThresholdsInOneFrameChangesNoColour) {
    Start(30.0f);
    timerUi_->SetFillAmount(0.5f, 15.0f);
    timerUi_->SetFillAmount(0.1f, 3.0f);
    Frames(5);
    EXPECT_EQ(timerUi_->currentColor, 0);
    EXPECT_FALSE(timerUi_->lerpColor);
    EXPECT_FALSE(timerUi_->popupAnim);
    EXPECT_EQ(timerFill_->color(), timerUi_->green);
}

TEST_F(Countdown, FillBeforeAnyLengthIsSetIsANumber) {
    Build();
    Frames(1);
    EXPECT_EQ(timer_->startTime, 0.0f);
    EXPECT_EQ(timer_->Fill(), 0.0f);
    timerUi_->SetFillAmount(std::nanf(""), 0.0f);
    EXPECT_FALSE(std::isnan(timerFill_->fillAmount()));
    SA::StartGame(false);
    Frames(1);
    EXPECT_FALSE(std::isnan(timerFill_->fillAmount()));
}

TEST_F(Countdown, RunsOnlyWhileTheVehicleMayMove) {
    Start(20.0f);
    RunFor(1.0);
    const float left = Left();
    game::PlayerScript::Instance->canPlayerMove = false;
    RunFor(1.0);
    EXPECT_FLOAT_EQ(Left(), left);
    game::PlayerScript::Instance->canPlayerMove = true;
    SA::SetIsGame(false);
    RunFor(1.0);
    EXPECT_FLOAT_EQ(Left(), left) << "nor before play or after its end";
}

TEST_F(Countdown, ADropFreezesTheTintAndGivesHalfASecondBackOnce) {
    Start(20.0f);
    const glm::vec4 normal = timerBg_->color();
    timer_->FreezeTime();
    EXPECT_EQ(timerBg_->color(), timerUi_->freezeColor);
    const float left = Left();
    timer_->UnfreezeTime();
    EXPECT_EQ(timerBg_->color(), normal);
    EXPECT_FLOAT_EQ(Left(), left + 0.5f);
}

TEST_F(Countdown, EntryMovementBlendsAndStopsShortOfTheEnd) {
    Start(20.0f);
    auto* rect = timerUi_->GetComponent<engine::RectTransform>();
    timerUi_->StartUIMove();
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(timerUi_->startPos));
    RunFor(1.0);
    EXPECT_NEAR(rect->anchoredPosition().y, 300.0f + 850.0f * 0.5f, 15.0f);
    RunFor(1.5);
    EXPECT_LT(rect->anchoredPosition().y, timerUi_->endPos.y) << "no final snap";
    EXPECT_GT(rect->anchoredPosition().y, timerUi_->endPos.y - 15.0f);
}

TEST_F(Countdown, TimeUpWithNothingCarriedOrDeliveredLoses) {
    Start(1.0f);
    engine::Log::Capture log;
    RunFor(1.1);
    EXPECT_TRUE(timer_->timesup);
    EXPECT_TRUE(log.Contains("Time is up"));
    EXPECT_FALSE(SA::IsGame()) << "lost: nothing delivered";
    EXPECT_FALSE(timerUi_->gameObject().activeSelf());
}

TEST_F(Countdown, TimeUpWhileCarryingStartsTheDropInTheSameFrame) {
    Start(1.0f);
    engine::GameObject& part = eng_->activeScene().CreateGameObject("Carried");
    magnet_->collectedObjects.emplace_back(part);
    magnet_->collectedAmount = 1;
    while (!timer_->timesup) Frames(1);
    EXPECT_TRUE(magnet_->dropping());
    EXPECT_EQ(gm_->collectedParts, 1) << "the first part is delivered before the build phase ends";
    EXPECT_TRUE(SA::IsGame()) << "so the level is not lost";
    EXPECT_EQ(gm_->handOvers(), 1);
}

}  // namespace
