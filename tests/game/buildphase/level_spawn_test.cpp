// Level choice: the play order with tutorial levels, the cycle after the first pass, damaged saves,
// and missing or broken templates falling back to a playable one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "frame_fixture.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/content/Content.h"

namespace {

using game::LevelSpawnManager;
using game::SA;

// A small playable level: markers, a drop area and a few stage-1 parts.
constexpr const char* kLevel = R"({
  "ground": {"shape": "rect", "size": [30, 30]},
  "xClamp": [-10, 10], "zClamp": [-10, 10],
  "nodes": [
    {"template": "RobotPositioner", "at": [0, 0, 6]},
    {"template": "DropArea", "at": [0, 0, 3]},
    {"template": "PlayerSpawner", "at": [0, 0, -3]},
    {"cluster": {"stage": 1, "count": 4, "at": [-5, 0, 0], "radius": 1}}
  ]
})";

class LevelSpawn : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        assets_ = dir_ + "/assets";
        std::filesystem::create_directories(assets_ + "/Resources/Levels");
        for (int i = 1; i <= 10; ++i) WriteLevel(i, kLevel);
        MakeEngine(assets_);
        game::content::Register(*eng_);
        SA::Settings = std::make_unique<game::SettingsData>();
        SA::SaveData = std::make_unique<game::SaveData>();
    }
    void WriteLevel(int n, const std::string& text) {
        std::ofstream(assets_ + "/Resources/Levels/Level " + std::to_string(n) + ".json") << text;
    }
    void RemoveLevel(int n) {
        std::filesystem::remove(assets_ + "/Resources/Levels/Level " + std::to_string(n) + ".json");
    }
    // One attempt at 0-based level `level` with that configuration; runs its first frame.
    LevelSpawnManager& Play(int level, int levelCount, std::vector<int> tutorials) {
        SA::SaveData->level = level;
        LoadNow(1, [&](engine::Scene& s) {
            auto& spawner = s.CreateGameObject("LevelSpawnManager").AddComponent<LevelSpawnManager>();
            spawner.levelCount = levelCount;
            spawner.tutorialLevels = std::move(tutorials);
            spawner_ = &spawner;
        });
        Frames(1);
        return *spawner_;
    }
    std::string LevelShown() const {
        engine::GameObject* level = LevelSpawnManager::currentLevel.get();
        return level ? level->name : std::string();
    }

    std::string assets_;
    LevelSpawnManager* spawner_ = nullptr;
};

TEST_F(LevelSpawn, PlayOrderThenCycleWithoutTheTutorialLevels) {
    struct Row {
        int level, templateNumber, levelNumber, loops;
        bool looped;
    };
    const Row rows[] = {
        {0, 1, 1, 0, false}, {1, 2, 2, 0, false},  {9, 10, 10, 0, false}, {10, 3, 11, 1, true},
        {17, 10, 18, 1, true}, {18, 3, 19, 2, true}, {25, 10, 26, 2, true},
    };
    for (const Row& r : rows) {
        LevelSpawnManager& s = Play(r.level, 10, {1, 2});
        EXPECT_EQ(s.levelName, r.templateNumber) << "level " << r.level;
        EXPECT_EQ(s.levelNumber, r.levelNumber) << "level " << r.level;
        EXPECT_EQ(s.loops, r.loops) << "level " << r.level;
        EXPECT_EQ(s.looped, r.looped) << "level " << r.level;
        EXPECT_EQ(LevelShown(), "Level " + std::to_string(r.templateNumber));
    }
}

TEST_F(LevelSpawn, OneTemplateWithoutTutorialsPlaysForEveryLevel) {
    for (int level : {0, 1, 5}) {
        LevelSpawnManager& s = Play(level, 1, {});
        EXPECT_EQ(s.levelName, 1);
        EXPECT_EQ(s.loops, level) << "counts the levels won once looped";
        EXPECT_EQ(s.looped, level >= 1);
    }
}

TEST_F(LevelSpawn, LevelCountBelowOneIsRaisedToOne) {
    LevelSpawnManager& s = Play(0, 0, {});
    EXPECT_EQ(s.levelCount, 1);
    EXPECT_EQ(LevelShown(), "Level 1");
}

