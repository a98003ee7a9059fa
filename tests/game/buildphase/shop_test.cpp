// The upgrade shop: prices, gains, the maximum level, purchases, the tutorial's free button, the
// bonus second of the Time upgrade, and the curve files with their check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "director_fixture.h"
#include "engine/core/Log.h"
#include "game/levels/Diagnostics.h"
#include "game/frame/SaveFile.h"
#include "game/ui/ButtonClick.h"

namespace {

using directortest::DirectorScene;
using game::GameManager;
using game::SA;
using game::UpgradeManager;
using game::UpgradeTypes;

engine::AnimationCurve Steps(std::initializer_list<float> values) {
    engine::AnimationCurve c;
    float t = 0.0f;
    for (float v : values) c.AddKey({t++, v, 0.0f, 0.0f});
    return c;
}

class Shop : public DirectorScene {
protected:
    // One button of `type` in a director's scene, built inactive like the HUD's and shown when the
    // intro would show it.
    UpgradeManager& Button(UpgradeTypes type, engine::AnimationCurve cost, engine::AnimationCurve gain) {
        Build([&](engine::Scene& s, GameManager& gm) {
            engine::GameObject& go = s.CreateGameObject("Upgrade");
            auto& click = go.AddComponent<game::ButtonClick>();
            auto& u = go.AddComponent<UpgradeManager>();
            u.upgradeType = type;
            u.costCurve = std::move(cost);
            u.whatWeGetCurve = std::move(gain);
            u.button = &click;
            cost_ = &s.CreateGameObject("Cost", &go.transform()).AddComponent<engine::Text>();
            level_ = &s.CreateGameObject("Level", &go.transform()).AddComponent<engine::Text>();
            grey_ = &s.CreateGameObject("Grey", &go.transform());
            grey_->SetActive(false);
            u.costText = cost_;
            u.levelText = level_;
            u.deActiveButton = grey_;
            gm.upgrades.emplace_back(u);
            button_ = &u;
        });
        Frames(1);
        return *button_;
    }
    bool Enabled() const { return button_->button->enabled(); }

    UpgradeManager* button_ = nullptr;
    engine::Text *cost_ = nullptr, *level_ = nullptr;
    engine::GameObject* grey_ = nullptr;
};

TEST(ShopRules, MaximumLevelIsTheLastKeyTimeMinusOne) {
    EXPECT_EQ(UpgradeManager::MaxLevelOf(Steps({10, 20, 30})), 1);
    engine::AnimationCurve tenth;
    tenth.AddKey(0.0f, 5.0f);
    tenth.AddKey(10.0f, 50.0f);
    EXPECT_EQ(UpgradeManager::MaxLevelOf(tenth), 9);
    EXPECT_EQ(UpgradeManager::MaxLevelOf(engine::AnimationCurve{}), 0) << "no keys: nothing to sell";
}

TEST(ShopRules, TimeBonusNumberGrowsWithTheLevel) {
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}, {40, 3}};
    for (auto [level, bonus] : cases) EXPECT_EQ(UpgradeManager::TimeBonusNumber(level), bonus) << level;
}

TEST_F(Shop, ButtonsStayHiddenOnTheVeryFirstAttemptOfTheGame) {
    UpgradeManager& u = Button(UpgradeTypes::Power, Steps({10, 20, 30}), Steps({0, 5, 10}));
    EXPECT_FALSE(u.gameObject().activeSelf()) << "level 0, attempt 1";
}

TEST_F(Shop, ButtonsShowFromTheSecondAttempt) {
    SA::SaveData->attemp = 1;
    UpgradeManager& u = Button(UpgradeTypes::Power, Steps({10, 20, 30}), Steps({0, 5, 10}));
    EXPECT_TRUE(u.gameObject().activeSelf());
    EXPECT_EQ(level_->text(), "LEVEL 1");
    EXPECT_EQ(cost_->text(), "10");
    EXPECT_EQ(gm_->playerPower, 20) << "initPower + gain at level 0";
}

TEST_F(Shop, ExactMoneyBuysAndThenGreysOut) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 40;
    UpgradeManager& u = Button(UpgradeTypes::Power, Steps({40, 60, 80, 100}), Steps({0, 5, 10, 15}));
    int bought = 0, happened = 0;
    auto t1 = UpgradeManager::BuyPower.Subscribe([&] { ++bought; });
    auto t2 = UpgradeManager::BuyHappened.Subscribe([&] { ++happened; });
    EXPECT_TRUE(Enabled());
    u.BuyControl();
    EXPECT_EQ(SA::SaveData->money, 0);
    EXPECT_EQ(SA::SaveData->upg_PowerLvl, 1);
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.upg_PowerLvl, 1);
    EXPECT_EQ(gm_->playerPower, 25);
    EXPECT_EQ(level_->text(), "LEVEL 2");
    EXPECT_EQ(cost_->text(), "60");
    EXPECT_FALSE(Enabled()) << "60 is not covered";
    EXPECT_TRUE(grey_->activeSelf());
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(happened, 1);
    u.BuyControl();  // not affordable: nothing happens
    EXPECT_EQ(SA::SaveData->upg_PowerLvl, 1);
    EXPECT_EQ(happened, 1);
    UpgradeManager::BuyPower.Unsubscribe(t1);
    UpgradeManager::BuyHappened.Unsubscribe(t2);
}

