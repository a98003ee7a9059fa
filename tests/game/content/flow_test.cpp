// The whole panel flow of the shipped scenes, played with taps through the real input path:
// menu, tap to start, win, next, lose, retry, developer and settings panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "content_fixture.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Text.h"
#include "game/buildphase/GameManager.h"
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
    // Runs frames until the panel shows, at most `seconds` of game time; true when it did.
    bool RunUntilShown(PanelType type, double seconds) {
        const double end = eng_->time().unscaledTime() + seconds;
        while (!Shown(type) && eng_->time().unscaledTime() < end) eng_->Tick();
        return Shown(type);
    }
};

// The shipped game with an arena that holds no enemy, so a completed robot wins as the arena begins.
class FlowWithEmptyArena : public FlowTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        const std::string root = dir_ + "/assets";
        std::filesystem::copy(std::string(MAGBOTS_ASSET_DIR), root, std::filesystem::copy_options::recursive);
        std::ifstream in(root + "/Resources/Arena.json");
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        const std::string arena =
            std::regex_replace(text.str(), std::regex(R"("enemies"\s*:\s*\[[^\]]*\])"), R"("enemies": [])");
        ASSERT_NE(arena, text.str()) << "the arena data lists its enemies";
        std::ofstream(root + "/Resources/Arena.json", std::ios::trunc) << arena;
        MakeEngine(root);
        ASSERT_TRUE(Boot());
    }
};

TEST_F(FlowWithEmptyArena, WinThenNextLevelThenLoseThenRetry) {
    EXPECT_TRUE(Shown(PanelType::level));
    EXPECT_TRUE(Shown(PanelType::coins));
    EXPECT_FALSE(Shown(PanelType::game));

    Tap("TapToStart");
    EXPECT_TRUE(SA::IsGame());
    EXPECT_FALSE(Shown(PanelType::menu));
    EXPECT_TRUE(Shown(PanelType::game));

    // The developer key completes the robot; it is revealed, walks to the arena, and the empty arena
    // is won as it begins.
    platform_->QueueKey({'v', true});
    eng_->Tick();
    ASSERT_NE(game::GameManager::instance, nullptr);
    EXPECT_TRUE(game::GameManager::instance->robotComplete);
    ASSERT_TRUE(RunUntilShown(PanelType::win, 20.0));
    EXPECT_FALSE(SA::IsGame());
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.level, 1) << "a win advances and saves the level";
    EXPECT_EQ(SA::SaveData->money, 200) << "the level's reward after the reset";
    // The card shows the reward being paid: counted up from +0 to +200 while the coin counter, reset
    // with the level's money, rises along to the same 200.
    engine::GameObject* amount = eng_->activeScene().Find("Amount", /*includeInactive=*/true);
    ASSERT_NE(amount, nullptr) << "the win card shows the reward";
    ASSERT_TRUE(amount->transform().IsChildOf(eng_->activeScene().Find("Panel win", true)->transform()));
    const auto shownReward = [&] { return amount->GetComponent<engine::Text>()->text(); };
    engine::GameObject* money = eng_->activeScene().Find("Money", /*includeInactive=*/true);
    ASSERT_NE(money, nullptr);
    const auto coins = [&] { return money->GetComponent<engine::Text>()->text(); };
    EXPECT_EQ(shownReward(), "+0");
    EXPECT_EQ(coins(), "0");
    std::vector<int> counted;
    for (int i = 0; i < 150; ++i) {
        eng_->Tick();
        const int now = std::stoi(shownReward().substr(1));
        if (counted.empty() || counted.back() != now) counted.push_back(now);
        EXPECT_EQ(coins(), std::to_string(now)) << "the coins rise with the reward";
    }
    EXPECT_EQ(shownReward(), "+200");
    EXPECT_GT(counted.size(), 3u) << "the reward counts up rather than jumping";
    EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
    Tap("Next");
    ASSERT_TRUE(WaitForMenu()) << "next reloads the game scene";

    // Nothing delivered when the countdown runs out: lost.
    Tap("Prompt");  // clear of the shop's buttons
    EXPECT_TRUE(SA::IsGame());
    ASSERT_TRUE(RunUntilShown(PanelType::lose, 60.0));
    EXPECT_EQ(game::GameManager::instance->collectedParts, 0);
    EXPECT_EQ(SA::SaveData->level, 1) << "a loss keeps the level";
    RunFor(0.6);
    engine::GameObject* reason = eng_->activeScene().Find("Reason");
    ASSERT_NE(reason, nullptr) << "the lose card says why";
    EXPECT_EQ(reason->GetComponent<engine::Text>()->text(), "No parts delivered: level lost");
    Tap("Retry");
    ASSERT_TRUE(WaitForMenu()) << "retry reloads the game scene";
    EXPECT_FALSE(SA::IsGame());
}

// The revealed robot waits on the build area's stand with its agent off, so nothing warns about a
// missing navigation mesh there; once it has walked into the arena its agent stands on the mesh.
TEST_F(FlowTest, TheRobotJoinsTheArenaMeshWithoutAnOffMeshWarning) {
    engine::Log::Capture log;
    Tap("TapToStart");
    platform_->QueueKey({'v', true});
    eng_->Tick();
    ASSERT_NE(game::GameManager::instance, nullptr);
    const double end = eng_->time().unscaledTime() + 20.0;
    while (!game::GameManager::instance->isArena && eng_->time().unscaledTime() < end) eng_->Tick();
    ASSERT_TRUE(game::GameManager::instance->isArena) << "the robot reached the arena";
    RunFor(0.2);
    engine::GameObject* robot = game::GameManager::instance->robot.get();
    ASSERT_NE(robot, nullptr);
    auto* agent = robot->GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->enabled());
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(log.Contains("not near the navigation mesh"));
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
