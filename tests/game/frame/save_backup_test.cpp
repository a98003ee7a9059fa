// The last good save kept beside the save file, the recovery from it, the numbers brought into
// range on reading, and saves that cannot reach the disk (full, read-only, failing, unwritable).
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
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

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

game::SaveData Record(std::int32_t level, std::int32_t money) {
    game::SaveData d;
    d.level = level;
    d.money = money;
    d.attemp = 2;
    return d;
}

class SaveBackupTest : public savetest::SaveFolderTest {
protected:
    void TearDown() override {
        game::ClearSaveFileFaults();
        SaveFolderTest::TearDown();
    }
    std::string backup() const { return game::SaveBackupPath(path_); }
    void Write(const game::SaveData& d) {
        std::string error;
        ASSERT_TRUE(game::WriteSaveFile(path_, d, error)) << error;
    }
};

TEST_F(SaveBackupTest, EachSaveKeepsTheRecordItReplacesAsTheBackup) {
    Write(Record(1, 10));
    EXPECT_EQ(Entries(), std::vector<std::string>{"save.data"}) << "a first save has nothing to keep";
    Write(Record(2, 20));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"save.data", "save.data.bak"}))
        << "no temporary file is left";
    EXPECT_EQ(game::InspectSaveFile(path_).data, Record(2, 20));
    EXPECT_EQ(game::InspectSaveFile(backup()).data, Record(1, 10));
    Write(Record(3, 30));
    EXPECT_EQ(game::InspectSaveFile(backup()).data, Record(2, 20));
    // The backup is a save file like the other: the same bytes a save of that record gives.
    EXPECT_EQ(ReadBytes(backup()), game::EncodeSaveData(Record(2, 20)));
}

// What a load makes of each state the two files can be in.
TEST_F(SaveBackupTest, ADamagedSaveIsReplacedByTheBackup) {
    enum class File { Missing, Good, Damaged, OutOfRange };
    struct Case {
        const char* what;
        File current;
        File backup;
        game::SaveLoadStatus status;
        game::SaveRecovery recovery;
        game::SaveData data;
        std::size_t quarantined;
    };
    const game::SaveData good = Record(7, 700), older = Record(6, 600);
    const std::vector<Case> cases = {
        {"both good", File::Good, File::Good, game::SaveLoadStatus::Loaded, game::SaveRecovery::None, good,
         0},
        {"damaged, good backup", File::Damaged, File::Good, game::SaveLoadStatus::Damaged,
         game::SaveRecovery::FromBackup, older, 1},
        {"damaged, backup out of range", File::Damaged, File::OutOfRange, game::SaveLoadStatus::Damaged,
         game::SaveRecovery::FromBackup, Record(game::kMaxSavedLevel, 0), 1},
        {"both damaged", File::Damaged, File::Damaged, game::SaveLoadStatus::Damaged,
         game::SaveRecovery::StartedAnew, game::SaveData{}, 2},
        {"damaged, no backup", File::Damaged, File::Missing, game::SaveLoadStatus::Damaged,
         game::SaveRecovery::StartedAnew, game::SaveData{}, 1},
        // Deleting the save is how a player starts over; the backup does not undo that.
        {"deleted, good backup", File::Missing, File::Good, game::SaveLoadStatus::Missing,
         game::SaveRecovery::None, game::SaveData{}, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const auto put = [](const std::string& path, File f, const game::SaveData& d) {
            if (f == File::Good) WriteBytes(path, game::EncodeSaveData(d));
            if (f == File::OutOfRange) WriteBytes(path, game::EncodeSaveData(Record(1426063363, -5)));
            if (f == File::Damaged) WriteBytes(path, Bytes{0, 1, 2, 3});
        };
        put(path_, c.current, good);
        put(backup(), c.backup, older);
        const Bytes backupBefore = ReadBytes(backup());

        engine::Log::Capture log;
        const game::SaveLoadResult r = game::LoadSaveFile(path_);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.recovery, c.recovery) << c.what;
        EXPECT_EQ(r.data, c.data) << c.what;
        EXPECT_FALSE(r.keptInPlace) << c.what;
        EXPECT_EQ(Quarantined().size(), c.quarantined) << c.what;
        // A good backup is read, never moved or changed; a damaged one goes aside too.
        if (c.backup == File::Good || c.backup == File::OutOfRange) {
            EXPECT_EQ(ReadBytes(backup()), backupBefore) << c.what;
        }
        if (c.backup == File::Damaged) {
            EXPECT_FALSE(fs::exists(backup())) << c.what;
        }
        EXPECT_EQ(log.Contains("restored from the backup", engine::LogLevel::Warning),
                  c.recovery == game::SaveRecovery::FromBackup)
            << c.what;
    }
}

