// The first level's tutorial: each hint at most once with its progress in the save, the carry hint
// with the goal arrow until the first delivery, the free shop tutorial only after a failed first
// attempt, the robot-complete and arena hints, and the hand cursor.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "frame_fixture.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/QuestPointer.h"
#include "game/buildphase/TimerUIController.h"
#include "game/buildphase/TutorialCursor.h"
#include "game/buildphase/TutorialManager.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/content/Systems.h"
#include "game/content/TutorialUi.h"
#include "game/frame/SaveFile.h"
#include "game/ui/ButtonClick.h"

namespace {

using frametest::FrameTest;
using game::SA;
using game::TutorialManager;
using game::UpgradeManager;

struct Progress {
    int level = 0, tutorial = 0, tutorial2 = 0, tutorial3 = 0, attemp = 0, money = 0;
};

class TutorialTest : public FrameTest {
protected:
    void Build(const Progress& p, bool withDirector = false) {
        SA::Settings = std::make_unique<game::SettingsData>();
        SA::SaveData = std::make_unique<game::SaveData>();
        SA::SaveData->level = p.level;
        SA::SaveData->tutorial = p.tutorial;
        SA::SaveData->tutorial2 = p.tutorial2;
        SA::SaveData->tutorial3 = p.tutorial3;
        SA::SaveData->attemp = p.attemp;
        SA::SaveData->money = p.money;
        shown1_ = hidden1_ = 0;
        ClearHintEvents();
        TutorialManager::Action_tutorial1.Subscribe([this] { ++shown1_; });
        TutorialManager::Action_tutorial1end.Subscribe([this] { ++hidden1_; });
        LoadNow(1, [this, withDirector](engine::Scene& s) {
            if (withDirector) director_ = &s.CreateGameObject("Director").AddComponent<game::GameManager>();
            auto hint = [&s](const char* name) {
                engine::GameObject& go = s.CreateGameObject(name);
                go.SetActive(false);
                return &go;
            };
            engine::GameObject& arrowGo = s.CreateGameObject("QuestPointer");
            arrow_ = &s.CreateGameObject("Arrow", &arrowGo.transform());
            arrow_->SetActive(false);
            arrowGo.AddComponent<game::QuestPointer>().arrow = arrow_;
            tap_ = &s.CreateGameObject("TapToStart");
            upgrades_.clear();
            for (auto type :
                 {game::UpgradeTypes::Time, game::UpgradeTypes::Capacity, game::UpgradeTypes::Power}) {
                engine::GameObject& go = s.CreateGameObject(game::ToString(type));
                auto& button = go.AddComponent<game::ButtonClick>();
                auto& u = go.AddComponent<UpgradeManager>();
                u.upgradeType = type;
                u.costCurve.AddKey(0.0f, 100.0f);
                u.costCurve.AddKey(6.0f, 600.0f);
                u.whatWeGetCurve.AddKey(0.0f, 0.0f);
                u.whatWeGetCurve.AddKey(6.0f, 6.0f);
                u.button = &button;
                upgrades_.push_back(&u);
            }
            engine::GameObject& cursorGo = s.CreateGameObject("Cursor");
            cursorGo.AddComponent<game::TutorialCursor>();
            engine::GameObject& go = s.CreateGameObject("TutorialManager");
            tm_ = &go.AddComponent<TutorialManager>();
            tm_->tutorial1 = hint("Tutorial1");
            tm_->tutorial2 = hint("Tutorial2");
            tm_->tutorial3 = hint("Tutorial3");
            tm_->tutorial4 = hint("Tutorial4");
            tm_->tutorialArena = hint("TutorialArena");
            tm_->bg = hint("Bg");
            tm_->tapToStart = tap_;
            tm_->cursor = &cursorGo;
            for (UpgradeManager* u : upgrades_) tm_->upgrades.emplace_back(u);
        });
        Frames(1);
    }
    void TearDown() override {
        ClearHintEvents();
        FrameTest::TearDown();
    }
    static void ClearHintEvents() {
        TutorialManager::Action_tutorial1.Clear();
        TutorialManager::Action_tutorial1end.Clear();
    }
    void Play() { SA::SetIsGame(true); }
    bool Shown(const engine::Ref<engine::GameObject>& go) const { return go && go->activeSelf(); }
    game::SaveData& Save() { return *SA::SaveData; }
    int SavedTutorial() { return game::InspectSaveFile(savePath()).data.tutorial; }
    bool Enabled(int i) const { return upgrades_[static_cast<std::size_t>(i)]->button->enabled(); }

