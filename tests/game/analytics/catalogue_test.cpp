/*
 * Checks the parameters and reports the catalogue produces for levels, tutorials and the example
 * event. The plain tests compare ordered name and value pairs. The fixture tests install a
 * recorder as the analytics clients, call a report function and read back which client received
 * which call, in order. A level start returns an object that has to be kept and passed to the
 * matching level end, or the publisher hears nothing of the end.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "analytics_test_util.h"
#include "game/analytics/AnalyticsCatalogue.h"

namespace {

using analyticstest::AnalyticsFixture;
using game::AnalyticsCall;
using game::AnalyticsCatalogue;
using game::EventParams;
using game::EventValue;
using game::LevelReport;
using Client = AnalyticsCall::Client;

EventValue I(int v) {
    return EventValue{v};
}
EventValue S(const char* v) {
    return EventValue{std::string(v)};
}

// Copying into a vector makes the comparison cover the order of the entries as well as their
// values.
std::vector<std::pair<std::string, EventValue>> Entries(const EventParams& p) {
    return {p.begin(), p.end()};
}

TEST(AnalyticsCatalogue, LevelStartParametersInTheirOrder) {
    const LevelReport level{.levelNumber = 12, .levelName = 4, .levelCount = 30, .loops = 1};
    // `level_loop` counts from one, so one finished loop is reported as 2. `level_random` is the
    // text "False", not a number.
    const std::vector<std::pair<std::string, EventValue>> expected = {
        {"level_number", I(12)}, {"level_name", I(4)},         {"level_count", I(30)},
        {"level_loop", I(2)},    {"level_random", S("False")}, {"level_type", S("normal")},
    };
    EXPECT_EQ(Entries(AnalyticsCatalogue::LevelStartParams(level)), expected);
}

TEST(AnalyticsCatalogue, LevelEndParametersInTheirOrderForWinAndLoss) {
    const LevelReport level{.levelNumber = 3, .levelName = 3, .levelCount = 5, .loops = 0};
    for (bool win : {true, false}) {
        // Win and loss differ in `result` alone; `progress` is 100 even for a loss.
        const std::vector<std::pair<std::string, EventValue>> expected = {
            {"level_number", I(3)},
            {"level_name", I(3)},
            {"level_count", I(5)},
            {"level_loop", I(1)},
            {"result", S(win ? "win" : "lose")},
            {"continue", I(0)},
            {"level_random", S("False")},
            {"level_type", S("normal")},
            {"progress", I(100)},
        };
        EXPECT_EQ(Entries(AnalyticsCatalogue::LevelEndParams(level, win)), expected) << win;
    }
}

TEST(AnalyticsCatalogue, TutorialExampleAndStartNames) {
    const std::vector<std::pair<std::string, EventValue>> tutorial = {{"level_number", I(1)},
                                                                      {"step_name", S("tutorial2")}};
    EXPECT_EQ(Entries(AnalyticsCatalogue::TutorialParams(1, "tutorial2")), tutorial);
    const std::vector<std::pair<std::string, EventValue>> example = {{"level_number", I(8)}};
    EXPECT_EQ(Entries(AnalyticsCatalogue::ExampleParams(8)), example);
    EXPECT_EQ(AnalyticsCatalogue::LevelStartName(1), "levelStart_0001");
    // Four digits are a minimum, so a longer number is written out whole.
    EXPECT_EQ(AnalyticsCatalogue::LevelStartName(25000), "levelStart_25000");
}

using CatalogueReports = AnalyticsFixture;

// Level 1 on a fresh save: the director has raised levelStarts from 0 to 1; the end sends it again.
TEST_F(CatalogueReports, FirstLevelStartAndLossReachEachClientInOrder) {
    // The dispatcher carries the level clock; without it the end report would give a time of 0.
    AddDispatcher();
    const LevelReport level{.levelNumber = 1, .levelName = 1, .levelCount = 1, .loops = 0};
    // The result is held here for the whole level and lent to the end report as a raw pointer.
    auto levelEvent = AnalyticsCatalogue::ReportLevelStart(level, /*publisherLevel=*/1);
    ASSERT_NE(levelEvent, nullptr);
    Frames(600);  // 10 s
    AnalyticsCatalogue::ReportLevelEnd(level, /*win=*/false, levelEvent.get());

    const auto& calls = recorder->calls;
    // Four calls come from the start, two of them for the publisher (fetching the level and
    // starting it), and three from the end. The assertion stops the test before a short list is
    // indexed.
    ASSERT_EQ(calls.size(), 7u);
    // Start: social app event, progression start, publisher level object.
    EXPECT_EQ(calls[0].client, Client::Social);
    EXPECT_EQ(calls[0].name, "levelStart");
    EXPECT_EQ(calls[0].params, AnalyticsCatalogue::LevelStartParams(level));
    EXPECT_EQ(calls[0].params.Text("level_count"), "1");
    EXPECT_EQ(calls[1].client, Client::Progression);
    EXPECT_EQ(calls[1].status, game::ProgressionStatus::Start);
    EXPECT_EQ(calls[1].name, "levelStart_0001");
    EXPECT_EQ(calls[2].call, "GetLevel");
    EXPECT_EQ(calls[2].level, 1);
    EXPECT_EQ(calls[3].call, "ProgressionStart");
    EXPECT_EQ(calls[3].level, 1);
    // End: social app event with "time" last, progression fail, publisher failed.
    EXPECT_EQ(calls[4].client, Client::Social);
    EXPECT_EQ(calls[4].name, "levelFinish");
    const EventParams& end = calls[4].params;
    // The nine level end parameters plus the time added on sending make ten, so the time sits at
    // index 9.
    ASSERT_EQ(end.size(), 10u);
    EXPECT_EQ(end.Text("level_count"), "1");
    EXPECT_EQ(end.Text("result"), "lose");
    EXPECT_EQ(end.Text("progress"), "100");
    EXPECT_EQ(end[9].first, "time");
    // 600 frames of 1/60 s, reported in whole seconds.
    EXPECT_EQ(end.Text("time"), "10");
    EXPECT_EQ(calls[5].status, game::ProgressionStatus::Fail);
    EXPECT_EQ(calls[5].name, "levelFail_0001");
    EXPECT_EQ(calls[6].client, Client::Publisher);
    EXPECT_EQ(calls[6].call, "ProgressionFailed");
    EXPECT_EQ(calls[6].level, 1);
}