// Money below zero soft-locked the shop; a flipped high byte made a level no play reaches. Each
// number is brought into its range with a warning naming the member, and the file stays as it was
// until the next save.
TEST_F(SaveBackupTest, NumbersOutsideTheirRangeAreBroughtIntoItOnReading) {
    struct Case {
        const char* member;
        std::int32_t stored;
        std::int32_t read;
    };
    const std::vector<Case> cases = {
        {"money", -5, 0},
        {"money", kMin, 0},
        {"money", kMax, kMax},
        {"level", 1426063363, game::kMaxSavedLevel},
        {"level", -1, 0},
        {"level", game::kMaxSavedLevel, game::kMaxSavedLevel},
        {"levelStarts", kMax, kMax},
        {"levelStarts", -3, 0},
        {"upg_TimeLvl", kMax, game::kMaxSavedUpgradeLevel},
        {"upg_PowerLvl", -1, 0},
        {"upg_CapLvl", 16777216, game::kMaxSavedUpgradeLevel},
        {"timeRandom", kMin, 0},
        {"tutorial", 7, 3},
        {"tutorial", 3, 3},
        {"tutorial2", -3, 0},
        {"tutorial3", 2, 1},
        {"attemp", kMin, 0},
        {"attemp", kMax, kMax},
        {"canvasChange", -1, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.member) + "=" + std::to_string(c.stored);
        game::SaveData stored;
        std::string error;
        ASSERT_TRUE(game::SetSaveDataField(stored, c.member, std::to_string(c.stored), error)) << error;
        const Bytes bytes = game::EncodeSaveData(stored);
        WriteBytes(path_, bytes);

        engine::Log::Capture log;
        const game::SaveLoadResult r = game::LoadSaveFile(path_);
        ASSERT_EQ(r.status, game::SaveLoadStatus::Loaded) << what;
        game::SaveData expected = stored;
        ASSERT_TRUE(game::SetSaveDataField(expected, c.member, std::to_string(c.read), error)) << error;
        EXPECT_EQ(r.data, expected) << what;
        const bool corrected = c.stored != c.read;
        ASSERT_EQ(r.corrections.size(), corrected ? 1u : 0u) << what;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), corrected ? 1u : 0u) << what;
        if (corrected) {
            EXPECT_EQ(r.corrections[0].name, c.member) << what;
            EXPECT_TRUE(log.Contains(std::string(c.member) + " " + std::to_string(c.stored) + " is outside",
                                     engine::LogLevel::Warning))
                << what;
        }
        EXPECT_EQ(ReadBytes(path_), bytes) << what << ": reading changes nothing on disk";
        EXPECT_EQ(game::InspectSaveFile(path_).data, stored) << what << ": tools see the stored value";
    }
}