    TutorialManager* tm_ = nullptr;
    game::GameManager* director_ = nullptr;
    engine::GameObject* arrow_ = nullptr;
    engine::GameObject* tap_ = nullptr;
    std::vector<UpgradeManager*> upgrades_;
    int shown1_ = 0, hidden1_ = 0;
};

TEST_F(TutorialTest, TheFirstPlayHintWaitsForPlayShowsFourSecondsAndIsSaved) {
    Build({});
    RunFor(2.0);
    EXPECT_FALSE(Shown(tm_->tutorial1)) << "not before play starts";
    EXPECT_EQ(shown1_, 0);
    Play();
    RunFor(0.55);
    EXPECT_TRUE(Shown(tm_->tutorial1));
    EXPECT_EQ(shown1_, 1) << "collectables are told to show their arrows";
    RunFor(3.0);
    EXPECT_TRUE(Shown(tm_->tutorial1));
    EXPECT_EQ(Save().tutorial, 0) << "quitting now shows the hint again next time";
    RunFor(1.1);
    EXPECT_FALSE(Shown(tm_->tutorial1));
    EXPECT_EQ(hidden1_, 1);
    EXPECT_EQ(Save().tutorial, 1);
    EXPECT_EQ(SavedTutorial(), 1) << "saved when reached";
    RunFor(10.0);
    EXPECT_EQ(shown1_, 1) << "once";
}

TEST_F(TutorialTest, QuittingDuringTheFirstHintShowsItAgainOnTheNextStart) {
    Build({});
    Play();
    RunFor(2.0);
    ASSERT_TRUE(Shown(tm_->tutorial1));
    // The player quits: the next start reads the save as it stands.
    Build({.tutorial = Save().tutorial});
    RunFor(0.6);
    EXPECT_TRUE(Shown(tm_->tutorial1));
    EXPECT_EQ(shown1_, 1);
}

TEST_F(TutorialTest, ASeenFirstHintIsNotShownAgain) {
    Build({.tutorial = 1});
    Play();
    RunFor(6.0);
    EXPECT_EQ(shown1_, 0);
    EXPECT_FALSE(Shown(tm_->tutorial1));
}

TEST_F(TutorialTest, TheCarryHintRunsFromTheFullMagnetUntilTheFirstDeliveryWithTheGoalArrow) {
    Build({}, /*withDirector=*/true);
    Play();
    RunFor(4.7);
    ASSERT_EQ(Save().tutorial, 1);
    EXPECT_FALSE(Shown(tm_->tutorial3));
    game::GameManager::MagnetFull.Raise(false);
    RunFor(1.0);
    EXPECT_FALSE(Shown(tm_->tutorial3)) << "only a full magnet starts it";
    game::GameManager::MagnetFull.Raise(true);
    game::GameManager::MagnetFull.Raise(true);
    EXPECT_TRUE(Shown(tm_->tutorial3));
    EXPECT_TRUE(arrow_->activeSelf()) << "the goal arrow steers";
    EXPECT_TRUE(game::QuestPointer::Instance->steering());
    RunFor(3.0);
    EXPECT_TRUE(Shown(tm_->tutorial3)) << "until the first delivery";
    director_->collectedParts = 1;
    RunFor(1.05);
    EXPECT_FALSE(Shown(tm_->tutorial3));
    EXPECT_FALSE(arrow_->activeSelf());
    EXPECT_EQ(Save().tutorial, 2);
    EXPECT_EQ(SavedTutorial(), 2);
    game::GameManager::MagnetFull.Raise(true);
    EXPECT_FALSE(Shown(tm_->tutorial3)) << "done for good";
}

TEST_F(TutorialTest, AMagnetFilledDuringTheFirstHintGetsTheCarryHintWhenTheHintEnds) {
    Build({}, /*withDirector=*/true);
    Play();
    RunFor(2.0);
    ASSERT_TRUE(Shown(tm_->tutorial1));
    game::GameManager::MagnetFull.Raise(true);
    EXPECT_FALSE(Shown(tm_->tutorial3)) << "not over the first hint";
    RunFor(2.7);
    ASSERT_EQ(Save().tutorial, 1);
    EXPECT_FALSE(Shown(tm_->tutorial1));
    EXPECT_TRUE(Shown(tm_->tutorial3)) << "the full magnet is told to carry home";
    EXPECT_TRUE(arrow_->activeSelf());
}

TEST_F(TutorialTest, AMagnetEmptiedDuringTheFirstHintGetsNoCarryHintYet) {
    Build({}, /*withDirector=*/true);
    Play();
    RunFor(2.0);
    game::GameManager::MagnetFull.Raise(true);
    game::GameManager::MagnetFull.Raise(false);
    RunFor(2.7);
    ASSERT_EQ(Save().tutorial, 1);
    EXPECT_FALSE(Shown(tm_->tutorial3));
    game::GameManager::MagnetFull.Raise(true);
    EXPECT_TRUE(Shown(tm_->tutorial3));
}

TEST_F(TutorialTest, ARetryAfterTheFirstHintShowsTheCarryHintFromTheStart) {
    Build({.tutorial = 1, .attemp = 1}, /*withDirector=*/true);
    RunFor(2.0);
    EXPECT_FALSE(Shown(tm_->tutorial3)) << "waits for play";
    Play();
    RunFor(1.05);
    EXPECT_TRUE(Shown(tm_->tutorial3));
    director_->collectedParts = 3;
    RunFor(1.05);
    EXPECT_FALSE(Shown(tm_->tutorial3));
    EXPECT_EQ(Save().tutorial, 2);
}

TEST_F(TutorialTest, NoShopTutorialOnTheFirstAttempt) {
    Build({.attemp = 0});
    RunFor(6.0);
    EXPECT_FALSE(Shown(tm_->bg));
    EXPECT_FALSE(tm_->shopTutorialRunning());
    for (UpgradeManager* u : upgrades_) EXPECT_FALSE(u->isTutorial);
}

TEST_F(TutorialTest, AfterAFailedFirstAttemptTheShopTutorialGivesEachUpgradeOnceForFree) {
    Build({.tutorial = 2, .attemp = 2, .money = 0});
    RunFor(3.9);
    EXPECT_FALSE(Shown(tm_->bg)) << "four seconds after the first frame";
    RunFor(0.2);
    ASSERT_TRUE(Shown(tm_->bg));
    EXPECT_FALSE(tap_->activeSelf()) << "no tap to start until the tutorial is over";
    ASSERT_TRUE(Shown(tm_->cursor));
    auto* hand = tm_->cursor->GetComponent<game::TutorialCursor>();
    ASSERT_NE(hand, nullptr);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(upgrades_[static_cast<std::size_t>(k)]->isTutorial);
            EXPECT_EQ(Enabled(k), k == i) << "only the button the hand points at can be pressed";
        }
        EXPECT_EQ(upgrades_[static_cast<std::size_t>(i)]->buyCost, 0) << "free";
        EXPECT_EQ(hand->target(),
                  upgrades_[static_cast<std::size_t>(i)]->GetComponent<engine::RectTransform>());
        EXPECT_EQ(hand->offset(), glm::vec2(60.0f, -40.0f));
        upgrades_[static_cast<std::size_t>(i)]->BuyControl();
    }
    EXPECT_FALSE(tm_->shopTutorialRunning());
    EXPECT_FALSE(Shown(tm_->bg));
    EXPECT_FALSE(Shown(tm_->cursor));
    EXPECT_TRUE(tap_->activeSelf());
    EXPECT_EQ(Save().tutorial2, 1);
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.tutorial2, 1);
    EXPECT_EQ(Save().money, 0) << "nothing was charged";
    EXPECT_EQ(Save().upg_TimeLvl, 1);
    EXPECT_EQ(Save().upg_CapLvl, 1);
    EXPECT_EQ(Save().upg_PowerLvl, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(upgrades_[static_cast<std::size_t>(k)]->isTutorial);
        EXPECT_FALSE(Enabled(k)) << "back to real prices, which 0 money does not cover";
    }
}

