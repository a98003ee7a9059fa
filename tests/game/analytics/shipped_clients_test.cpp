/*
 * Sends analytics calls through the shipped clients and reads back the JSON lines they leave in
 * progression.jsonl, social.jsonl and publisher.jsonl under the data folder's analytics directory.
 * The installed clients are process-wide, so every test starts from a reset and ends with one. The
 * fixture gives each test a temporary data folder of its own, which keeps line counts exact. The
 * remaining tests run without a usable folder or without clients, where calls must still go
 * through.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "analytics_test_util.h"
#include "game/analytics/AnalyticsCatalogue.h"

namespace {

namespace fs = std::filesystem;
using game::Analytics;
using game::AnalyticsCatalogue;
using game::EventParams;
using game::LevelReport;
using Json = nlohmann::ordered_json;

// A fresh folder under the system's temporary directory, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp creates the folder and overwrites the six trailing X characters in place, so it
        // needs this writable string and the final name is read back from it. A constructor cannot
        // use ASSERT macros, hence ADD_FAILURE.
        std::string pattern = (fs::temp_directory_path() / "magbots-analytics-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that does not exist gives an empty vector, so a missing log shows up as a wrong size. A
// blank or half-written line makes parse throw, which fails the test.
std::vector<Json> ReadLines(const fs::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(Json::parse(line));
    return out;
}

class ShippedClients : public ::testing::Test {
protected:
    ShippedClients() : platform(Options(folder.path().string())), eng(platform, {MAGBOTS_ASSET_DIR}) {
        analyticstest::ResetAnalyticsProcess();
    }
    ~ShippedClients() override { analyticstest::ResetAnalyticsProcess(); }

    // Static because it runs in the constructor's initialiser list, before platform exists.
    static engine::HeadlessPlatform::Options Options(std::string dataFolder) {
        engine::HeadlessPlatform::Options o;
        o.dataFolder = std::move(dataFolder);
        return o;
    }
    fs::path File(const char* name) const { return folder.path() / "analytics" / name; }

    // The order of these three members matters: platform is built from the folder's path and eng
    // from platform. Destruction runs in reverse, so the folder is removed after both are gone.
    TempFolder folder;
    engine::HeadlessPlatform platform;
    engine::Engine eng;
};

TEST_F(ShippedClients, OneJsonLinePerCallWithParametersInOrder) {
    Analytics::UseShippedClients(platform);
    const LevelReport level{.levelNumber = 7, .levelName = 2, .levelCount = 11, .loops = 0};
    // The returned level object is handed on to ReportLevelEnd, which is how the publisher's log
    // gets its ProgressionComplete for the same level 7.
    auto levelEvent = AnalyticsCatalogue::ReportLevelStart(level, 7);
    AnalyticsCatalogue::ReportLevelEnd(level, true, levelEvent.get());
    AnalyticsCatalogue::ReportTutorial(7, "step");

    const auto progression = ReadLines(File("progression.jsonl"));
    ASSERT_EQ(progression.size(), 3u);
    // Json is the ordered variant, so comparing whole objects also checks the order of their keys.
    // Level 7 appears in the name padded to four digits, 0007.
    EXPECT_EQ(progression[0], Json::parse(R"({"call":"ProgressionEvent","status":1,"statusName":"Start",
                                              "name":"levelStart_0007"})"));
    EXPECT_EQ(progression[1]["status"], 2);
    EXPECT_EQ(progression[1]["name"], "levelComplete_0007");
    EXPECT_EQ(progression[2], Json::parse(R"({"call":"DesignEvent","name":"tutorial",
                                              "fields":[["level_number",7],["step_name","step"]],
                                              "mergeFields":false})"));

    const auto social = ReadLines(File("social.jsonl"));
    ASSERT_EQ(social.size(), 3u);
    // Parameters are written as an array of name and value pairs, which keeps their order. The
    // report's loops of 0 comes out as level_loop 1, and level_random is the text "False", not a
    // JSON boolean.
    EXPECT_EQ(social[0], Json::parse(R"({"call":"LogAppEvent","name":"levelStart","valueToSum":null,
        "parameters":[["level_number",7],["level_name",2],["level_count",11],["level_loop",1],
                      ["level_random","False"],["level_type","normal"]]})"));
    EXPECT_EQ(social[1]["name"], "levelFinish");
    const Json& end = social[1]["parameters"];
    // The end event has ten parameters; result is at index 4 and time is last, at index 9. Just
    // the name of time is compared, not its value.
    ASSERT_EQ(end.size(), 10u);
    EXPECT_EQ(end[4], Json::parse(R"(["result","win"])"));
    EXPECT_EQ(end[9][0], "time");
    EXPECT_EQ(social[2]["name"], "tutorial");

    const auto publisher = ReadLines(File("publisher.jsonl"));
    ASSERT_EQ(publisher.size(), 3u);
    EXPECT_EQ(publisher[0], Json::parse(R"({"call":"GetLevel","level":7})"));
    EXPECT_EQ(publisher[1], Json::parse(R"({"call":"ProgressionStart","level":7})"));
    EXPECT_EQ(publisher[2], Json::parse(R"({"call":"ProgressionComplete","level":7})"));
}

TEST_F(ShippedClients, LinesAreOnDiskAtOnceAndALaterRunAppends) {
    Analytics::UseShippedClients(platform);
    game::EventScript::LevelEnd(1, false);
    // Flushed per line: readable while the client still holds the file open.
    ASSERT_EQ(ReadLines(File("progression.jsonl")).size(), 1u);
    // Dropping the clients makes the next UseShippedClients start with new ones on the same
    // folder. Finding both levelFail_0001 and levelComplete_0002 afterwards proves that the
    // existing file is extended, not truncated.
    Analytics::ResetClients();
    Analytics::UseShippedClients(platform);  // as a new process would
    game::EventScript::LevelEnd(2, true);
    const auto lines = ReadLines(File("progression.jsonl"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "levelFail_0001");
    EXPECT_EQ(lines[1]["name"], "levelComplete_0002");
}

TEST_F(ShippedClients, StartClientsInstallsTheShippedOnesAndInitialisesSocialThenProgression) {
    Analytics::StartClients(platform);
    EXPECT_TRUE(Analytics::HasClients());
    // Comparing the whole file shows that Initialize is its one line. Two separate files cannot
    // show which client came first; the next test checks that with a single recorder that sees
    // both.
    EXPECT_EQ(
        ReadLines(File("social.jsonl")),
        std::vector<Json>{Json::parse(R"({"call":"Initialize","appId":"magbots-app","locale":"en_US"})")});
    EXPECT_EQ(ReadLines(File("progression.jsonl")),
              std::vector<Json>{Json::parse(R"({"call":"Initialize"})")});
}

TEST_F(ShippedClients, StartClientsKeepsClientsInstalledBefore) {
    auto recorder = std::make_shared<game::AnalyticsRecorder>();
    // Installed before StartClients, which must then initialise the recorder instead of replacing
    // it. Had the shipped clients been used, their Initialize lines would have created the
    // analytics folder checked for at the end.
    game::AnalyticsRecorder::Install(recorder);
    Analytics::StartClients(platform);
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].client, game::AnalyticsCall::Client::Social);
    EXPECT_EQ(recorder->calls[0].name, "magbots-app");
    EXPECT_EQ(recorder->calls[0].locale, "en_US");
    EXPECT_EQ(recorder->calls[1].client, game::AnalyticsCall::Client::Progression);
    EXPECT_EQ(recorder->calls[1].call, "Initialize");
    EXPECT_FALSE(fs::exists(folder.path() / "analytics"));
}

TEST_F(ShippedClients, BadUtf8InANameIsWrittenReplacedNotThrown) {
    Analytics::UseShippedClients(platform);
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, and the JSON library's default dump
    // throws on them. Both the event name and a parameter key carry one, so the writer has to
    // replace bad bytes in either place.
    EXPECT_NO_THROW(
        game::EventScript::CustomEvent("bad\xff name", EventParams{{"k\xfe", game::EventValue{1}}}));
    const auto lines = ReadLines(File("social.jsonl"));
    ASSERT_EQ(lines.size(), 1u);
    // The single bad byte becomes U+FFFD, which is the three bytes EF BF BD in UTF-8.
    EXPECT_EQ(lines[0]["name"], "bad\xEF\xBF\xBD name");
}

TEST(ShippedClientsFailure, NoDataFolderWarnsOncePerFileAndDropsTheReports) {
    analyticstest::ResetAnalyticsProcess();
    engine::HeadlessPlatform platform;  // no data folder
    Analytics::UseShippedClients(platform);
    engine::Log::Capture cap;
    // Three reports aimed at the same file give one warning in total. A second file being touched
    // would add a warning of its own and break the count.
    for (int i = 0; i < 3; ++i) game::EventScript::LevelEnd(i, true);
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(cap.Contains("Analytics: no data folder; progression.jsonl is not written",
                             engine::LogLevel::Warning));
    analyticstest::ResetAnalyticsProcess();
}

TEST(ShippedClientsFailure, UnwritableFolderWarnsOnceAndGoesOn) {
    analyticstest::ResetAnalyticsProcess();
    TempFolder folder;
    const fs::path notAFolder = folder.path() / "file";
    // The temporary stream closes at the end of this statement, so the file exists before its path
    // is used as the data folder.
    std::ofstream(notAFolder) << "x";
    engine::HeadlessPlatform::Options o;
    o.dataFolder = notAFolder.string();  // a regular file: nothing can be created under it
    engine::HeadlessPlatform platform(o);
    Analytics::UseShippedClients(platform);
    engine::Log::Capture cap;
    // GetLevel must return a usable object even though its line cannot be written. Together with
    // the two calls on it, that makes three failed writes to the publisher's file and one warning.
    auto level = Analytics::publisher().GetLevel(3);
    ASSERT_NE(level, nullptr);
    level->ProgressionStart();
    level->ProgressionFailed();
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(cap.Contains("Analytics: cannot open", engine::LogLevel::Warning));
    analyticstest::ResetAnalyticsProcess();
}

TEST(ShippedClientsFailure, NullClientsBeforeBootAcceptEveryCall) {
    analyticstest::ResetAnalyticsProcess();
    EXPECT_FALSE(Analytics::HasClients());
    // With no clients installed a non-null level still comes back, so callers can pass level.get()
    // on without a check.
    auto level = AnalyticsCatalogue::ReportLevelStart(LevelReport{}, 1);
    ASSERT_NE(level, nullptr);
    AnalyticsCatalogue::ReportLevelEnd(LevelReport{}, false, level.get());
    analyticstest::ResetAnalyticsProcess();
}

}  // namespace