// When the damaged save cannot be moved aside, it stays as it is: the load says so, and no save
// writes over it.
TEST_F(SaveBackupTest, ADamagedSaveThatCannotBeMovedAsideIsNeverWrittenOver) {
    const Bytes damaged{9, 9, 9};
    WriteBytes(path_, damaged);
    Write(Record(4, 40));  // a healthy writer moves a damaged file aside before it saves
    ASSERT_EQ(Quarantined().size(), 1u);
    EXPECT_EQ(ReadBytes(dir_ + "/" + Quarantined()[0]), damaged);
    WriteBytes(backup(), game::EncodeSaveData(Record(3, 30)));

    WriteBytes(path_, damaged);
    game::InjectSaveFileFault(game::SaveFileStep::MoveAside, EPERM);
    engine::Log::Capture log;
    const game::SaveLoadResult r = game::LoadSaveFile(path_);
    EXPECT_EQ(r.status, game::SaveLoadStatus::Damaged);
    EXPECT_TRUE(r.keptInPlace);
    EXPECT_TRUE(r.movedTo.empty());
    EXPECT_EQ(r.recovery, game::SaveRecovery::FromBackup) << "the progress still comes from the backup";
    EXPECT_EQ(r.data, Record(3, 30));
    EXPECT_TRUE(log.Contains("kept as it is", engine::LogLevel::Error));

    std::string error;
    EXPECT_FALSE(game::WriteSaveFile(path_, Record(5, 50), error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path_), damaged);
    EXPECT_EQ(game::InspectSaveFile(backup()).data, Record(3, 30));
    EXPECT_EQ(Quarantined().size(), 1u);
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

// A save that cannot reach the disk fails with a clear error and leaves the last good save and its
// backup exactly as they were, with no temporary file behind.
TEST_F(SaveBackupTest, AFailedSaveLeavesTheLastGoodSaveUntouched) {
    struct Case {
        const char* what;
        // Prepares the failure; returns the save file's path (the folder's own by default).
        std::function<std::string(const std::string& dir, const std::string& path)> setUp;
        const char* error;      // a piece of the error text
        bool tmpStays = false;  // the case itself put something where the temporary file goes
    };
    const auto inject = [](game::SaveFileStep step, int err, int count = -1, int after = 0) {
        return [=](const std::string&, const std::string& path) {
            game::InjectSaveFileFault(step, err, count, after);
            return path;
        };
    };
    const std::vector<Case> cases = {
        {"full disk", inject(game::SaveFileStep::Write, ENOSPC), "No space left"},
        {"read-only file system", inject(game::SaveFileStep::CreateTemporary, EROFS), "Read-only"},
        {"the backup's temporary file", inject(game::SaveFileStep::CreateTemporary, ENOSPC, 1, 1),
         "save.data.bak.tmp"},
        {"failing flush", inject(game::SaveFileStep::Flush, EIO), "cannot flush"},
        {"the backup cannot replace", inject(game::SaveFileStep::Replace, EACCES, 1), "replace "},
        {"the save cannot replace", inject(game::SaveFileStep::Replace, EACCES, 1, 1), "replace "},
        {"the full device",
         [](const std::string&, const std::string& path) {
             fs::create_symlink("/dev/full", path + ".tmp");  // writes there meet a real ENOSPC
             return path;
         },
         "No space left"},
        {"a folder where the temporary file goes",
         [](const std::string&, const std::string& path) {
             fs::create_directories(path + ".tmp/x");
             return path;
         },
         "save.data.tmp", true},
        {"a file where the data folder belongs",
         [](const std::string& dir, const std::string&) {
             WriteBytes(dir + "/folder", Bytes{1});
             return dir + "/folder/save.data";
         },
         "Not a directory"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Write(Record(1, 10));
        Write(Record(2, 20));
        const Bytes save = ReadBytes(path_), bak = ReadBytes(backup());
        const std::string target = c.setUp(dir_, path_);

        std::string error;
        EXPECT_FALSE(game::WriteSaveFile(target, Record(3, 30), error)) << c.what;
        game::ClearSaveFileFaults();
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(ReadBytes(path_), save) << c.what;
        // The backup is as it was, or already holds the save that was about to be replaced.
        const Bytes bakNow = ReadBytes(backup());
        EXPECT_TRUE(bakNow == bak || bakNow == save) << c.what;
        EXPECT_EQ(fs::exists(fs::symlink_status(path_ + ".tmp")), c.tmpStays) << c.what;
        EXPECT_FALSE(fs::exists(path_ + ".bak.tmp")) << c.what;
        // The next save, with the fault gone, works.
        if (target == path_ && !c.tmpStays) {
            Write(Record(3, 30));
            EXPECT_EQ(game::InspectSaveFile(path_).data, Record(3, 30)) << c.what;
        }
    }
}

// The same on real file systems: a tiny tmpfs that fills up, and one mounted read-only. Needs the
// right to mount (root in a container); skipped elsewhere, the injected faults above stand in.
TEST_F(SaveBackupTest, AFullOrReadOnlyFileSystemKeepsTheLastGoodSave) {
    const std::string mnt = dir_ + "/mnt";
    fs::create_directories(mnt);
    // One 4 KiB page: the save takes it, so the temporary file of the next save finds no room.
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=4k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mnt};
    const std::string path = mnt + "/save.data";
    std::string error;
    ASSERT_TRUE(game::WriteSaveFile(path, Record(1, 10), error)) << error;
    const Bytes save = ReadBytes(path);
    EXPECT_FALSE(game::WriteSaveFile(path, Record(2, 20), error)) << "the tmpfs is full";
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path), save);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_FALSE(fs::exists(path + ".bak.tmp"));

    ASSERT_EQ(::mount("tmpfs", mnt.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
        << std::strerror(errno);
    EXPECT_FALSE(game::WriteSaveFile(path, Record(2, 20), error)) << "read-only";
    EXPECT_NE(error.find("Read-only"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path), save);
}

}  // namespace
