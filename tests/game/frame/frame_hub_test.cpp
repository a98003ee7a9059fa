// The hub: play state and its events, level advance and saving, haptics, timers and utilities.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "game/frame/DevPanel.h"
#include "game/frame/SaveFile.h"
#include "game/ui/PanelManager.h"

namespace {

using frametest::FrameTest;
using game::SA;

// A scene with a panel manager and one holder per kind, records the start and end events.
class HubTest : public FrameTest {
protected:
    // The base set-up comes first because LoadNow needs the engine it creates. The settings and
    // the record are in place before the scene loads, so both exist by the time its components
    // wake up.
    void SetUp() override {
        FrameTest::SetUp();
        SA::Settings = std::make_unique<game::SettingsData>();
        SA::SaveData = std::make_unique<game::SaveData>();
        LoadNow(1, [](engine::Scene& s) {
            auto& root = s.CreateGameObject("Canvas");
            root.AddComponent<game::PanelManager>();
            // Kinds 0 to 7 each get one panel, named with the text of its kind. Shown looks panels
            // up by that same text, so the two must stay in step.
            for (int k = 0; k <= 7; ++k) {
                auto& p = s.CreateGameObject(game::ToString(static_cast<game::PanelType>(k)), &root.transform());
                p.AddComponent<game::PanelTypeHolder>().panelType = static_cast<game::PanelType>(k);
            }
        });
        Frames(1);  // the manager's first frame sets up the menu
        // Subscribing after the load and the first frame means the counters hold only what the
        // test itself causes.
        SA::onStart.Subscribe([this] { ++starts_; });
        SA::onEnd.Subscribe([this](bool win) { ends_.push_back(win); });
    }
    // Reads the panel's own switch, not whether its parents are on. The search has to find
    // switched-off panels too, and the kind must exist in the scene because the result is
    // dereferenced at once.
    bool Shown(game::PanelType t) {
        return eng_->activeScene().Find(game::ToString(t), true)->activeSelf();
    }
    int starts_ = 0;
    std::vector<bool> ends_;
};

TEST_F(HubTest, StartGameOpensTheGamePanelOnceAndOnlyWhenAsked) {
    SA::StartGame(false);
    EXPECT_TRUE(SA::IsGame());
    EXPECT_EQ(starts_, 1);
    EXPECT_TRUE(Shown(game::PanelType::menu)) << "StartGame(false) leaves the panels alone";
    // Play is already on, so even a call that asks for the panel returns without an event or a
    // panel change.
    SA::StartGame(true);
    EXPECT_EQ(starts_, 1) << "a second start while playing changes nothing";
    EXPECT_TRUE(Shown(game::PanelType::menu));

    // Clearing the play state turns the next StartGame into a real start, so the count goes from 1
    // to 2 and the panels switch this time.
    SA::SetIsGame(false);
    SA::StartGame(true);
    EXPECT_EQ(starts_, 2);
    EXPECT_FALSE(Shown(game::PanelType::menu));
    EXPECT_TRUE(Shown(game::PanelType::game));
    EXPECT_TRUE(Shown(game::PanelType::level));
    EXPECT_TRUE(Shown(game::PanelType::coins));
}

TEST_F(HubTest, WinAdvancesTheLevelAndSavesWithoutAPanelWhenNotAsked) {
    SA::StartGame(true);
    // The arguments are the result, the delay of the end panel in seconds, whether to end even
    // when not playing, and whether to show an end panel.
    SA::EndGame(true, 0.0f, false, false);
    EXPECT_FALSE(SA::IsGame());
    EXPECT_EQ(ends_, std::vector<bool>{true});
    // The level goes from 0 to 1 in memory, and the file is then read back to show that the save
    // came after the advance and not before it.
    EXPECT_EQ(SA::SaveData->level, 1);
    ASSERT_TRUE(saveExists());
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.level, 1);
    EXPECT_FALSE(Shown(game::PanelType::win));
}

TEST_F(HubTest, LossKeepsTheLevelAndDoesNotSave) {
    SA::StartGame(true);
    SA::EndGame(false, 0.0f, false, true);
    EXPECT_EQ(SA::SaveData->level, 0);
    // The data folder is new for this test, so a missing file proves that the loss wrote nothing.
    EXPECT_FALSE(saveExists());
    EXPECT_TRUE(Shown(game::PanelType::lose));
    EXPECT_FALSE(Shown(game::PanelType::game));
    EXPECT_FALSE(Shown(game::PanelType::level));
    EXPECT_TRUE(Shown(game::PanelType::coins)) << "the coin counter stays";
}

