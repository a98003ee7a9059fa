#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/FileWatcher.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& text, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(p, std::ios::binary | mode);
    out << text;
}

// How editors save: in place (truncate and write), in several writes, by writing a temporary file and
// renaming it over the old one, and a file made in a new folder.
enum class Save { truncateAndWrite, severalWrites, renameOver, newFolder, remove, linkedFile };

struct Case {
    const char* name;
    Save save;
    bool polling;
    // The watched folder links to the real files, as a release build tree's assets do: Resources/Levels
    // is a link to a folder elsewhere, Resources/Arena.json a link to a file; the edit is made there.
    bool linked = false;
};

class FileWatcherTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "magbots-watch-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        watched_ = dir_;
        fs::create_directories(dir_ / "Resources" / "Levels");
        Write(dir_ / "Resources" / "Levels" / "Level 1.json", "{\"a\": 1}");
        Write(dir_ / "Resources" / "Arena.json", "{}");
        if (GetParam().linked) {
            watched_ = dir_ / "mirror";
            fs::create_directories(watched_ / "Resources");
            fs::create_directory_symlink(dir_ / "Resources" / "Levels", watched_ / "Resources" / "Levels");
            fs::create_symlink(dir_ / "Resources" / "Arena.json", watched_ / "Resources" / "Arena.json");
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;      // where the files are
    fs::path watched_;  // the folder watched: dir_, or a mirror of links into it
};

TEST_P(FileWatcherTest, ReportsTheSavedFileByItsPathUnderTheFolder) {
    const Case c = GetParam();
    engine::FileWatcher watcher;
    std::string error;
    ASSERT_TRUE(watcher.Start(watched_, error, c.polling)) << error;
    EXPECT_EQ(watcher.mode(),
              c.polling ? engine::FileWatcher::Mode::polling : engine::FileWatcher::Mode::inotify);
    std::vector<std::string> changed;
    double now = 0.0;
    watcher.Poll(now, changed);
    EXPECT_TRUE(changed.empty());

    const fs::path level = dir_ / "Resources" / "Levels" / "Level 1.json";
    std::string expected = "Resources/Levels/Level 1.json";
    switch (c.save) {
        case Save::truncateAndWrite:
            Write(level, "{\"a\": 22}");
            break;
        case Save::severalWrites:
            Write(level, "{\"a\":");
            Write(level, " 333}", std::ios::app);
            break;
        case Save::renameOver:
            Write(dir_ / "Resources" / "Levels" / ".Level 1.json.tmp", "{\"a\": 4444}");
            fs::rename(dir_ / "Resources" / "Levels" / ".Level 1.json.tmp", level);
            break;
        case Save::newFolder:
            fs::create_directories(dir_ / "Resources" / "Shop");
            if (!c.polling) watcher.Poll(now, changed);  // the new folder is joined to the watch
            Write(dir_ / "Resources" / "Shop" / "Time.json", "{}");
            expected = "Resources/Shop/Time.json";
            break;
        case Save::remove:
            fs::remove(level);
            break;
        case Save::linkedFile:
            Write(dir_ / "Resources" / "Arena.json", "{\"enemies\": []}");
            expected = "Resources/Arena.json";
            break;
    }
    // The polling fallback looks again only after its interval.
    now += watcher.pollInterval + 0.01;
    watcher.Poll(now, changed);
    EXPECT_NE(std::find(changed.begin(), changed.end(), expected), changed.end())
        << c.name << ": " << changed.size() << " paths reported";

    changed.clear();
    now += watcher.pollInterval + 0.01;
    watcher.Poll(now, changed);
    EXPECT_TRUE(changed.empty()) << "a quiet folder reports nothing";
}

INSTANTIATE_TEST_SUITE_P(Saves, FileWatcherTest,
                         ::testing::Values(Case{"truncate", Save::truncateAndWrite, false},
                                           Case{"several", Save::severalWrites, false},
                                           Case{"rename", Save::renameOver, false},
                                           Case{"folder", Save::newFolder, false},
                                           Case{"remove", Save::remove, false},
                                           Case{"truncate_polling", Save::truncateAndWrite, true},
                                           Case{"rename_polling", Save::renameOver, true},
                                           Case{"folder_polling", Save::newFolder, true},
                                           Case{"remove_polling", Save::remove, true},
                                           Case{"linked_folder", Save::truncateAndWrite, false, true},
                                           Case{"linked_rename", Save::renameOver, false, true},
                                           Case{"linked_file", Save::linkedFile, false, true},
                                           Case{"linked_folder_polling", Save::truncateAndWrite, true, true},
                                           Case{"linked_file_polling", Save::linkedFile, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileWatcher, RefusesAFolderThatDoesNotExist) {
    engine::FileWatcher watcher;
    std::string error;
    EXPECT_FALSE(watcher.Start("/nonexistent/magbots-watch", error));
    EXPECT_NE(error.find("/nonexistent/magbots-watch"), std::string::npos);
}

}  // namespace
