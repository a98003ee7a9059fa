// The save file on disk: atomic writes, loading, and the recovery of damaged files.
#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/frame/SaveData.h"
#include "game/frame/SaveFile.h"
#include "save_test_util.h"

namespace {

namespace fs = std::filesystem;
using savetest::Bytes;
using savetest::ReadBytes;
using savetest::WriteBytes;

// Runs the save file functions against a real folder and checks the result by raw bytes and by the
// folder's entries. A write goes through a temporary file next to the target, so a failure leaves
// the old save whole. Loading a damaged file moves it aside, logs an error and returns a default
// record, after which the next load finds no file. Inspecting reports the same status but leaves
// the file where it is.
class SaveFileTest : public savetest::SaveFolderTest {};

// The values all differ from the defaults, so a load that fell back to a default record cannot
// pass for this one.
game::SaveData Sample() {
    game::SaveData d;
    d.level = 12;
    d.money = 98765;
    d.tutorial = 3;
    d.attemp = 4;
    return d;
}

TEST_F(SaveFileTest, MissingFileGivesADefaultRecordAndCreatesNothing) {
    engine::Log::Capture log;
    const game::SaveLoadResult r = game::LoadSaveFile(path_);
    EXPECT_EQ(r.status, game::SaveLoadStatus::Missing);
    EXPECT_EQ(r.data, game::SaveData{});
    EXPECT_EQ(r.data.money, 200);
    // A first run is not an error: nothing is logged at error level and no empty save is left
    // behind.
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(SaveFileTest, WrittenFileLoadsBackAndLeavesNoTemporaryFile) {
    std::string error;
    ASSERT_TRUE(game::WriteSaveFile(path_, Sample(), error)) << error;
    EXPECT_EQ(Entries(), std::vector<std::string>{"save.data"});
    // The file is the encoded stream and nothing else, with no wrapper or checksum around it.
    EXPECT_EQ(ReadBytes(path_), game::EncodeSaveData(Sample()));
    const game::SaveLoadResult r = game::LoadSaveFile(path_);
    EXPECT_EQ(r.status, game::SaveLoadStatus::Loaded);
    EXPECT_EQ(r.data, Sample());
}

TEST_F(SaveFileTest, TwoSavesGiveIdenticalFilesAndALaterSaveRewritesTheWhole) {
    std::string error;
    ASSERT_TRUE(game::WriteSaveFile(path_, Sample(), error)) << error;
    const Bytes first = ReadBytes(path_);
    // Saving the same record again must give the same bytes, so nothing such as a time or a
    // counter may enter the file.
    ASSERT_TRUE(game::WriteSaveFile(path_, Sample(), error)) << error;
    EXPECT_EQ(ReadBytes(path_), first);

    // A bigger old file must not leave a tail behind a smaller new one.
    WriteBytes(path_, Bytes(4000, 0xab));
    game::SaveData changed = Sample();
    changed.money = 1;
    ASSERT_TRUE(game::WriteSaveFile(path_, changed, error)) << error;
    EXPECT_EQ(ReadBytes(path_), game::EncodeSaveData(changed));
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFile) {
    std::string error;
    ASSERT_TRUE(game::WriteSaveFile(path_, Sample(), error)) << error;
    const Bytes old = ReadBytes(path_);
    // A folder where the temporary file must go makes the write fail before anything is replaced.
    fs::create_directory(path_ + ".tmp");
    // The inner folder keeps the outer one from being empty, so a plain remove of a leftover
    // temporary file cannot clear the way.
    fs::create_directory(path_ + ".tmp/x");
    EXPECT_FALSE(game::WriteSaveFile(path_, game::SaveData{}, error));
    // The message names the temporary file, which shows that the write failed there and not at the
    // final path.
    EXPECT_NE(error.find("save.data.tmp"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path_), old);
    fs::remove_all(path_ + ".tmp");
    // Into a folder that does not exist: a clear error, nothing created.
    EXPECT_FALSE(game::WriteSaveFile(dir_ + "/missing/save.data", Sample(), error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SaveFileTest, DamagedFileIsMovedAsideLoggedAndReplacedByADefaultRecord) {
    const Bytes full = game::EncodeSaveData(Sample());
    const Bytes damaged(full.begin(), full.begin() + 100);
    WriteBytes(path_, damaged);
    // A quarantined file of an earlier build, under the old fixed name, is left alone.
    WriteBytes(path_ + ".damaged", Bytes{1, 2, 3});

    engine::Log::Capture log;
    const game::SaveLoadResult r = game::LoadSaveFile(path_);
    EXPECT_EQ(r.status, game::SaveLoadStatus::Damaged);
    EXPECT_EQ(r.recovery, game::SaveRecovery::StartedAnew);
    EXPECT_FALSE(r.keptInPlace);
    EXPECT_EQ(r.data, game::SaveData{});
    EXPECT_NE(r.reason.find("truncated"), std::string::npos) << r.reason;
    EXPECT_TRUE(log.Contains(path_, engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("truncated", engine::LogLevel::Error));
    ASSERT_EQ(Quarantined().size(), 1u);
    EXPECT_EQ(dir_ + "/" + Quarantined()[0], r.movedTo);
    EXPECT_EQ(ReadBytes(r.movedTo), damaged);
    EXPECT_EQ(ReadBytes(path_ + ".damaged"), (Bytes{1, 2, 3}));

    // The next load starts clean, and the next save works as on a first run.
    EXPECT_EQ(game::LoadSaveFile(path_).status, game::SaveLoadStatus::Missing);
    std::string error;
    ASSERT_TRUE(game::WriteSaveFile(path_, Sample(), error)) << error;
    EXPECT_EQ(game::LoadSaveFile(path_).data, Sample());
    EXPECT_EQ(ReadBytes(r.movedTo), damaged);
}

// Every damaged save keeps its own copy: a second (and third) one never replaces the first, also
// within the same second and with a folder or file already under the first names.
TEST_F(SaveFileTest, EachDamagedSaveIsQuarantinedUnderANameOfItsOwn) {
    const std::vector<Bytes> saves = {Bytes{'o', 'n', 'e'}, Bytes{'t', 'w', 'o'}, Bytes{'t', 'h', 'r', 'e', 'e'}};
    fs::create_directory(path_ + ".damaged");  // what stopped the old fixed name from being written
    std::vector<std::string> movedTo;
    for (const Bytes& b : saves) {
        WriteBytes(path_, b);
        const game::SaveLoadResult r = game::LoadSaveFile(path_);
        EXPECT_EQ(r.status, game::SaveLoadStatus::Damaged);
        EXPECT_FALSE(r.keptInPlace) << r.reason;
        EXPECT_FALSE(fs::exists(path_)) << "the damaged save went aside";
        movedTo.push_back(r.movedTo);
    }
    ASSERT_EQ(Quarantined().size(), saves.size());
    for (std::size_t i = 0; i < saves.size(); ++i) EXPECT_EQ(ReadBytes(movedTo[i]), saves[i]) << movedTo[i];
    EXPECT_TRUE(fs::is_directory(path_ + ".damaged"));
}

TEST_F(SaveFileTest, KindsOfDamageAreAllRecovered) {
    Bytes otherClass = game::EncodeSaveData(game::SaveData{});
    const std::string from = "StandardAssets.SaveData";
    auto at = std::search(otherClass.begin(), otherClass.end(), from.begin(), from.end());
    ASSERT_NE(at, otherClass.end());
    std::copy_n("StandardAssets.SaveDate", from.size(), at);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "record type"},
        {"another class", otherClass, "SaveDate"},
        {"too big", Bytes(game::kMaxSaveFileBytes + 1, 0), "more than"},
    };
    for (const Case& c : cases) {
        WriteBytes(path_, c.bytes);
        engine::Log::Capture log;
        const game::SaveLoadResult r = game::LoadSaveFile(path_);
        EXPECT_EQ(r.status, game::SaveLoadStatus::Damaged) << c.what;
        EXPECT_EQ(r.data, game::SaveData{}) << c.what;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.what << ": " << r.reason;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.what;
        EXPECT_FALSE(fs::exists(path_)) << c.what;
        EXPECT_EQ(fs::file_size(r.movedTo), c.bytes.size()) << c.what;
    }
    EXPECT_EQ(Quarantined().size(), cases.size());
}

TEST_F(SaveFileTest, UnreadablePathIsDamagedNotACrash) {
    fs::create_directory(path_);  // a folder where the save file belongs
    // Inspecting is enough here: a folder exists at the path but is not a regular file, so it
    // counts as damaged and not as missing.
    const game::SaveLoadResult r = game::InspectSaveFile(path_);
    EXPECT_EQ(r.status, game::SaveLoadStatus::Damaged);
    EXPECT_EQ(r.data, game::SaveData{});
    EXPECT_NE(r.reason.find("regular file"), std::string::npos) << r.reason;
}

TEST_F(SaveFileTest, InspectingNeverMovesTheFile) {
    WriteBytes(path_, Bytes{0, 1, 2});
    const game::SaveLoadResult r = game::InspectSaveFile(path_);
    EXPECT_EQ(r.status, game::SaveLoadStatus::Damaged);
    EXPECT_EQ(Entries(), std::vector<std::string>{"save.data"});
}

}  // namespace
