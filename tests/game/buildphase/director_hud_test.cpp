// The HUD and shop of the shipped game scene, booted headless and played with taps: what shows
// before and after the camera intro, the shop's texts, a purchase, tap to start, and the sizes of
// the touch targets.
#include <gtest/gtest.h>

#include "../content/content_fixture.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/TimerUIController.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/levels/Diagnostics.h"

namespace {

using game::GameManager;
using game::SA;
using game::UpgradeManager;

class Hud : public contenttest::ContentTest {
protected:
    engine::Text* TextOf(const std::string& object) {
        engine::GameObject* go = eng_->activeScene().Find(object, true);
        return go ? go->GetComponent<engine::Text>() : nullptr;
    }
    engine::Text* ChildText(const engine::Ref<UpgradeManager>& u, const char* child) {
        engine::Transform* t = u->transform().Find(child);
        return t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
    }
    glm::vec2 SizeOf(const engine::GameObject& go) {
        return go.GetComponent<engine::RectTransform>()->rect().size();
    }
};

TEST_F(Hud, FirstAttemptShowsNoShopThenTapStartsTheCountdown) {
    ASSERT_TRUE(Boot());
    Frames(2);  // the shop buttons' first frame, a frame after the intro shows them
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->upgrades.size(), 3u);
    for (const auto& u : gm->upgrades) EXPECT_FALSE(u->gameObject().activeSelf()) << "very first attempt";
    EXPECT_TRUE(gm->tapTostart->activeSelf());
    EXPECT_EQ(gm->attempText->text(), "ATTEMP: 1");
    ASSERT_NE(game::TimerUIController::Instance, nullptr);
    EXPECT_TRUE(game::TimerUIController::Instance->gameObject().activeSelf());
    // The countdown shows the director's base time before any Time upgrade.
    EXPECT_EQ(game::TimerUIController::Instance->timerText->text(), "0 : " + std::to_string(static_cast<int>(gm->initTime)));
    EXPECT_GE(SizeOf(gm->tapTostart->transform().GetChild(0)->gameObject()).y, 96.0f);

    Tap("TapToStart");
    EXPECT_TRUE(SA::IsGame());
    EXPECT_TRUE(gm->gameStart);
    EXPECT_GT(gm->TotalNeededParts, 0);
    EXPECT_LT(gm->TotalNeededParts, 10000) << "the level's stage formula set the target";
    const float before = game::LevelTimer::Instance->timer;
    RunFor(2.5);
    EXPECT_LT(game::LevelTimer::Instance->timer, before - 2.0f);
    // The countdown's bar and the delivered-parts bar stand side by side under the level caption.
    auto* timerRect = game::TimerUIController::Instance->bg->gameObject().GetComponent<engine::RectTransform>();
    auto* levelRect = eng_->activeScene().Find("LevelText")->GetComponent<engine::RectTransform>();
    glm::vec3 t[4], l[4];
    timerRect->GetOutputCorners(t);
    levelRect->GetOutputCorners(l);
    EXPECT_LT(t[1].y, l[0].y + 1.0f) << "the countdown stands under the level caption";
    auto* barRect = gm->capaccityImage->transform().parent()->parent()->gameObject().GetComponent<engine::RectTransform>();
    ASSERT_EQ(barRect->gameObject().name, "Delivered");
    glm::vec3 b[4];
    barRect->GetOutputCorners(b);
    EXPECT_LT(b[1].y, l[0].y + 1.0f) << "the delivered bar stands under the level caption";
    EXPECT_LE(t[2].x, b[0].x + 1.0f) << "beside the countdown, not over it";
}

TEST_F(Hud, RetryOpensTheShopWithPricesAndABuy) {
    ASSERT_TRUE(Boot());
    Tap("TapToStart");
    // Nothing delivered when the countdown runs out: the lose panel.
    for (int i = 0; i < 60 * 60 && !Shown(game::PanelType::lose); ++i) eng_->Tick();
    ASSERT_TRUE(Shown(game::PanelType::lose));
    RunFor(0.6);
    SA::SaveData->level = 2;  // past the tutorial levels: the shop sells at its prices
    Tap("Retry");
    ASSERT_TRUE(WaitForMenu());
    Frames(2);
    GameManager* gm = GameManager::instance;
    ASSERT_EQ(gm->upgrades.size(), 3u);
    int prices[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& u = gm->upgrades[i];
        ASSERT_TRUE(u->gameObject().activeSelf()) << i;
        // The shipped curve files decide the prices.
        engine::AnimationCurve cost, gain;
        game::content::Diagnostics d;
        ASSERT_TRUE(game::LoadShopCurves(eng_->resources(), u->upgradeType, cost, gain, d)) << d.ToString();
        prices[i] = static_cast<int>(cost.Evaluate(0.0f));
        EXPECT_EQ(ChildText(u, "Level")->text(), "LEVEL 1");
        EXPECT_EQ(ChildText(u, "Cost")->text(), std::to_string(prices[i]));
        const glm::vec2 size = SizeOf(u->gameObject());
        EXPECT_GE(std::min(size.x, size.y), 96.0f) << "a thumb-sized target";
    }
    const int money = SA::SaveData->money;
    Tap("UpgradeTime");
    EXPECT_EQ(SA::SaveData->upg_TimeLvl, 1);
    EXPECT_EQ(SA::SaveData->money, money - prices[0]);
    EXPECT_EQ(ChildText(gm->upgrades[0], "Level")->text(), "LEVEL 2");
    EXPECT_GT(game::LevelTimer::Instance->startTime, gm->initTime) << "the purchase lengthened the countdown";
    Tap("Prompt");  // the shop covers the middle of the tap-to-start control; its prompt is free
    EXPECT_TRUE(SA::IsGame());
    RunFor(0.5);
    for (const auto& u : gm->upgrades) EXPECT_FALSE(u->gameObject().activeInHierarchy()) << "the shop closed";
}

}  // namespace

namespace {

class HudFull : public contenttest::ContentTest {};

TEST_F(HudFull, FullMessageShowsStyledDuringPlayAndGoesWithTheDrop) {
    ASSERT_TRUE(Boot());
    Frames(2);
    Tap("TapToStart");
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    EXPECT_FALSE(gm->fullText->gameObject().activeInHierarchy()) << "hidden until the magnet is full";
    gm->SetCapacityText(5, 5);
    RunFor(0.5);
    EXPECT_TRUE(gm->fullText->gameObject().activeInHierarchy());
    EXPECT_EQ(gm->capacityText->text(), "5 / 5");
    EXPECT_GT(gm->fullText->mesh().size(), 0u) << "laid out and drawn";
    EXPECT_NEAR(gm->fullText->transform().localScale().x, 1.0f, 0.01f) << "popped in";
    gm->PlayFullText(false);
    EXPECT_FALSE(gm->fullText->gameObject().activeInHierarchy());
}

}  // namespace

namespace {

class HudReveal : public contenttest::ContentTest {};

TEST_F(HudReveal, BuildDisplaysLeaveWithTheRevealAndMoneyStays) {
    ASSERT_TRUE(Boot());
    Frames(2);
    Tap("TapToStart");
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    ASSERT_FALSE(gm->buildHud.empty());
    for (const auto& go : gm->buildHud) EXPECT_TRUE(go->activeInHierarchy());
    gm->SkipToRobot();
    RunFor(1.6);  // the reveal, 1.5 s after the completing delivery
    for (const auto& go : gm->buildHud) EXPECT_FALSE(go->activeInHierarchy()) << go->name;
    EXPECT_TRUE(gm->moneyText->gameObject().activeInHierarchy());
}

}  // namespace