TEST_F(TutorialTest, AFinishedShopTutorialIsNotShownAgain) {
    Build({.tutorial = 2, .tutorial2 = 1, .attemp = 3});
    RunFor(5.0);
    EXPECT_FALSE(Shown(tm_->bg));
    EXPECT_TRUE(tap_->activeSelf());
}

TEST_F(TutorialTest, PurchasesOutsideTheShopTutorialCountButFreeNoButton) {
    Build({.tutorial = 2, .tutorial2 = 1, .attemp = 3, .money = 150});
    upgrades_[1]->ButtonDeactive();
    upgrades_[0]->BuyControl();  // 100 of 150
    EXPECT_EQ(tm_->buyCount(), 1);
    EXPECT_FALSE(Enabled(1)) << "the next button is not freed: 50 left does not cover 100";
    Save().money = 1000;
    upgrades_[1]->BuyControl();
    upgrades_[2]->BuyControl();
    EXPECT_EQ(tm_->buyCount(), 3);
    EXPECT_EQ(Save().tutorial2, 1);
    EXPECT_TRUE(tap_->activeSelf());
}

TEST_F(TutorialTest, TheRobotCompleteHintIsShownOnceAndTheArenaHintOnce) {
    Build({.tutorial = 2});
    tm_->StartTutorial4();
    EXPECT_TRUE(Shown(tm_->tutorial4));
    EXPECT_EQ(Save().tutorial, 3);
    EXPECT_EQ(SavedTutorial(), 3);
    tm_->StopTutorial4();
    EXPECT_FALSE(Shown(tm_->tutorial4));
    EXPECT_TRUE(Shown(tm_->tutorialArena));
    EXPECT_EQ(Save().tutorial3, 1);
    RunFor(2.9);
    EXPECT_TRUE(Shown(tm_->tutorialArena));
    RunFor(0.2);
    EXPECT_FALSE(Shown(tm_->tutorialArena));
    // Next attempt at the same level.
    Build({.tutorial = 3, .tutorial3 = 1});
    tm_->StartTutorial4();
    EXPECT_FALSE(Shown(tm_->tutorial4));
    tm_->StopTutorial4();
    RunFor(0.5);
    EXPECT_FALSE(Shown(tm_->tutorialArena));
}

