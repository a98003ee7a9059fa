// Headless platform: fixed clock, scripted input and dialog answers, recordings of device requests.
#include <filesystem>

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

using engine::AlertDialog;
using engine::HeadlessPlatform;
using engine::PlatformEvents;
using Answer = HeadlessPlatform::DialogAnswer;

// Exercises the in-memory platform that stands in for a device: its clock, its input and dialog
// queues, and its records of what was asked of it. PollEvents is the centre of it: each call moves
// the clock one step, hands over queued input and runs the callbacks of answered dialogs. Requests
// such as alerts, links and vibrations end up in public lists that the tests read back. The last
// tests cover log lines, where platforms replace a process-wide sink and must give it back
// whatever order they are destroyed in.
TEST(HeadlessPlatform, ClockAdvancesOneFramePerPoll) {
    HeadlessPlatform p;
    PlatformEvents e;
    EXPECT_DOUBLE_EQ(p.Now(), 0.0);
    p.PollEvents(e);
    EXPECT_DOUBLE_EQ(p.Now(), 1.0 / 60.0);
    // One poll has already run, so 59 more make 60 steps of 1/60, which is one second; the
    // tolerance allows for rounding.
    for (int i = 0; i < 59; ++i) p.PollEvents(e);
    EXPECT_NEAR(p.Now(), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(p.Now(), p.Now());  // reading does not advance
    p.SetFrameSeconds(0.5);
    p.PollEvents(e);
    // A new step size applies from the next poll and leaves elapsed time alone: 1.0 + 0.5.
    EXPECT_NEAR(p.Now(), 1.5, 1e-9);
    EXPECT_TRUE(p.headless());
    EXPECT_EQ(p.name(), "headless");
}

TEST(HeadlessPlatform, QueuedInputArrivesOnceInTheNextPoll) {
    HeadlessPlatform p;
    PlatformEvents e;
    p.QueuePointer({engine::PointerEvent::Phase::Down, 3, {10.0f, 20.0f}});
    p.QueueKey({engine::Key::Escape, true, false});
    p.QueueText("hé");
    p.PollEvents(e);
    ASSERT_EQ(e.pointers.size(), 1u);
    EXPECT_EQ(e.pointers[0].fingerId, 3);
    ASSERT_EQ(e.keys.size(), 1u);
    EXPECT_EQ(e.keys[0].key, engine::Key::Escape);
    EXPECT_EQ(e.text, "hé");
    EXPECT_FALSE(e.quit);
    // The same event object is reused, so the empty lists below prove that a poll replaces old
    // contents and does not add to them.
    p.PollEvents(e);
    EXPECT_TRUE(e.pointers.empty());
    EXPECT_TRUE(e.keys.empty());
    EXPECT_TRUE(e.text.empty());
    p.RequestQuit();
    p.PollEvents(e);
    EXPECT_TRUE(e.quit);
}

// Builds dialogs whose callbacks append "title:button" to one list, which shows both which
// callback ran and in what order. The callbacks hold a pointer to this object, so it must stay
// alive and in place until the last poll that may run one. The title is captured by value and does
// not depend on the caller's string.
struct DialogLog {
    std::vector<std::string> calls;
    AlertDialog Make(const std::string& title, bool neutral = true) {
        AlertDialog d;
        d.title = title;
        d.message = "m";
        d.positiveButton = "OK";
        // Without this the dialog has no neutral button text, although its neutral callback is
        // still set.
        if (neutral) d.neutralButton = "Later";
        d.onPositive = [this, title] { calls.push_back(title + ":positive"); };
        d.onNeutral = [this, title] { calls.push_back(title + ":neutral"); };
        d.onDismiss = [this, title] { calls.push_back(title + ":dismiss"); };
        return d;
    }
};

TEST(HeadlessPlatform, ScriptedAnswersCloseDialogsInOrderDuringTheNextPoll) {
    HeadlessPlatform p;
    PlatformEvents e;
    DialogLog log;
    // Answers may be queued before any dialog exists; they are used first in, first out, so
    // "first" gets Neutral and "second" gets Dismiss.
    p.QueueDialogAnswer(Answer::Neutral);
    p.QueueDialogAnswer(Answer::Dismiss);
    p.ShowAlert(log.Make("first"));
    p.ShowAlert(log.Make("second"));
    EXPECT_TRUE(log.calls.empty());  // never inside ShowAlert
    // A dialog with a scripted answer no longer counts as open, even though its callback has not
    // run yet.
    EXPECT_EQ(p.openDialogCount(), 0u);
    ASSERT_EQ(p.dialogsShown.size(), 2u);
    EXPECT_EQ(p.dialogsShown[0].title, "first");
    EXPECT_EQ(p.dialogsShown[1].neutralButton, "Later");
    p.PollEvents(e);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first:neutral", "second:dismiss"}));
    p.PollEvents(e);
    EXPECT_EQ(log.calls.size(), 2u);  // exactly one callback per dialog
}

TEST(HeadlessPlatform, UnansweredDialogStaysOpenUntilAnswered) {
    HeadlessPlatform p;
    PlatformEvents e;
    DialogLog log;
    EXPECT_FALSE(p.AnswerDialog(Answer::Positive));  // nothing open
    p.ShowAlert(log.Make("a"));
    p.ShowAlert(log.Make("b", false));
    // Polling alone must not close a dialog that has no answer.
    for (int i = 0; i < 3; ++i) p.PollEvents(e);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(p.openDialogCount(), 2u);
    EXPECT_TRUE(p.AnswerDialog(Answer::Positive));  // the oldest
    // AnswerDialog only settles the answer; the callback waits for the next poll, just as with
    // scripted answers.
    EXPECT_TRUE(log.calls.empty());
    p.PollEvents(e);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:positive"}));
    EXPECT_EQ(p.openDialogCount(), 1u);
    EXPECT_TRUE(p.AnswerDialog(Answer::Dismiss));
    p.PollEvents(e);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:positive", "b:dismiss"}));
    EXPECT_EQ(p.openDialogCount(), 0u);
}

TEST(HeadlessPlatform, DialogShownFromACallbackWithNoCallbackSetIsSafe) {
    HeadlessPlatform p;
    PlatformEvents e;
    DialogLog log;
    AlertDialog d = log.Make("outer");
    // Replaces the callback from Make with one that shows another dialog while PollEvents is still
    // running callbacks, so the platform's lists change in the middle of delivery.
    d.onPositive = [&] {
        log.calls.push_back("outer:positive");
        p.QueueDialogAnswer(Answer::Neutral);
        AlertDialog bare;  // no callbacks at all
        bare.title = "bare";
        p.ShowAlert(bare);
    };
    p.QueueDialogAnswer(Answer::Positive);
    p.ShowAlert(d);
    p.PollEvents(e);
    // A second poll gives the bare dialog time to be closed. Its neutral answer has no callback to
    // run, so the log keeps its single line.
    p.PollEvents(e);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"outer:positive"}));
    EXPECT_EQ(p.dialogsShown.size(), 2u);
}