TEST_F(HubTest, EndGameWhileNotPlayingNeedsForceEnd) {
    // Without the force flag the call is dropped whole: no event, no level advance, although it
    // reports a win.
    SA::EndGame(true, 0.0f, false, true);
    EXPECT_TRUE(ends_.empty());
    EXPECT_EQ(SA::SaveData->level, 0);
    // Forced, the same call in the same idle state delivers the loss event and opens the lose
    // panel.
    SA::EndGame(false, 0.0f, true, true);
    EXPECT_EQ(ends_, std::vector<bool>{false});
    EXPECT_TRUE(Shown(game::PanelType::lose));
}

TEST_F(HubTest, DelayedEndPanelWaitsInRealTimeEvenWhenGameTimeIsFrozen) {
    // The delayed panel runs on the hub's component, which lives on the boot object.
    auto& boot = eng_->scenes().persistentScene().CreateGameObject("Boot");
    boot.AddComponent<SA>();
    // A scale of zero stops game time, while RunFor measures unscaled time and so still finishes.
    eng_->time().timeScale = 0.0f;
    SA::StartGame(true);
    SA::EndGame(true, 0.5f, false, true);
    // RunFor stops at the first frame at or after its target, so the two runs together pass at
    // least 0.52 seconds. The panel due at 0.5 must appear between the two checks.
    RunFor(0.45);
    EXPECT_FALSE(Shown(game::PanelType::win));
    RunFor(0.07);
    EXPECT_TRUE(Shown(game::PanelType::win));
}

TEST_F(HubTest, SaveIsANoOpWhenTheBuildKeepsNoProgress) {
    SA::Settings->loadSettings.loadSaveData = false;
    SA::Save();
    EXPECT_FALSE(saveExists());
}

TEST_F(HubTest, SavingAnEmptyRecordWritesADefaultAndKeepsItEmpty) {
    // With no record in memory, Save writes a fresh default, recognised by its 200 starting money,
    // and leaves the pointer null instead of adopting that default.
    SA::SaveData.reset();
    SA::Save();
    EXPECT_EQ(SA::SaveData, nullptr);
    const auto read = game::InspectSaveFile(savePath());
    ASSERT_EQ(read.status, game::SaveLoadStatus::Loaded);
    EXPECT_EQ(read.data.money, 200);
}

TEST_F(HubTest, ReloadDataClearsMoneyUpgradesAndAttemptsWithoutSaving) {
    // The members to be cleared all get non-zero values, so one that ReloadData missed would show
    // in the sum below. The reference is read again after the call, so the test also relies on the
    // record being edited in place.
    auto& d = *SA::SaveData;
    d.attemp = 3;
    d.money = 999;
    d.upg_TimeLvl = 2;
    d.timeRandom = 4;
    d.upg_PowerLvl = 5;
    d.upg_CapLvl = 6;
    d.level = 9;
    d.tutorial = 2;
    SA::ReloadData();
    // A sum of 0 means money drops to 0 here, not to the 200 of a new record.
    EXPECT_EQ(d.attemp + d.money + d.upg_TimeLvl + d.timeRandom + d.upg_PowerLvl + d.upg_CapLvl, 0);
    EXPECT_EQ(d.level, 9);
    EXPECT_EQ(d.tutorial, 2);
    EXPECT_FALSE(saveExists());
}

TEST_F(HubTest, HapticGateLetsOnePulseThroughUntilReopened) {
    SA::PlayHaptic(SA::HapticTypes::HeavyImpact);
    EXPECT_TRUE(platform_->vibrations.empty()) << "closed before a director runs";
    game::GameManager::canPlayHaptic = true;
    SA::PlayHaptic(SA::HapticTypes::HeavyImpact);
    SA::PlayHaptic(SA::HapticTypes::HeavyImpact);
    ASSERT_EQ(platform_->vibrations.size(), 1u) << "the second request of the frame is dropped";
    EXPECT_FALSE(game::GameManager::canPlayHaptic);
    // The gate is opened again so that the last check can tell a closed gate from one that None
    // left open.
    game::GameManager::canPlayHaptic = true;
    SA::PlayHaptic(SA::HapticTypes::None);
    EXPECT_EQ(platform_->vibrations.size(), 1u);
    EXPECT_FALSE(game::GameManager::canPlayHaptic) << "None still uses up the gate";
}