TEST_F(TutorialTest, AboveTheFirstLevelTheTutorialSwitchesItselfOff) {
    const std::size_t fullBefore = game::GameManager::MagnetFull.subscriberCount();
    const std::size_t buyBefore = UpgradeManager::BuyHappened.subscriberCount();
    Build({.level = 1, .attemp = 4});
    EXPECT_FALSE(tm_->gameObject().activeSelf());
    EXPECT_EQ(game::GameManager::MagnetFull.subscriberCount(), fullBefore);
    EXPECT_EQ(UpgradeManager::BuyHappened.subscriberCount(), buyBefore);
    Play();
    RunFor(6.0);
    EXPECT_EQ(shown1_, 0);
    EXPECT_FALSE(Shown(tm_->bg));
    tm_->StartTutorial4();
    tm_->StopTutorial4();
    EXPECT_FALSE(Shown(tm_->tutorial4));
    EXPECT_FALSE(Shown(tm_->tutorialArena));
    EXPECT_EQ(Save().tutorial, 0);
    EXPECT_EQ(Save().tutorial3, 0);
}

TEST_F(TutorialTest, ASwitchedOffTutorialStaysOff) {
    Build({.tutorial = -1, .attemp = 2});
    EXPECT_FALSE(tm_->gameObject().activeSelf());
    Play();
    RunFor(6.0);
    EXPECT_EQ(shown1_, 0);
    EXPECT_FALSE(Shown(tm_->bg));
    tm_->StartTutorial4();
    EXPECT_EQ(Save().tutorial, -1) << "the switch is not overwritten by the robot-complete step";
    EXPECT_FALSE(Shown(tm_->tutorial4));
}