TEST(HeadlessPlatform, OpensOnlyWebAddressesAndRecordsBoth) {
    HeadlessPlatform p;
    EXPECT_TRUE(p.OpenURL("https://example.com/privacy"));
    // The scheme is matched without regard to case, and the address is recorded as it was given.
    EXPECT_TRUE(p.OpenURL("HTTP://example.com"));
    EXPECT_FALSE(p.OpenURL("javascript:alert(1)"));
    EXPECT_FALSE(p.OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(p.OpenURL(""));
    EXPECT_EQ(p.urlsOpened, (std::vector<std::string>{"https://example.com/privacy", "HTTP://example.com"}));
    // The empty string counts as a refusal too and is recorded along with the other two.
    EXPECT_EQ(p.urlsRefused.size(), 3u);
}

TEST(HeadlessPlatform, RecordsVibrationsScreenAndReachability) {
    HeadlessPlatform::Options o;
    o.screenSize = {1080, 2400};
    o.safeArea = {0, 100, 1080, 2200};
    // Options set the starting state; the setter further down changes it while the platform is
    // alive.
    o.internetReachable = false;
    HeadlessPlatform p(o);
    const long pattern[] = {0, 30, 50, 30};
    const int amps[] = {0, 200, 0, 120};
    p.Vibrate(pattern, amps);
    ASSERT_EQ(p.vibrations.size(), 1u);
    EXPECT_EQ(p.vibrations[0].durationsMs, (std::vector<long>{0, 30, 50, 30}));
    EXPECT_EQ(p.vibrations[0].amplitudes[1], 200);
    EXPECT_EQ(p.ScreenSize(), glm::ivec2(1080, 2400));
    EXPECT_FLOAT_EQ(p.GetSafeArea().y, 100.0f);
    EXPECT_FALSE(p.InternetReachable());
    p.SetInternetReachable(true);
    EXPECT_TRUE(p.InternetReachable());
    p.SetFrameRate(60, false);
    EXPECT_EQ(p.targetFrameRate, 60);
    EXPECT_FALSE(p.vsyncOn);
}

TEST(HeadlessPlatform, DataFolderIsCreated) {
    HeadlessPlatform::Options o;
    // Two levels that need not exist yet, so the parent has to be created along with the folder.
    o.dataFolder = ::testing::TempDir() + "magbots-headless-data/nested";
    HeadlessPlatform p(o);
    const std::string dir = p.DataFolder();
    EXPECT_EQ(dir, o.dataFolder);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    // Removes the upper level, which takes the nested folder with it.
    std::filesystem::remove_all(::testing::TempDir() + "magbots-headless-data");
}

TEST(HeadlessPlatform, LogLinesAreRecordedAndTheOldSinkComesBack) {
    std::vector<std::string> outer;
    // Installs a sink for the test itself and keeps the previous one, so that what arrives in
    // "outer" shows when the platform has let go.
    engine::Log::Sink previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view t) { outer.emplace_back(t); });
    {
        HeadlessPlatform p;
        engine::Log::Warning("careful");
        ASSERT_EQ(p.logLines.size(), 1u);
        EXPECT_EQ(p.logLines[0].level, engine::LogLevel::Warning);
        EXPECT_EQ(p.logLines[0].text, "careful");
        {
            HeadlessPlatform inner;
            engine::Log::Info("inner");
            EXPECT_EQ(inner.logLines.size(), 1u);
        }
        engine::Log::Error("after inner");
        // The two lines are "careful" and "after inner". The line logged while the inner platform
        // lived went to that platform alone.
        EXPECT_EQ(p.logLines.size(), 2u);  // the outer platform gets its sink back
    }
    engine::Log::Info("back");
    // Only the line logged after both platforms were gone arrives here, so a platform does not
    // pass its lines on to the sink it replaced.
    EXPECT_EQ(outer, (std::vector<std::string>{"back"}));
    // The test's sink refers to a local vector, so it must be taken out before the function
    // returns.
    engine::Log::SetSink(std::move(previous));
}

TEST(HeadlessPlatform, OverlappingPlatformsNeverLeaveASinkToADeadOne) {
    // A replacement made before the old one dies (unique_ptr assignment does exactly this).
    auto first = std::make_unique<HeadlessPlatform>();
    auto second = std::make_unique<HeadlessPlatform>();
    // The first platform dies while the second's sink is installed. Blindly restoring what it had
    // saved would cut the second off.
    first.reset();
    engine::Log::Info("to the second");
    ASSERT_EQ(second->logLines.size(), 1u);
    auto third = std::make_unique<HeadlessPlatform>();
    // The second had replaced the first's sink, and the first is gone, so that saved sink must not
    // come back, nor may the third lose its own.
    second.reset();
    engine::Log::Info("to the third");  // under ASan a dangling sink would be a use after free here
    EXPECT_EQ(third->logLines.size(), 1u);
    third.reset();
    engine::Log::Capture cap;
    engine::Log::Info("nobody left");
    EXPECT_TRUE(cap.Contains("nobody left"));
}

}  // namespace