TEST_F(CatalogueReports, WinCompletesTheKeptPublisherLevel) {
    const LevelReport level{.levelNumber = 10000, .levelName = 2, .levelCount = 9, .loops = 3};
    auto levelEvent = AnalyticsCatalogue::ReportLevelStart(level, 10000);
    // Only the recording is emptied, so the indexes below start at the end report; the level
    // object stays alive in `levelEvent`.
    recorder->calls.clear();
    AnalyticsCatalogue::ReportLevelEnd(level, true, levelEvent.get());
    ASSERT_EQ(recorder->calls.size(), 3u);
    EXPECT_EQ(recorder->calls[0].params.Text("result"), "win");
    // `loops` is 3 and the report counts from one.
    EXPECT_EQ(recorder->calls[0].params.Text("level_loop"), "4");
    EXPECT_EQ(recorder->calls[1].status, game::ProgressionStatus::Complete);
    EXPECT_EQ(recorder->calls[1].name, "levelComplete_10000");
    EXPECT_EQ(recorder->calls[2].call, "ProgressionComplete");
    EXPECT_EQ(recorder->calls[2].level, 10000);
}

TEST_F(CatalogueReports, EndWithoutAKeptLevelObjectSkipsOnlyThePublisher) {
    // Null is an accepted argument: the social and progression reports still go out, and the
    // publisher is skipped.
    AnalyticsCatalogue::ReportLevelEnd(LevelReport{}, true, nullptr);
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->Of(Client::Publisher).size(), 0u);
}

TEST_F(CatalogueReports, TutorialAndExampleReportsSendOnceAndEchoTwice) {
    engine::Log::Capture cap;
    AnalyticsCatalogue::ReportTutorial(1, "tutorial1");
    AnalyticsCatalogue::ReportCustomExample(2);
    // Each report makes two client calls, the design event and then the app event, so the tutorial
    // owns 0 and 1 and the example 2 and 3.
    ASSERT_EQ(recorder->calls.size(), 4u);
    EXPECT_EQ(recorder->calls[0].call, "DesignEvent");
    EXPECT_EQ(recorder->calls[0].name, "tutorial");
    EXPECT_EQ(recorder->calls[0].params.Text("step_name"), "tutorial1");
    EXPECT_EQ(recorder->calls[1].call, "LogAppEvent");
    EXPECT_EQ(recorder->calls[2].name, "exampleEventName");
    EXPECT_EQ(recorder->calls[3].params.Text("level_number"), "2");
    // Each report is also echoed twice, first with its parameters and then by name alone. The echo
    // by name reaches no client, which is why the call count above stays at four.
    ASSERT_EQ(cap.lines().size(), 4u);
    EXPECT_EQ(cap.lines()[0].text, "tutorial\nlevel_number = 1\nstep_name = tutorial1\n");
    EXPECT_EQ(cap.lines()[1].text, "tutorial\n");
    EXPECT_EQ(cap.lines()[3].text, "exampleEventName\n");
}

}  // namespace