TEST_F(Shop, MaximumLevelReadsMaxAndLogsOnClick) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 1000;
    SA::SaveData->upg_CapLvl = 2;  // last key at time 3: maximum level 2
    UpgradeManager& u = Button(UpgradeTypes::Capacity, Steps({10, 20, 30, 40}), Steps({0, 2, 4, 6}));
    EXPECT_TRUE(u.isMaxLevel);
    EXPECT_EQ(cost_->text(), "Max");
    EXPECT_FALSE(Enabled());
    EXPECT_TRUE(grey_->activeSelf());
    EXPECT_EQ(magnet_->maxCollectable, 5 + 4);
    engine::Log::Capture log;
    u.BuyControl();
    EXPECT_TRUE(log.Contains("Max Level"));
    EXPECT_EQ(SA::SaveData->money, 1000);
    EXPECT_EQ(SA::SaveData->upg_CapLvl, 2);
}

TEST_F(Shop, APriceCurveWithoutKeysSellsNothingAndDoesNotCrash) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 1000;
    engine::Log::Capture log;
    UpgradeManager& u = Button(UpgradeTypes::Time, engine::AnimationCurve{}, engine::AnimationCurve{});
    EXPECT_TRUE(u.isMaxLevel);
    EXPECT_EQ(cost_->text(), "Max");
    EXPECT_TRUE(log.Contains("price curve has no keys", engine::LogLevel::Warning));
    u.BuyControl();
    EXPECT_EQ(SA::SaveData->upg_TimeLvl, 0);
    EXPECT_EQ(SA::SaveData->money, 1000);
    EXPECT_FLOAT_EQ(timer_->startTime, 10.0f) << "the countdown keeps its base length";
}

TEST_F(Shop, ShownPriceRoundsHalvesToEvenWhileTheChargeTruncates) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 100;
    UpgradeManager& u = Button(UpgradeTypes::Power, Steps({12.7f, 12.5f, 13.5f, 1.0f}), Steps({0, 1, 2, 3}));
    EXPECT_EQ(cost_->text(), "13");
    EXPECT_EQ(u.buyCost, 12);
    u.BuyControl();
    EXPECT_EQ(SA::SaveData->money, 88);
    EXPECT_EQ(cost_->text(), "12") << "12.5 goes to the even neighbour";
    u.BuyControl();
    EXPECT_EQ(cost_->text(), "Max");
}

TEST_F(Shop, TutorialPurchaseIsFreeAndLeavesTheButtonDisabled) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 0;
    UpgradeManager& u = Button(UpgradeTypes::Power, Steps({50, 80, 120, 160}), Steps({0, 5, 10, 15}));
    EXPECT_FALSE(Enabled());
    u.StartTutorial();
    EXPECT_EQ(cost_->text(), "FREE");
    EXPECT_EQ(u.buyCost, 0);
    EXPECT_TRUE(Enabled());
    u.BuyControl();
    EXPECT_EQ(SA::SaveData->upg_PowerLvl, 1);
    EXPECT_EQ(SA::SaveData->money, 0);
    EXPECT_EQ(SA::SaveData->tutorial2, 1);
    EXPECT_FALSE(Enabled());
    u.EndTutorial();
    EXPECT_EQ(cost_->text(), "80");
}

TEST_F(Shop, EarningMoneyRefreshesButtonsUpToTheFirstTutorialOne) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 0;
    UpgradeManager& u = Button(UpgradeTypes::Power, Steps({50, 80, 120}), Steps({0, 5, 10}));
    EXPECT_FALSE(Enabled());
    gm_->EarnMoney(50);
    EXPECT_TRUE(Enabled()) << "refreshed by the money change";
    u.isTutorial = true;
    gm_->EarnMoney(-50);
    EXPECT_TRUE(Enabled()) << "a tutorial button ends the walk unrefreshed";
}

