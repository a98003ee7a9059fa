// Saves at the edges, played through the shipped scenes: extreme and damaged records are read, played
// to a won level and carried to the next one without an overflow (the sanitizer build checks every
// step), money below zero no longer locks the shop tutorial, and the menu's line about the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "content_fixture.h"
#include "engine/ui/Text.h"
#include "game/arena/LevelManager.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/TutorialManager.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/frame/SaveFile.h"
#include "save_test_util.h"

namespace {

namespace fs = std::filesystem;
using game::PanelType;
using game::SA;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

game::SaveData Every(std::int32_t v) {
    game::SaveData d;
    d.privacyPolicyAccepted = true;
    for (const game::SaveFieldInfo& f : game::SaveDataFields())
        if (f.kind == game::SaveFieldKind::Int32) d.*f.intField = v;
    return d;
}

class SavePlayTest : public contenttest::ContentTest {
protected:
    void PutSave(const game::SaveData& d) {
        fs::create_directories(dataDir());
        savetest::WriteBytes(savePath(), game::EncodeSaveData(d));
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = eng_->time().unscaledTime() + seconds;
        while (!done() && eng_->time().unscaledTime() < end) eng_->Tick();
        return done();
    }
    // The menu's save line, or "" when it is hidden.
    std::string MenuLine() {
        engine::GameObject* box = eng_->activeScene().Find("SaveNotice", true);
        if (!box || !box->activeInHierarchy()) return "";
        engine::Text* text = box->GetComponentInChildren<engine::Text>();
        return text ? text->text() : "?";
    }
};

// Each record is played from the menu through the build phase (the robot completed by the developer
// key) into the arena, whose enemies follow from the level, then won; the next level's menu must
// come up. Records placed in memory (as the developer panel and the simulator place them) skip the
// reader's ranges, so the arithmetic itself must hold.
TEST_F(SavePlayTest, ExtremeRecordsPlayAWholeLevelWithoutOverflow) {
    struct Case {
        const char* what;
        game::SaveData record;
        bool inMemory;             // placed after boot instead of in the file
        std::int32_t levelPlayed;  // the level index the attempt runs at
    };
    game::SaveData flipped;
    flipped.level = 1426063363;  // level 3 with one flipped high byte
    flipped.tutorial = 3;
    flipped.tutorial2 = 1;
    // In memory only what play and the tools can place there: any level (the developer panel, the
    // simulator), and money and counters grown to the limit.
    game::SaveData grown;
    grown.privacyPolicyAccepted = true;
    grown.level = kMax;
    grown.money = kMax;
    grown.levelStarts = kMax;
    grown.attemp = kMax;
    grown.tutorial = 3;
    grown.tutorial2 = 1;
    grown.tutorial3 = 1;
    game::SaveData below = grown;
    below.level = kMin;
    const std::vector<Case> cases = {
        {"every number the largest, from the file", Every(kMax), false, game::kMaxSavedLevel},
        {"every number the smallest, from the file", Every(kMin), false, 0},
        {"a flipped high byte of the level", flipped, false, game::kMaxSavedLevel},
        {"the largest level, money and counters, in memory", grown, true, kMax},
        {"the smallest level, in memory", below, true, kMin},
    };
    for (const Case& c : cases) {
        MakeEngine(MAGBOTS_ASSET_DIR);
        fs::remove_all(dataDir());
        if (!c.inMemory) PutSave(c.record);
        ASSERT_TRUE(Boot()) << c.what;
        if (c.inMemory) {
            *SA::SaveData = c.record;
            SA::ReloadScene(game::content::kGameScene);
            ASSERT_TRUE(WaitForMenu()) << c.what;
        }
        ASSERT_EQ(SA::SaveData->level, c.levelPlayed) << c.what;
        // A shop tutorial (the smallest record reads as level 0, tutorials not done) wants its free
        // purchases first.
        RunFor(4.5);
        if (game::TutorialManager* tm = game::TutorialManager::Instance; tm && tm->shopTutorialRunning())
            for (const auto& u : game::GameManager::instance->upgrades) Tap(u->gameObject().name);
        Tap("Prompt");  // clear of the shop's buttons
        ASSERT_TRUE(SA::IsGame()) << c.what << ": the start took the tap";
        platform_->QueueKey({'v', true});
        eng_->Tick();
        game::GameManager* gm = game::GameManager::instance;
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(RunUntil([&] { return !SA::IsGame() || gm->isArena; }, 20.0)) << c.what;
        ASSERT_TRUE(SA::IsGame()) << c.what << ": a completed robot reaches the arena";
        RunFor(5.0);  // the enemies arrive 4 s into the arena, their number and health from the level
        gm->FinishLevel();
        ASSERT_TRUE(RunUntil([&] { return Shown(PanelType::win); }, 5.0)) << c.what;
        EXPECT_GE(SA::SaveData->money, 0) << c.what;
        EXPECT_EQ(game::InspectSaveFile(savePath()).data.level,
                  c.levelPlayed == kMax ? kMax : c.levelPlayed + 1)
            << c.what << ": the win is saved, the largest level stays the largest";
        RunFor(0.6);
        Tap("Next");
        ASSERT_TRUE(WaitForMenu()) << c.what << ": the next level's menu";
    }
}

// Money below zero in a save made the shop tutorial refuse its free purchase, and the start never
// took a tap. The money is read as 0: the free purchases go through and the level starts.
TEST_F(SavePlayTest, NegativeMoneyNoLongerLocksTheFirstRetry) {
    game::SaveData d;
    d.money = -5;
    d.attemp = 1;  // this is the first retry: the shop and its tutorial show
    d.tutorial = 3;
    d.privacyPolicyAccepted = true;
    PutSave(d);
    ASSERT_TRUE(Boot());
    EXPECT_EQ(SA::SaveData->money, 0);
    game::TutorialManager* tm = game::TutorialManager::Instance;
    ASSERT_NE(tm, nullptr);
    ASSERT_TRUE(RunUntil([&] { return tm->shopTutorialRunning(); }, 6.0)) << "the shop tutorial starts";
    for (const auto& u : game::GameManager::instance->upgrades) {
        Tap(u->gameObject().name);
        RunFor(0.4);
    }
    EXPECT_FALSE(tm->shopTutorialRunning());
    EXPECT_EQ(SA::SaveData->tutorial2, 1);
    Tap("Prompt");  // clear of the shop's buttons
    EXPECT_TRUE(SA::IsGame());
}

// The one line on the menu: hidden while all is well, else what became of the progress.
TEST_F(SavePlayTest, TheMenuTellsThePlayerAboutTheSave) {
    enum class Disk { GoodSave, DamagedWithBackup, DamagedAlone, FileForFolder };
    struct Case {
        const char* what;
        Disk disk;
        const char* line;
        std::int32_t level;  // the level index play goes on from
    };
    const Case cases[] = {
        {"a good save", Disk::GoodSave, "", 6},
        {"damaged, restored", Disk::DamagedWithBackup, "SAVE DAMAGED: PROGRESS RESTORED FROM BACKUP", 6},
        {"damaged, nothing to restore", Disk::DamagedAlone, "SAVE DAMAGED: STARTING OVER FROM LEVEL 1", 0},
        {"a file where the data folder belongs", Disk::FileForFolder, "PROGRESS IS NOT BEING SAVED", 0},
    };
    game::SaveData good;
    good.level = 6;
    good.privacyPolicyAccepted = true;
    for (const Case& c : cases) {
        MakeEngine(MAGBOTS_ASSET_DIR);
        fs::remove_all(dataDir());
        switch (c.disk) {
            case Disk::GoodSave:
                PutSave(good);
                break;
            case Disk::DamagedWithBackup:
                PutSave(good);
                savetest::WriteBytes(game::SaveBackupPath(savePath()), game::EncodeSaveData(good));
                savetest::WriteBytes(savePath(), {1, 2, 3});
                break;
            case Disk::DamagedAlone:
                fs::create_directories(dataDir());
                savetest::WriteBytes(savePath(), {1, 2, 3});
                break;
            case Disk::FileForFolder:
                savetest::WriteBytes(dataDir(), {1});
                break;
        }
        ASSERT_TRUE(Boot()) << c.what;
        EXPECT_EQ(MenuLine(), c.line) << c.what;
        EXPECT_EQ(SA::SaveData->level, c.level) << c.what;
    }
}

}  // namespace