// --- Hand cursor ----------------------------------------------------------------------------------

class CursorTest : public FrameTest {};

TEST_F(CursorTest, TheHandHidesAtCreationAndASecondOneRemovesItself) {
    game::TutorialCursor* first = nullptr;
    LoadNow(1, [&](engine::Scene& s) {
        first = &s.CreateGameObject("Hand").AddComponent<game::TutorialCursor>();
    });
    Frames(1);
    EXPECT_EQ(game::TutorialCursor::Instance, first);
    EXPECT_FALSE(first->gameObject().activeSelf());
    engine::GameObject& second = eng_->activeScene().CreateGameObject("Hand2");
    second.AddComponent<game::TutorialCursor>();
    Frames(1);
    EXPECT_EQ(game::TutorialCursor::Instance, first);
    EXPECT_FALSE(second.activeSelf());
    EXPECT_EQ(second.GetComponent<game::TutorialCursor>(), nullptr);
}

TEST_F(CursorTest, TheHandFollowsTheButtonItPointsAt) {
    auto& ui = eng_->AddSystem<engine::UiSystem>(*eng_);
    engine::RectTransform* button = nullptr;
    game::TutorialCursor* hand = nullptr;
    LoadNow(1, [&](engine::Scene& s) {
        engine::GameObject& canvas = s.CreateGameObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::RectTransform>();
        engine::GameObject& b = s.CreateGameObject("Button", &canvas.transform());
        button = &b.AddComponent<engine::RectTransform>();
        button->SetPointLayout({0.5f, 0.5f}, {200.0f, 100.0f}, {100.0f, -200.0f});
        engine::GameObject& h = s.CreateGameObject("Hand", &canvas.transform());
        h.AddComponent<engine::RectTransform>().SetPointLayout({0.5f, 0.5f}, {100.0f, 100.0f});
        hand = &h.AddComponent<game::TutorialCursor>();
    });
    Frames(1);
    hand->gameObject().SetActive(true);
    hand->PointAt(button, {60.0f, -40.0f});
    ui.Layout();
    Frames(2);
    auto* own = hand->GetComponent<engine::RectTransform>();
    EXPECT_NEAR(own->anchoredPosition().x, 160.0f, 1e-3f);
    EXPECT_NEAR(own->anchoredPosition().y, -240.0f, 1e-3f);
    button->SetAnchoredPosition({-50.0f, 0.0f});
    ui.Layout();
    Frames(1);
    EXPECT_NEAR(own->anchoredPosition().x, 10.0f, 1e-3f) << "tracks a moving button";
    EXPECT_LE(hand->transform().localPosition().y, 0.0f) << "the tap bob dips, never rises";
}

// --- The game scene's tutorial overlay -------------------------------------------------------------

