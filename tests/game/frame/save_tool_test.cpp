// The savetool program, run as a player's support person would run it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/frame/SaveData.h"
#include "game/frame/SaveFile.h"
#include "save_test_util.h"

#ifdef MAGBOTS_SAVETOOL

namespace {

namespace fs = std::filesystem;

// Runs the savetool executable through the shell and checks its exit codes and standard output,
// then cross-checks the files it writes with the game's own loader in this process. Each test
// hands a command line to RunTool and reads the RunResult, working on the path_ of its own
// temporary folder, so no test sees another's file. The tests are compiled only when
// MAGBOTS_SAVETOOL is defined, since that macro supplies the program's path.
struct RunResult {
    // Stays -1 when popen fails, and is set to -1 when the shell ends by a signal; a normal exit
    // gives 0 to 255, so the two can't be confused.
    int exitCode = -1;
    std::string out;  // standard output only
};

// Runs savetool with `args` (already shell-quoted where needed); stderr is discarded.
RunResult RunTool(const std::string& args) {
    // Only the program path is quoted here; `args` reaches the shell as it is, so callers quote
    // their own paths.
    const std::string command = std::string("'") + MAGBOTS_SAVETOOL + "' " + args + " 2>/dev/null";
    RunResult r;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 512> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    // pclose waits for the child and returns a wait status, not the exit code, hence the decoding
    // below.
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class SaveToolTest : public savetest::SaveFolderTest {};

TEST_F(SaveToolTest, WriteThenShow) {
    ASSERT_EQ(
        RunTool("write '" + path_ + "' money=1234 level=3 privacyPolicyAccepted=true attemp=-7").exitCode, 0);
    const RunResult shown = RunTool("show '" + path_ + "'");
    ASSERT_EQ(shown.exitCode, 0);
    const auto j = nlohmann::ordered_json::parse(shown.out);
    EXPECT_EQ(j, game::SaveDataToJson([] {
                  game::SaveData d;
                  d.money = 1234;
                  d.level = 3;
                  d.privacyPolicyAccepted = true;
                  d.attemp = -7;
                  return d;
              }()));
    EXPECT_TRUE(j["upgradeLevels"].is_null());
    EXPECT_EQ(game::LoadSaveFile(path_).data.money, 1234);
    ASSERT_EQ(RunTool("write '" + path_ + "' money=1234 level=3").exitCode, 0);
    const RunResult checked = RunTool("check '" + path_ + "'");
    EXPECT_EQ(checked.out, "ok\n");
    EXPECT_EQ(checked.exitCode, 0);
}

// A record that decodes but holds numbers the game never reaches is not "ok": check names each one
// (the game reads it brought into range), show prints the values as stored.
TEST_F(SaveToolTest, CheckReportsValuesOutOfRange) {
    struct Case {
        const char* fields;
        std::string out;
    };
    const Case cases[] = {
        {"level=1426063363", "out of range: level 1426063363 is outside 0..999999; read as 999999\n"},
        {"money=-5", "out of range: money -5 is outside 0..2147483647; read as 0\n"},
        {"tutorial=7 attemp=-1",
         "out of range: tutorial 7 is outside 0..3; read as 3\nout of range: attemp -1 is outside 0..2147483647; "
         "read as 0\n"},
        {"upg_CapLvl=2147483647", "out of range: upg_CapLvl 2147483647 is outside 0..10000; read as 10000\n"},
        {"levelStarts=2147483647 level=999999", "ok\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunTool("write '" + path_ + "' " + c.fields).exitCode, 0) << c.fields;
        const RunResult checked = RunTool("check '" + path_ + "'");
        EXPECT_EQ(checked.out, c.out) << c.fields;
        EXPECT_EQ(checked.exitCode, c.out == "ok\n" ? 0 : 1) << c.fields;
        EXPECT_EQ(RunTool("show '" + path_ + "'").exitCode, 0) << c.fields;
    }
}

TEST_F(SaveToolTest, WriteStartsFromADefaultRecord) {
    ASSERT_EQ(RunTool("write '" + path_ + "' level=9").exitCode, 0);
    // The second write must not carry over level=9 from the first.
    ASSERT_EQ(RunTool("write '" + path_ + "' tutorial=2").exitCode, 0);
    const game::SaveLoadResult r = game::InspectSaveFile(path_);
    ASSERT_EQ(r.status, game::SaveLoadStatus::Loaded);
    game::SaveData expected;
    expected.tutorial = 2;
    EXPECT_EQ(r.data, expected);
}

TEST_F(SaveToolTest, DamagedFileIsReportedAndLeftInPlace) {
    {
        // The inner scope closes the stream, so the bytes are on disk before the tool starts.
        std::ofstream out(path_, std::ios::binary);
        out << "not a save";
    }
    const RunResult checked = RunTool("check '" + path_ + "'");
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.out, "ok\n");
    EXPECT_FALSE(checked.out.empty());
    EXPECT_EQ(RunTool("show '" + path_ + "'").exitCode, 1);
    EXPECT_TRUE(fs::exists(path_));
    EXPECT_FALSE(fs::exists(path_ + ".damaged"));
    EXPECT_EQ(RunTool("check '" + dir_ + "/absent.data'").exitCode, 1);
}

TEST_F(SaveToolTest, UsageErrors) {
    struct Case {
        std::string args;
        int exitCode;
    };
    // Exit code 2 means a bad command line, as opposed to 1 for a file that can't be read.
    const Case cases[] = {
        {"", 2},
        {"--help", 0},
        {"frobnicate x", 2},
        {"show", 2},
        {"show a b", 2},
        {"write '" + path_ + "' nosuch=1", 2},
        {"write '" + path_ + "' money=lots", 2},
        {"write '" + path_ + "' money", 2},
        {"write '" + path_ + "' privacyPolicyAccepted=maybe", 2},
        {"write '" + path_ + "' upgradeLevels=5", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(RunTool(c.args).exitCode, c.exitCode) << c.args;
    EXPECT_FALSE(fs::exists(path_)) << "a refused write must not create the file";
    EXPECT_NE(RunTool("--help").out.find("usage"), std::string::npos);
}

}  // namespace

#endif  // MAGBOTS_SAVETOOL
