// Finding the assets: --assets first, else the installed layout beside the program; a missing or
// damaged folder is refused with one line naming where it looked and what is wrong.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/AssetFolder.h"
#include "magbots/BuildInfo.h"

namespace {

namespace fs = std::filesystem;

// Checks how the asset folder is chosen and how a bad one is reported, on real folders in a
// private temporary tree. Each test lays out the files it needs, often through Install, then
// passes the option value, the program folder and the relative installed path to FindAssetFolder.
// Success is the folder's path; failure is an empty string with the reason in the error argument.
// The tree is made before each test and removed after it, so tests share no files.
class AssetFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string ending in them.
        std::string pattern = (fs::temp_directory_path() / "magbots-assets-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "prefix/bin");
    }
    void TearDown() override {
        // The overload taking an error code does not throw on a filesystem error, so a failed
        // cleanup cannot fail the test.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // An installed asset tree under prefix/share/magbots holding `settings` as its SettingsData.json.
    fs::path Install(const std::string& settings = R"(// comment
        {"loadingStyle": "black"})") {
        const fs::path assets = root_ / "prefix/share/magbots";
        fs::create_directories(assets / "Resources");
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before anyone reads it.
        std::ofstream(assets / "Resources/SettingsData.json") << settings;
        return assets;
    }
    fs::path bin() const { return root_ / "prefix/bin"; }
    fs::path root_;
};

TEST_F(AssetFolderTest, InstalledBesideTheProgram) {
    const fs::path assets = Install();
    std::string error;
    // From prefix/bin the relative path leads to prefix/share/magbots; the result must be that
    // plain path, with no ".." left in it.
    EXPECT_EQ(engine::FindAssetFolder("", bin(), "../share/magbots", error), assets.string()) << error;
    // The shipped layout is that one.
    EXPECT_STREQ(MAGBOTS_ASSETS_FROM_PROGRAM, "../share/magbots");
}

TEST_F(AssetFolderTest, TheAssetsOptionComesFirstAndIsMadeAbsolute) {
    // A valid installed folder is present throughout, so each result below shows a real preference
    // and not the lack of an alternative.
    Install();
    const fs::path other = root_ / "mine";
    fs::create_directories(other / "Resources");
    std::ofstream(other / "Resources/SettingsData.json") << "{}";
    std::string error;
    // The trailing slash given here must be gone from the result.
    EXPECT_EQ(engine::FindAssetFolder((other.string() + "/"), bin(), "../share/magbots", error), other.string());
    // Relative to the working folder, normalised.
    const fs::path cwd = fs::current_path();
    fs::current_path(root_);
    // The program folder is empty here, so only the option and the working folder can lead to the
    // result.
    const std::string relative = engine::FindAssetFolder("./mine/../mine", {}, "../share/magbots", error);
    // The working folder belongs to the whole process, so it is put back before the check.
    fs::current_path(cwd);
    EXPECT_EQ(relative, other.string()) << error;
    // A bad --assets never falls back to the installed folder.
    EXPECT_EQ(engine::FindAssetFolder((root_ / "nope").string(), bin(), "../share/magbots", error), "");
    EXPECT_NE(error.find((root_ / "nope").string()), std::string::npos) << error;
    EXPECT_NE(error.find("--assets"), std::string::npos) << error;
}

TEST_F(AssetFolderTest, MissingOrDamagedFoldersNameWhereTheyLookedAndWhatIsWrong) {
    const fs::path where = root_ / "prefix/share/magbots";
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* why;
    } const cases[] = {
        {"no folder", [] {}, "no such folder"},
        {"a file in its place", [&] { fs::create_directories(where.parent_path()); std::ofstream(where) << "x"; },
         "not a folder"},
        {"no Resources", [&] { fs::create_directories(where / "fonts"); }, "no Resources/ folder"},
        {"no settings", [&] { fs::create_directories(where / "Resources"); }, "SettingsData.json is missing"},
        {"broken settings", [&] { Install("{\"loadingStyle\": "); }, "not valid JSON"},
        {"settings of another shape", [&] { Install("[1, 2]"); }, "not a settings object"},
    };
    // Each case breaks the folder at a later point than the one before: the folder itself, its
    // kind, Resources, the settings file, its syntax, its shape.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Removes what the previous case built; otherwise "no settings" could find a leftover from
        // its neighbour.
        fs::remove_all(root_ / "prefix/share", ec);
        c.make();
        std::string error;
        EXPECT_EQ(engine::FindAssetFolder("", bin(), "../share/magbots", error), "");
        EXPECT_NE(error.find(where.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
    std::string error;
    // With neither an option nor a program folder there is nowhere to look, so the message has to
    // mention the option.
    EXPECT_EQ(engine::FindAssetFolder("", {}, "../share/magbots", error), "");
    EXPECT_NE(error.find("--assets"), std::string::npos) << error;
}

TEST_F(AssetFolderTest, TheProgramFolderIsWhereTheRunningProgramIs) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    // The argument makes no difference here: null and a made-up name both give the folder of the
    // running executable.
    EXPECT_EQ(engine::ProgramFolder(nullptr), self.parent_path());
    EXPECT_EQ(engine::ProgramFolder("whatever"), self.parent_path());
}

}  // namespace