TEST_F(Shop, TimePurchaseLengthensTheCountdownAndShowsTheBonus) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 1000;
    UpgradeManager& u = Button(UpgradeTypes::Time, Steps({10, 10, 10, 10}), Steps({0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(timer_->startTime, 10.0f);
    EXPECT_EQ(timerText_->text(), "0 : 10");
    u.BuyControl();
    const int extra = SA::SaveData->timeRandom;
    ASSERT_TRUE(extra == 0 || extra == 1);
    EXPECT_FLOAT_EQ(timer_->startTime, 11.0f + static_cast<float>(extra));
    EXPECT_FLOAT_EQ(timerUi_->showTime, 11.0f + static_cast<float>(extra));
    Frames(1);
    EXPECT_EQ(FloatingTextsShowing(extra ? "+2s" : "+1s"), 1);
    EXPECT_FALSE(u.buy);
    gm_->EarnMoney(0);  // a later refresh shows no second notice
    EXPECT_EQ(FloatingTextsShowing("+1s") + FloatingTextsShowing("+2s"), 1);
}

TEST_F(Shop, TimeBonusNumbersAtLevelsSevenAndThirteen) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 100000;
    SA::SaveData->upg_TimeLvl = 6;
    std::initializer_list<float> flat = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    UpgradeManager& u = Button(UpgradeTypes::Time, Steps(flat), Steps(flat));
    int before = SA::SaveData->timeRandom;
    u.BuyControl();  // to level 7
    Frames(1);
    EXPECT_EQ(FloatingTextsShowing(SA::SaveData->timeRandom > before ? "+3s" : "+2s"), 1);
    SA::SaveData->upg_TimeLvl = 12;
    before = SA::SaveData->timeRandom;
    u.BuyControl();  // to level 13
    Frames(1);
    EXPECT_EQ(FloatingTextsShowing(SA::SaveData->timeRandom > before ? "+4s" : "+3s"), 1);
}

TEST_F(Shop, TimeNoticeShowsTheRealStepWhenTheCurveGivesMoreThanTheLevelRule) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 1000;
    UpgradeManager& u = Button(UpgradeTypes::Time, Steps({10, 10, 10}), Steps({0, 10, 20}));
    const int before = SA::SaveData->timeRandom;
    u.BuyControl();
    Frames(1);
    const bool extra = SA::SaveData->timeRandom > before;
    EXPECT_EQ(FloatingTextsShowing(extra ? "+11s" : "+10s"), 1);
    EXPECT_FLOAT_EQ(timer_->startTime, 20.0f + static_cast<float>(SA::SaveData->timeRandom));
}

TEST_F(Shop, BonusSecondComesAboutOnceInTenAndStays) {
    SA::SaveData->attemp = 1;
    UpgradeManager& u = Button(UpgradeTypes::Time, Steps({0, 0, 0}), Steps({0, 0, 0}));
    for (int i = 0; i < 2000; ++i) {
        u.buy = true;
        u.Refresh();
    }
    EXPECT_GT(SA::SaveData->timeRandom, 130);
    EXPECT_LT(SA::SaveData->timeRandom, 280);
    EXPECT_FLOAT_EQ(timer_->startTime, 10.0f + static_cast<float>(SA::SaveData->timeRandom));
}

// --- Curve files ----------------------------------------------------------------------------------

TEST(ShopCurves, ReadingReportsEachFaultWithItsPointer) {
    struct Case {
        const char* json;
        const char* pointer;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"cost": [[0, 1]]})", "/gain", "missing curve"},
        {R"({"cost": 5, "gain": [[0, 1]]})", "/cost", "expected an array"},
        {R"({"cost": [], "gain": [[0, 1]]})", "/cost", "no keys"},
        {R"({"cost": [[0, 1], "x"], "gain": [[0, 1]]})", "/cost/1", "expected a key"},
        {R"({"cost": [[0, 1], [0, 2]], "gain": [[0, 1]]})", "/cost/1", "must increase"},
    };
    for (const Case& c : cases) {
        const nlohmann::json j = nlohmann::json::parse(c.json);
        game::content::Diagnostics d;
        engine::AnimationCurve cost, gain;
        game::ReadCurve(j, "/cost", "Shop/Time.json", cost, d);
        game::ReadCurve(j, "/gain", "Shop/Time.json", gain, d);
        EXPECT_TRUE(d.Contains(c.pointer, c.fragment)) << c.json << "\n" << d.ToString();
    }
}

TEST(ShopCurves, KeysAsPairsOrObjects) {
    const nlohmann::json j = nlohmann::json::parse(
        R"({"cost": [[0, 10], {"time": 1, "value": 20}, {"time": 2, "value": 30, "inTangent": 0, "outTangent": 0}]})");
    game::content::Diagnostics d;
    engine::AnimationCurve cost;
    ASSERT_TRUE(game::ReadCurve(j, "/cost", "Shop/Time.json", cost, d)) << d.ToString();
    ASSERT_EQ(cost.length(), 3u);
    EXPECT_FLOAT_EQ(cost.Evaluate(0.0f), 10.0f);
    EXPECT_FLOAT_EQ(cost.Evaluate(1.0f), 20.0f);
    EXPECT_FLOAT_EQ(cost.Evaluate(2.0f), 30.0f);
}