TEST_F(TutorialTest, TheOverlayWiresEveryHintAndTheHandToOneManager) {
    SA::Settings = std::make_unique<game::SettingsData>();
    SA::SaveData = std::make_unique<game::SaveData>();
    TutorialManager* built = nullptr;
    game::GameManager* gm = nullptr;
    LoadNow(1, [&](engine::Scene& s) {
        gm = &s.CreateGameObject("Director").AddComponent<game::GameManager>();
        game::content::UiBuilder ui(s);
        engine::GameObject& canvas = ui.Canvas("UI", 0);
        built = &game::content::BuildTutorialUi(ui, canvas);
    });
    Frames(1);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(TutorialManager::Instance, built);
    for (const auto* ref : {&built->tutorial1, &built->tutorial2, &built->tutorial3, &built->tutorial4,
                            &built->tutorialArena, &built->bg, &built->cursor}) {
        ASSERT_TRUE(*ref);
        EXPECT_FALSE((*ref)->activeSelf()) << (*ref)->name;
    }
    EXPECT_NE(built->cursor->GetComponent<game::TutorialCursor>(), nullptr);
    ASSERT_TRUE(gm->tutorialUI);
    EXPECT_TRUE(built->tutorial1->transform().IsChildOf(gm->tutorialUI->transform()));
}

TEST_F(TutorialTest, ATopHintStepsAsideWhileTheCountdownSlidesThroughIt) {
    SA::Settings = std::make_unique<game::SettingsData>();
    SA::SaveData = std::make_unique<game::SaveData>();
    game::content::InstallSystems(*eng_);
    TutorialManager* built = nullptr;
    engine::RectTransform* bar = nullptr;
    game::GameManager* gm = nullptr;
    LoadNow(1, [&](engine::Scene& s) {
        gm = &s.CreateGameObject("Director").AddComponent<game::GameManager>();
        game::content::UiBuilder ui(s);
        engine::GameObject& canvas = ui.Canvas("UI", 0);
        engine::GameObject& timer = ui.Rect(canvas, "Countdown", {0.5f, 0.0f}, {560.0f, 90.0f}, {0.0f, 78.0f});
        timer.AddComponent<game::TimerUIController>();
        bar = timer.GetComponent<engine::RectTransform>();
        built = &game::content::BuildTutorialUi(ui, canvas);
    });
    Frames(1);
    ASSERT_NE(game::TimerUIController::Instance, nullptr);
    game::TimerUIController::Instance->gameObject().SetActive(true);
    ASSERT_TRUE(gm->tutorialUI);
    gm->tutorialUI->SetActive(true);
    engine::GameObject& card = *built->tutorial1;
    auto* clear = card.GetComponent<game::content::ClearOfCountdown>();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(built->tutorial4->GetComponent<game::content::ClearOfCountdown>(), nullptr)
        << "the low robot hints never meet the bar";
    card.SetActive(true);
    Frames(2);
    EXPECT_TRUE(clear->visible()) << "the bar waits at the bottom edge";
    EXPECT_TRUE(card.transform().GetChild(0)->gameObject().activeSelf());

    // The bar on its way up, level with the card.
    const auto* cardRect = card.GetComponent<engine::RectTransform>();
    bar->SetAnchorMin({0.5f, 1.0f});
    bar->SetAnchorMax({0.5f, 1.0f});
    const float cardTop = cardRect->anchoredPosition().y;  // the card hangs from the top; the bar's pivot is its bottom
    bar->SetAnchoredPosition({0.0f, cardTop - 40.0f});
    Frames(2);
    ASSERT_TRUE(game::content::OutputRectsOverlap(*cardRect, *bar));
    EXPECT_FALSE(clear->visible());
    EXPECT_FALSE(card.transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_FALSE(card.GetComponent<engine::Image>()->enabled());

    bar->SetAnchoredPosition({0.0f, cardTop + 10.0f});  // arrived in its row above the card
    Frames(2);
    EXPECT_FALSE(game::content::OutputRectsOverlap(*cardRect, *bar));
    EXPECT_TRUE(clear->visible());
    EXPECT_TRUE(card.transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(card.GetComponent<engine::Image>()->enabled());
}

}  // namespace
