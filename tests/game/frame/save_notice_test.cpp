// What the hub makes of the save's troubles: where the progress came from, saves that do not reach
// the disk, and the menu's one line that tells the player.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame_fixture.h"
#include "game/frame/SA.h"
#include "game/frame/SaveFile.h"
#include "save_test_util.h"

namespace {

namespace fs = std::filesystem;
using game::SA;
using savetest::Bytes;
using savetest::ReadBytes;
using savetest::WriteBytes;

class SaveNoticeTest : public frametest::FrameTest {
protected:
    void TearDown() override {
        game::ClearSaveFileFaults();
        FrameTest::TearDown();
    }
    game::SaveData Record(std::int32_t level) {
        game::SaveData d;
        d.level = level;
        d.money = 100 * level;
        return d;
    }
};

TEST_F(SaveNoticeTest, TheMenuLineSaysWhereTheProgressCameFrom) {
    enum class State { Good, DamagedWithBackup, DamagedAlone, DamagedAndStuck };
    struct Case {
        const char* what;
        State state;
        const char* notice;      // at boot
        const char* afterStart;  // once a level has been started
        std::int32_t level;      // the record play goes on from
    };
    const Case cases[] = {
        {"a good save", State::Good, "", "", 5},
        {"damaged, good backup", State::DamagedWithBackup, "SAVE DAMAGED: PROGRESS RESTORED FROM BACKUP", "",
         4},
        {"damaged, no backup", State::DamagedAlone, "SAVE DAMAGED: STARTING OVER FROM LEVEL 1", "", 0},
        {"damaged, cannot be moved aside", State::DamagedAndStuck,
         "SAVE DAMAGED: PROGRESS IS NOT BEING SAVED", "SAVE DAMAGED: PROGRESS IS NOT BEING SAVED", 4},
    };
    for (const Case& c : cases) {
        MakeEngine(MAGBOTS_ASSET_DIR);
        fs::remove_all(dataDir());
        fs::create_directories(dataDir());
        const Bytes damaged{1, 2, 3};
        WriteBytes(savePath(), c.state == State::Good ? game::EncodeSaveData(Record(5)) : damaged);
        if (c.state != State::DamagedAlone)
            WriteBytes(game::SaveBackupPath(savePath()), game::EncodeSaveData(Record(4)));
        if (c.state == State::DamagedAndStuck)
            game::InjectSaveFileFault(game::SaveFileStep::MoveAside, EBUSY);

        SA::Hide::Load();
        game::ClearSaveFileFaults();
        ASSERT_NE(SA::SaveData, nullptr) << c.what;
        EXPECT_EQ(SA::SaveData->level, c.level) << c.what;
        EXPECT_STREQ(SA::SaveNotice(), c.notice) << c.what;
        const int version = SA::saveState.version;

        SA::Save();  // the game scene's first frame saves
        if (c.state == State::DamagedAndStuck) {
            EXPECT_EQ(ReadBytes(savePath()), damaged) << c.what << ": never written over";
            EXPECT_EQ(SA::saveState.failures, 1) << c.what;
        } else {
            EXPECT_EQ(game::InspectSaveFile(savePath()).data.level, c.level) << c.what;
            EXPECT_EQ(SA::saveState.failures, 0) << c.what;
        }
        SA::StartGame(false);
        EXPECT_STREQ(SA::SaveNotice(), c.afterStart) << c.what;
        if (std::string(c.notice) != c.afterStart) {
            EXPECT_NE(SA::saveState.version, version) << c.what;
        }
        SA::EndGame(false, 0.0f, true, false);
    }
}

// A folder that cannot hold the save: the player is told, the log says it once per run of
// failures, and the line goes once a save reaches the disk again.
TEST_F(SaveNoticeTest, SavesThatFailAreShownUntilOneWorksAgain) {
    fs::create_directories(dir_);
    WriteBytes(dataDir(), Bytes{'x'});  // a file where the data folder belongs
    SA::Hide::Load();
    EXPECT_STREQ(SA::SaveNotice(), "");

    engine::Log::Capture log;
    SA::Save();
    SA::Save();
    EXPECT_STREQ(SA::SaveNotice(), "PROGRESS IS NOT BEING SAVED");
    EXPECT_TRUE(SA::saveState.failing);
    EXPECT_EQ(SA::saveState.failures, 2);
    EXPECT_NE(SA::saveState.lastError.find("Not a directory"), std::string::npos) << SA::saveState.lastError;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("progress is not being saved", engine::LogLevel::Error));

    fs::remove(dataDir());
    fs::create_directories(dataDir());
    SA::SaveData->money = 777;
    SA::Save();
    EXPECT_STREQ(SA::SaveNotice(), "");
    EXPECT_FALSE(SA::saveState.failing);
    EXPECT_EQ(SA::saveState.failures, 2) << "the count is of the whole process";
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.money, 777) << "the progress made meanwhile is saved";
    EXPECT_TRUE(log.Contains("saving works again", engine::LogLevel::Info));
}

}  // namespace