TEST_F(LevelSpawn, EveryTemplateATutorialLevelIsRefusedWithAMessageAndStillPlays) {
    engine::Log::Capture log;
    LevelSpawnManager& s = Play(5, 2, {1, 2});
    EXPECT_TRUE(log.Contains("every level template", engine::LogLevel::Error));
    EXPECT_EQ(s.lvlList.size(), 2u) << "the cycle keeps all templates";
    EXPECT_TRUE(s.levelName == 1 || s.levelName == 2);
    EXPECT_FALSE(LevelShown().empty());
    EXPECT_EQ(s.loops, (5 - 2) / 2);
}

TEST_F(LevelSpawn, NegativeSavedLevelUsesANonNegativeRemainder) {
    const std::pair<int, int> cases[] = {{-1, 10}, {-10, 1}, {-11, 10}, {-3, 8}};
    for (auto [level, expected] : cases) {
        LevelSpawnManager& s = Play(level, 10, {1, 2});
        EXPECT_EQ(s.levelName, expected) << "level " << level;
        EXPECT_EQ(LevelShown(), "Level " + std::to_string(expected));
    }
}

TEST_F(LevelSpawn, MissingTemplateFallsBackToTheNextPlayableOne) {
    RemoveLevel(4);
    engine::Log::Capture log;
    LevelSpawnManager& s = Play(3, 10, {1, 2});
    EXPECT_TRUE(log.Contains("\"Levels/Level 4\" cannot be loaded", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("playing \"Levels/Level 5\" instead of \"Levels/Level 4\"", engine::LogLevel::Warning));
    EXPECT_EQ(s.levelName, 5);
    EXPECT_EQ(LevelShown(), "Level 5");
    EXPECT_EQ(s.levelNumber, 4) << "still the fourth level";
}

TEST_F(LevelSpawn, BrokenTemplatesAreSkippedToo) {
    WriteLevel(3, "{ not json");
    WriteLevel(4, R"({"ground": {"shape": "rect", "size": [30, 30]}, "nodes": []})");  // no markers, no parts
    engine::Log::Capture log;
    LevelSpawnManager& s = Play(2, 10, {1, 2});
    EXPECT_TRUE(log.Contains("\"Levels/Level 4\" is broken", engine::LogLevel::Error));
    EXPECT_EQ(s.levelName, 5);
    EXPECT_EQ(LevelShown(), "Level 5");
}

TEST_F(LevelSpawn, NoTemplateAtAllLeavesNoLevelAndNoCrash) {
    for (int i = 1; i <= 10; ++i) RemoveLevel(i);
    engine::Log::Capture log;
    Play(0, 10, {1, 2});
    EXPECT_EQ(LevelSpawnManager::currentLevel.get(), nullptr);
    EXPECT_GT(log.Count(engine::LogLevel::Error), 0u);
    LevelSpawnManager::DisableCurrentLevel();
}

TEST_F(LevelSpawn, SpawnOffBuildsNothing) {
    SA::SaveData->level = 0;
    LoadNow(1, [](engine::Scene& s) {
        s.CreateGameObject("LevelSpawnManager").AddComponent<LevelSpawnManager>().spawn = false;
    });
    Frames(1);
    EXPECT_EQ(LevelSpawnManager::currentLevel.get(), nullptr);
    LevelSpawnManager::DisableCurrentLevel();
}

TEST_F(LevelSpawn, OverrideTemplatePlaysInstead) {
    SA::SaveData->level = 0;
    LoadNow(1, [](engine::Scene& s) {
        auto& spawner = s.CreateGameObject("LevelSpawnManager").AddComponent<LevelSpawnManager>();
        spawner.levelCount = 10;
        spawner.openThis = true;
        spawner.openThisLevel = "Levels/Level 7";
    });
    Frames(1);
    ASSERT_NE(LevelSpawnManager::currentLevel.get(), nullptr);
    EXPECT_EQ(LevelSpawnManager::scr->obj, "Levels/Level 7");
    EXPECT_EQ(LevelSpawnManager::scr->levelName, 1) << "the level name is not changed by the override";
}

TEST_F(LevelSpawn, ArenaHidesTheLevel) {
    Play(0, 10, {1, 2});
    ASSERT_NE(LevelSpawnManager::currentLevel.get(), nullptr);
    LevelSpawnManager::DisableCurrentLevel();
    EXPECT_FALSE(LevelSpawnManager::currentLevel->activeSelf());
}

}  // namespace