TEST(ShopCurves, ShippedCurvesPassTheCheckAndEveryLevelHelps) {
    engine::Resources resources(std::string(MAGBOTS_ASSET_DIR) + "/Resources");
    game::content::Diagnostics d;
    EXPECT_TRUE(game::ValidateShopCurves(resources, d)) << d.ToString();
    EXPECT_TRUE(d.empty()) << d.ToString();
    for (UpgradeTypes type : {UpgradeTypes::Time, UpgradeTypes::Capacity, UpgradeTypes::Power}) {
        engine::AnimationCurve cost, gain;
        ASSERT_TRUE(game::LoadShopCurves(resources, type, cost, gain, d)) << ToString(type);
        const int maxLevel = UpgradeManager::MaxLevelOf(cost);
        EXPECT_GE(maxLevel, 5) << ToString(type);
        for (int level = 1; level <= maxLevel; ++level) {
            const float t = static_cast<float>(level);
            EXPECT_GT(gain.Evaluate(t), gain.Evaluate(t - 1.0f)) << ToString(type) << " level " << level;
            EXPECT_GT(cost.Evaluate(t), cost.Evaluate(t - 1.0f)) << ToString(type) << " level " << level;
        }
    }
}

TEST(ShopCurves, CheckRefusesMissingFilesAndCurvesTooShortToSell) {
    const auto dir = std::filesystem::temp_directory_path() / "magbots-shop-check";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Shop");
    std::ofstream(dir / "Shop" / "Time.json") << R"({"cost": [[0, 10], [1, 20]], "gain": [[0, 0], [1, 1]]})";
    std::ofstream(dir / "Shop" / "Capacity.json") << R"({"cost": [], "gain": [[0, 0]]})";
    engine::Resources resources(dir.string());
    game::content::Diagnostics d;
    EXPECT_FALSE(game::ValidateShopCurves(resources, d));
    EXPECT_TRUE(d.Contains("/cost", "at least 2")) << d.ToString();
    EXPECT_TRUE(d.Contains("/cost", "no keys")) << d.ToString();
    bool missingPower = false;
    for (const auto& item : d.items) missingPower |= item.file == "Shop/Power.json";
    EXPECT_TRUE(missingPower) << d.ToString();
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(ShopCurves, CheckRefusesPricesThatOvershootBetweenKeys) {
    const auto dir = std::filesystem::temp_directory_path() / "magbots-shop-overshoot";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Shop");
    std::ofstream(dir / "Shop" / "Time.json")
        << R"({"cost": [[0, 0], [0.999, 0], [1.001, 1000000], [3, 1000000]], "gain": [[0, 0], [3, 1]]})";
    std::ofstream(dir / "Shop" / "Capacity.json") << R"({"cost": [[0, 10], [1, 20], [2, 30]], "gain": [[0, 0], [2, 2]]})";
    std::ofstream(dir / "Shop" / "Power.json") << R"({"cost": [[0, 10], [1, 20], [2, 30]], "gain": [[0, 0], [2, 2]]})";
    engine::Resources resources(dir.string());
    game::content::Diagnostics d;
    EXPECT_FALSE(game::ValidateShopCurves(resources, d));
    EXPECT_TRUE(d.Contains("/cost", "keys too close together?): expected a price in 0..1000000"))
        << d.ToString();
    EXPECT_EQ(d.ErrorCount(), 1u) << d.ToString();
    std::filesystem::remove_all(dir);
}

class ShopDamaged : public directortest::DirectorScene {};

TEST_F(ShopDamaged, HugePricesNeitherOverflowNorSell) {
    SA::SaveData->attemp = 1;
    SA::SaveData->money = 1000;
    Build([](engine::Scene& s, GameManager& gm) {
        engine::GameObject& go = s.CreateGameObject("Upgrade");
        auto& u = go.AddComponent<UpgradeManager>();
        u.upgradeType = UpgradeTypes::Power;
        u.costCurve.AddKey({0.0f, 3.0e38f, 0.0f, 0.0f});
        u.costCurve.AddKey({5.0f, 3.0e38f, 0.0f, 0.0f});
        u.whatWeGetCurve.AddKey({0.0f, -3.0e38f, 0.0f, 0.0f});
        gm.upgrades.emplace_back(u);
    });
    Frames(1);
    UpgradeManager& u = *gm_->upgrades[0];
    EXPECT_GT(u.buyCost, 2000000000);
    u.BuyControl();
    EXPECT_EQ(SA::SaveData->money, 1000);
    EXPECT_EQ(SA::SaveData->upg_PowerLvl, 0);
}

}  // namespace