TEST_F(HubTest, HapticPatterns) {
    struct Case {
        SA::HapticTypes type;
        std::vector<long> ms;
        std::vector<int> amp;
    };
    // The two lists run in parallel, a duration in milliseconds and its strength, with strength 0
    // for a pause. Success reads as no wait, 20 ms at 40, a 20 ms pause, then 80 ms at 255.
    const std::vector<Case> cases = {
        {SA::HapticTypes::Selection, {20}, {40}},
        {SA::HapticTypes::LightImpact, {0, 20}, {0, 40}},
        {SA::HapticTypes::MediumImpact, {0, 40}, {0, 120}},
        {SA::HapticTypes::HeavyImpact, {0, 80}, {0, 255}},
        {SA::HapticTypes::Success, {0, 20, 20, 80}, {0, 40, 0, 255}},
        {SA::HapticTypes::Warning, {0, 80, 20, 40}, {0, 255, 0, 120}},
        {SA::HapticTypes::Failure, {0, 40, 20, 40, 20, 80, 20, 20}, {0, 120, 0, 120, 0, 255, 0, 40}},
    };
    for (const auto& c : cases) {
        // A pulse closes the gate, so it is reopened for each case. Otherwise the request would be
        // dropped and back() would still return the previous pattern.
        game::GameManager::canPlayHaptic = true;
        SA::PlayHaptic(c.type);
        ASSERT_FALSE(platform_->vibrations.empty());
        EXPECT_EQ(platform_->vibrations.back().durationsMs, c.ms) << static_cast<int>(c.type);
        EXPECT_EQ(platform_->vibrations.back().amplitudes, c.amp) << static_cast<int>(c.type);
    }
}

TEST_F(HubTest, HierarchyPathAndColours) {
    auto& root = eng_->activeScene().CreateGameObject("Root");
    auto& child = eng_->activeScene().CreateGameObject("Child", &root.transform());
    EXPECT_EQ(SA::GetHierachyPath(root.transform()), "Root");
    EXPECT_EQ(SA::GetHierachyPath(child.transform()), "Root/Child");
    // This variant takes the hue in degrees and the rest in percent, so the alpha of 50 becomes
    // 0.5.
    const glm::vec4 red = SA::HSVToRGB360(0, 100, 100, 50);
    EXPECT_FLOAT_EQ(red.x, 1.0f);
    EXPECT_FLOAT_EQ(red.y, 0.0f);
    EXPECT_FLOAT_EQ(red.z, 0.0f);
    EXPECT_FLOAT_EQ(red.w, 0.5f);
    // A hue of one third of the circle is 120 degrees, pure green. One third is not exact in a
    // float, hence the tolerance.
    const glm::vec4 green = SA::HSVToRGB(1.0f / 3.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(green.y, 1.0f, 1e-5f);
    EXPECT_NEAR(green.x, 0.0f, 1e-5f);
}

TEST_F(HubTest, EventLogNumbersLinesAcrossItsThreeLevels) {
    engine::Log::Capture cap;
    // This call leaves no line and uses no number: three lines are captured, and the next message
    // still gets number 0.
    SA::Hide::Log("silent");
    SA::Hide::EventLogWarning("first");
    SA::Hide::EventLog("second");
    SA::Hide::EventLogError("third");
    ASSERT_EQ(cap.lines().size(), 3u);
    EXPECT_EQ(cap.lines()[0].text, "SA(0): first");
    EXPECT_EQ(cap.lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(cap.lines()[1].text, "SA(1): second");
    EXPECT_EQ(cap.lines()[2].text, "SA(2): third");
    EXPECT_EQ(cap.lines()[2].level, engine::LogLevel::Error);
}

TEST(RandomGenerator, KeysHaveSixteenGlyphs) {
    // The fixed seed makes both keys the same on each run, so the inequality below cannot fail by
    // chance. The second key differs because it continues the same generator.
    engine::Random random(3);
    const std::string glyphs(game::RandomGenerator::glyphs);
    std::string a = game::RandomGenerator::GenerateRandomKey(random);
    std::string b = game::RandomGenerator::GenerateRandomKey(random);
    EXPECT_NE(a, b);
    for (const std::string& k : {a, b}) {
        ASSERT_EQ(k.size(), 16u);
        for (char c : k) EXPECT_NE(glyphs.find(c), std::string::npos) << k;
    }
}

TEST(DevPanelParse, WholeNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Surrounding spaces and a sign are accepted, but the whole text must be one number that fits
    // an int: 99999999999 is too large, and 7x is refused instead of being read as 7.
    for (const Case& c : {Case{"4", true, 4}, Case{" 12 ", true, 12}, Case{"-3", true, -3}, Case{"+2", true, 2},
                          Case{"", false, 0}, Case{"4.5", false, 0}, Case{"abc", false, 0},
                          Case{"99999999999", false, 0}, Case{"7x", false, 0}}) {
        // No case expects -100, so a parse that reports success without writing a value is caught.
        // After a refusal the value is not checked.
        int v = -100;
        EXPECT_EQ(game::DevPanel::ParseLevel(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
