// Shared pieces of the save tests: the member names as the format lists them, fixture files, and
// a fresh temporary folder per test for save files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace savetest {

using Bytes = std::vector<std::uint8_t>;

// The record's members in file order, written out independently of the game's own table.
inline const std::vector<std::string> kMemberNames = {"privacyPolicyAccepted",
                                                      "levelStarts",
                                                      "level",
                                                      "money",
                                                      "upgradeLevels",
                                                      "upg_TimeLvl",
                                                      "timeRandom",
                                                      "upg_PowerLvl",
                                                      "upg_CapLvl",
                                                      "tutorial",
                                                      "tutorial2",
                                                      "tutorial3",
                                                      "attemp",
                                                      "canvasChange"};

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file of tests/fixtures/save/.
inline Bytes ReadFixture(const std::string& name) {
    const std::string path = std::string(MAGBOTS_TEST_FIXTURES) + "/save/" + name;
    EXPECT_TRUE(std::filesystem::exists(path)) << "missing fixture " << path;
    return ReadBytes(path);
}

// Each test gets its own empty folder, removed afterwards; `path_` is the save file in it.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "magbots-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/save.data";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The names in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The damaged files set aside beside the save, sorted: "save.data.damaged-<stamp>[-n]", and
    // "save.data.bak.damaged-..." for a damaged backup.
    std::vector<std::string> Quarantined() const {
        std::vector<std::string> names;
        for (const std::string& n : Entries())
            if (n.rfind("save.data.damaged-", 0) == 0 || n.rfind("save.data.bak.damaged-", 0) == 0)
                names.push_back(n);
        return names;
    }

    std::string dir_;
    std::string path_;
};

}  // namespace savetest
