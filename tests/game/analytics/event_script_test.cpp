/*
 * Checks the event dispatcher, whose static functions turn level and custom events into client
 * calls and log echoes. Reports go out even when no dispatcher component exists; the component
 * adds the level clock. Tests that measure time therefore add a dispatcher first, then start a
 * level, run frames and end it. The fixture resets the process-wide state around each test and
 * records the client calls in order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics_test_util.h"
#include "game/analytics/EventScript.h"
#include "game/frame/SA.h"

namespace {

using analyticstest::AnalyticsFixture;
using game::AnalyticsCall;
using game::EventParams;
using game::EventScript;
using game::ProgressionStatus;
using Client = AnalyticsCall::Client;

using EventScriptTest = AnalyticsFixture;

// ---- level names ------------------------------------------------------------------------------

TEST(EventScriptFormat, LevelNumbersHaveAtLeastFourDigits) {
    struct Case {
        std::int64_t level;
        const char* text;
    };
    // Padding counts digits and not the sign: -7 becomes "-0007", where `%04d` would give "-007".
    // The magnitude in the last row does not fit a 32-bit int, so negating it in that width would
    // overflow.
    const Case cases[] = {
        {0, "0000"},
        {1, "0001"},
        {7, "0007"},
        {42, "0042"},
        {999, "0999"},
        {9999, "9999"},
        {10000, "10000"},
        {123456, "123456"},
        {-7, "-0007"},
        {-12345, "-12345"},
        {2147483647, "2147483647"},
        {-2147483648LL, "-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(EventScript::FormatLevelNumber(c.level), c.text) << c.level;
}

TEST_F(EventScriptTest, LevelEndByNumberSendsCompleteOrFailWithTheFourDigitName) {
    struct Case {
        int level;
        bool win;
        ProgressionStatus status;
        const char* name;
    };
    const Case cases[] = {
        {7, true, ProgressionStatus::Complete, "levelComplete_0007"},
        {7, false, ProgressionStatus::Fail, "levelFail_0007"},
        {1, false, ProgressionStatus::Fail, "levelFail_0001"},
        {10000, true, ProgressionStatus::Complete, "levelComplete_10000"},
        {123456, false, ProgressionStatus::Fail, "levelFail_123456"},
    };
    for (const Case& c : cases) {
        // Emptied on each pass, so index 0 is the call made by this case.
        recorder->calls.clear();
        EventScript::LevelEnd(c.level, c.win);
        ASSERT_EQ(recorder->calls.size(), 1u) << c.name;
        const AnalyticsCall& call = recorder->calls[0];
        EXPECT_EQ(call.client, Client::Progression);
        EXPECT_EQ(call.call, "ProgressionEvent");
        EXPECT_EQ(call.status, c.status);
        EXPECT_EQ(call.name, c.name);
    }
}

// ---- what each client receives ----------------------------------------------------------------

TEST_F(EventScriptTest, LevelStartWithParametersIsASocialAppEventOnly) {
    AddDispatcher();
    EventParams p;
    p.Set("level_number", 3).Set("level_type", "normal");
    EventScript::LevelStart(p);
    ASSERT_EQ(recorder->calls.size(), 1u);
    const AnalyticsCall& c = recorder->calls[0];
    EXPECT_EQ(c.client, Client::Social);
    EXPECT_EQ(c.call, "LogAppEvent");
    EXPECT_EQ(c.name, "levelStart");
    EXPECT_FALSE(c.valueToSum.has_value());
    EXPECT_EQ(c.params, p);
}

TEST_F(EventScriptTest, LevelStartByNameIsAProgressionStartOnly) {
    // The string picks the overload that reports to the progression client; the overload taking
    // parameters reports to the social client instead.
    EventScript::LevelStart(std::string("levelStart_0001"));
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].client, Client::Progression);
    EXPECT_EQ(recorder->calls[0].status, ProgressionStatus::Start);
    EXPECT_EQ(recorder->calls[0].name, "levelStart_0001");
}

TEST_F(EventScriptTest, LevelEndAppendsTimeAndSendsLevelFinish) {
    AddDispatcher();
    // Starting by name starts the clock just as starting with parameters does.
    EventScript::LevelStart(std::string("levelStart_0001"));
    Frames(150);  // 2.5 s
    EventParams p;
    p.Set("level_number", 1).Set("result", "lose").Set("progress", 100);
    EventScript::LevelEnd(p);
    ASSERT_EQ(recorder->calls.size(), 2u);
    const AnalyticsCall& c = recorder->calls[1];
    EXPECT_EQ(c.client, Client::Social);
    EXPECT_EQ(c.name, "levelFinish");
    ASSERT_EQ(c.params.size(), 4u);
    EXPECT_EQ(c.params[3].first, "time");
    // The 2.5 s are cut to whole seconds, not rounded, and sent as an integer.
    EXPECT_EQ(c.params[3].second, game::EventValue{2});
    EXPECT_EQ(c.params[0].first, "level_number");
}

TEST_F(EventScriptTest, LevelEndReplacesATimeTheCallerAlreadySet) {
    AddDispatcher();
    EventScript::LevelStart(std::string("s"));
    Frames(60);
    EventParams p;
    p.Set("time", 999).Set("result", "win");
    EventScript::LevelEnd(p);
    const EventParams& sent = recorder->calls.back().params;
    // The caller's 999 is overwritten in its own entry, so the count stays at two; 60 frames give
    // 1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.Text("time"), "1");
}

TEST_F(EventScriptTest, LevelEndWithoutResultIsReportedAsFailedWithAWarning) {
    engine::Log::Capture cap;
    EventParams p;
    p.Set("level_number", 2);
    EventScript::LevelEnd(p);
    // A missing result does not hold the report back: it is still sent, and the warning comes on
    // top.
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].name, "levelFinish");
    EXPECT_EQ(recorder->calls[0].params.Text("time"), "0");  // no dispatcher: no clock
    EXPECT_TRUE(cap.Contains("EventScript: level end without \"result\"", engine::LogLevel::Warning));
}

TEST_F(EventScriptTest, CustomEventWithParametersIsADesignAndASocialEvent) {
    EventParams p;
    p.Set("level_number", 1).Set("step_name", "joystick");
    EventScript::CustomEvent("tutorial", p);
    // The design event goes first, then the social event, both with the same parameters.
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].client, Client::Progression);
    EXPECT_EQ(recorder->calls[0].call, "DesignEvent");
    EXPECT_EQ(recorder->calls[0].name, "tutorial");
    EXPECT_EQ(recorder->calls[0].params, p);
    EXPECT_FALSE(recorder->calls[0].mergeFields);
    EXPECT_EQ(recorder->calls[1].client, Client::Social);
    EXPECT_EQ(recorder->calls[1].name, "tutorial");
    EXPECT_EQ(recorder->calls[1].params, p);
}

TEST_F(EventScriptTest, CustomEventByNameReachesNoClientButIsEchoed) {
    engine::Log::Capture cap;
    // Without parameters this overload writes the echo and nothing else.
    EventScript::CustomEvent("tutorial");
    EXPECT_TRUE(recorder->calls.empty());
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0].text, "tutorial\n");
}

TEST_F(EventScriptTest, PlaceholdersReachNoClient) {
    EventScript::LoadSceneFinished();
    EventScript::ShowBanner();
    EventScript::HideBanner();
    EXPECT_TRUE(recorder->calls.empty());
}

// ---- debug echo --------------------------------------------------------------------------------

TEST_F(EventScriptTest, EchoWritesTitleThenOneKeyValueLinePerParameterAtInfoLevel) {
    AddDispatcher();
    engine::Log::Capture cap;
    EventParams p;
    p.Set("level_number", 1).Set("level_random", "False").Set("missing", game::EventValue{});
    EventScript::LevelStart(p);
    EventScript::LevelStart(std::string("levelStart_0001"));
    EventScript::LevelEnd(3, true);
    ASSERT_EQ(cap.lines().size(), 3u);
    EXPECT_EQ(cap.lines()[0].level, engine::LogLevel::Info);
    // The echo's title is "level_start" although the client receives "levelStart". An empty value
    // still gets its line, with nothing after the equals sign.
    EXPECT_EQ(cap.lines()[0].text, "level_start\nlevel_number = 1\nlevel_random = False\nmissing = \n");
    EXPECT_EQ(cap.lines()[1].text, "levelStart_0001\n");
    EXPECT_EQ(cap.lines()[2].text, "levelComplete_0003\n");

    cap.Clear();
    EventParams end;
    end.Set("result", "win");
    // The time is added before the echo is written, so it shows up here; no frame has run since
    // the start, hence 0.
    EventScript::LevelEnd(end);
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0].text, "level_finish\nresult = win\ntime = 0\n");
}

TEST_F(EventScriptTest, NoEchoWhenDebugIsOff) {
    EventScript::debug = false;
    engine::Log::Capture cap;
    EventScript::CustomEvent("x", EventParams{{"a", game::EventValue{1}}});
    EventScript::LevelEnd(1, false);
    EXPECT_TRUE(cap.lines().empty());
    // Two calls from the custom event, design and social, and one from the level end.
    EXPECT_EQ(recorder->calls.size(), 3u);  // the clients still hear it
}

// ---- level clock -------------------------------------------------------------------------------

TEST_F(EventScriptTest, LevelClockCountsRealTimeWhateverTheTimeScale) {
    AddDispatcher();
    EventScript::LevelStart(std::string("levelStart_0001"));
    // 774 frames of 1/60 s = 12.9 s of real time; game time runs slower, then stops.
    Frames(200);
    eng.time().timeScale = 0.25f;
    Frames(300);
    eng.time().timeScale = 0.0f;
    Frames(274);
    EventScript::LevelEnd(EventParams{{"result", game::EventValue{std::string("win")}}});
    // 12.9 s are cut to 12. A clock on scaled time would have counted 200/60 + 300/60 × 0.25,
    // about 4.6 s, and reported 4.
    EXPECT_EQ(recorder->calls.back().params.Text("time"), "12");
}

TEST_F(EventScriptTest, LevelClockReachesAWholeSecondExactly) {
    EventScript& es = AddDispatcher();
    EventScript::LevelStart(std::string("s"));
    // Adding 1/60 s 780 times in floating point can end just below 13, and cutting the fraction
    // would then report 12. The clock has to absorb that rounding error.
    Frames(780);  // 13 s
    EXPECT_NEAR(es._levelTime, 13.0f, 1e-3f);
    EventScript::LevelEnd(EventParams{{"result", game::EventValue{std::string("lose")}}});
    EXPECT_EQ(recorder->calls.back().params.Text("time"), "13");
}

TEST_F(EventScriptTest, LevelClockStopsAtLevelEndAndRestartsAtTheNextStart) {
    EventScript& es = AddDispatcher();
    EXPECT_FALSE(es._startCountLevelTime);
    Frames(30);
    EXPECT_EQ(es._levelTime, 0.0f);  // not running before a start

    EventScript::LevelStart(EventParams{});
    EXPECT_TRUE(es._startCountLevelTime);
    Frames(120);
    // A retry reload sends no end report; the next start resets the clock.
    EventScript::LevelStart(EventParams{});
    Frames(60);
    EventScript::LevelEnd(EventParams{{"result", game::EventValue{std::string("lose")}}});
    // Only the 60 frames since the second start count. Without the reset the 120 earlier frames
    // would make it 3.
    EXPECT_EQ(recorder->calls.back().params.Text("time"), "1");
    EXPECT_FALSE(es._startCountLevelTime);
    // Ending a level freezes the clock but does not clear it, so the value is compared with itself
    // after another second of frames.
    const float stopped = es._levelTime;
    Frames(60);
    EXPECT_EQ(es._levelTime, stopped);
}

TEST_F(EventScriptTest, LevelClockSurvivesASceneChangeOnThePersistentObject) {
    EventScript& es = AddDispatcher();
    // Without this the scene load below would destroy the dispatcher and its running clock.
    eng.scenes().DontDestroyOnLoad(es.gameObject());
    EventScript::LevelStart(std::string("s"));
    Frames(90);
    eng.scenes().LoadScene(0);
    Frames(90);
    ASSERT_EQ(EventScript::eventScript, &es);
    EventScript::LevelEnd(EventParams{{"result", game::EventValue{std::string("win")}}});
    // 90 frames on each side of the load make 3 s; a clock restarted by the load would report 1.
    EXPECT_EQ(recorder->calls.back().params.Text("time"), "3");
}

// ---- registration ------------------------------------------------------------------------------

TEST_F(EventScriptTest, ASecondDispatcherDisablesItselfAndNeverCountsTime) {
    EventScript& first = AddDispatcher("Boot");
    // The first dispatcher holds the static pointer, so the newcomer finds it taken and switches
    // itself off. That keeps a boot object created twice from replacing the running clock.
    EventScript& second = AddDispatcher("Boot (copy)");
    EXPECT_EQ(EventScript::eventScript, &first);
    EXPECT_TRUE(first.enabled());
    EXPECT_FALSE(second.enabled());
    EventScript::LevelStart(std::string("s"));
    Frames(60);
    // 60 frames are about one second; the lower limit leaves room for rounding.
    EXPECT_GT(first._levelTime, 0.9f);
    EXPECT_FALSE(second._startCountLevelTime);
    EXPECT_EQ(second._levelTime, 0.0f);
}

TEST_F(EventScriptTest, DestroyedDispatcherIsForgotten) {
    EventScript& es = AddDispatcher();
    eng.Destroy(es.gameObject());
    // One frame is run so that the destruction has gone through before the pointer is checked.
    Frames(1);
    // The static functions reach the clock through this pointer, so it must be null once the
    // component is gone, or the next start would use a dead object.
    EXPECT_EQ(EventScript::eventScript, nullptr);
    EventScript::LevelStart(std::string("s"));  // no dispatcher: still reported, no clock
    EXPECT_EQ(recorder->calls.size(), 1u);
}

// ---- scene hand-over ---------------------------------------------------------------------------

TEST_F(EventScriptTest, NextSceneEmptiesBothPlayEvents) {
    int started = 0, ended = 0;
    game::SA::onStart.Subscribe([&] { ++started; });
    game::SA::onEnd.Subscribe([&](bool) { ++ended; });
    // Subscribers are dropped without being called. Raising the emptied events afterwards is
    // allowed and does nothing, so both counters stay at 0 and no handler from the old scene
    // carries over into the next.
    EventScript::NextScene();
    EXPECT_TRUE(game::SA::onStart.empty());
    EXPECT_TRUE(game::SA::onEnd.empty());
    game::SA::onStart.Raise();
    game::SA::onEnd.Raise(true);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(ended, 0);
}

}  // namespace
