// Recordings: the file layout and its strict reader, and recording then replaying a session's inputs
// around the headless platform (same events on the same frames, dialog answers, reachability, fixed
// clock), with the replay's divergences.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/Recording.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

using engine::InputRecord;
using engine::PointerEvent;
using engine::Recording;
using engine::RecordingReadStatus;
using Kind = InputRecord::Kind;

// Covers the recording format and the two platform wrappers that write and replay it. Make and
// Sample build recordings in memory; the format tests encode one, damage or alter it, and check
// the status and reason the decoder returns. The wrapper tests run a RecordingPlatform over a
// headless one, then hand the recording to a ReplayPlatform over a fresh one. Time is counted in
// polls: an input belongs to the frame whose PollEvents delivers it, so the order of calls around
// each poll is part of what is tested.
InputRecord Make(Kind kind, std::uint32_t frame) {
    InputRecord r;
    r.kind = kind;
    r.frame = frame;
    return r;
}

// One record of every kind, frames non-decreasing, and a start file.
Recording Sample() {
    Recording rec;
    rec.gameVersion = "1.2.3";
    rec.player = "persona=novice";
    rec.seed = 0x1234567890ull;
    rec.frameSeconds = 1.0 / 60.0;
    rec.screenSize = {405, 720};
    rec.safeArea = {0, 20, 405, 680};
    rec.assetsHash = 0xfeedfacecafebeefull;
    rec.startFiles.push_back({"save.data", {1, 2, 3, 0, 255}});
    InputRecord p = Make(Kind::Pointer, 1);
    p.pointer = {PointerEvent::Phase::Down, 0, {12.5f, 700.0f}};
    rec.records.push_back(p);
    p.frame = 2;
    p.pointer.phase = PointerEvent::Phase::Move;
    p.pointer.position = {40.0f, 650.25f};
    rec.records.push_back(p);
    InputRecord k = Make(Kind::Key, 2);
    k.key = {engine::Key::Escape, true, false};
    rec.records.push_back(k);
    InputRecord t = Make(Kind::Text, 3);
    t.text = "hé";
    rec.records.push_back(t);
    InputRecord s = Make(Kind::Suspended, 4);
    s.flag = true;
    rec.records.push_back(s);
    InputRecord z = Make(Kind::Resized, 5);
    z.size = {720, 1280};
    z.safeArea = {0, 0, 720, 1240};
    rec.records.push_back(z);
    InputRecord d = Make(Kind::Dialog, 6);
    d.index = 0;
    d.answer = InputRecord::Answer::Neutral;
    rec.records.push_back(d);
    InputRecord n = Make(Kind::Internet, 6);
    n.index = 3;
    n.flag = false;
    rec.records.push_back(n);
    InputRecord c = Make(Kind::Checkpoint, 7);
    c.digest = 0x0123456789abcdefull;
    rec.records.push_back(c);
    rec.records.push_back(Make(Kind::Quit, 7));
    rec.frames = 7;
    rec.finalHash = 42;
    return rec;
}

TEST(Recording, EncodesAndDecodesEveryKindOfRecord) {
    const Recording rec = Sample();
    const std::vector<std::uint8_t> bytes = engine::EncodeRecording(rec);
    Recording back;
    std::string why;
    ASSERT_EQ(engine::DecodeRecording(bytes, back, why), RecordingReadStatus::Ok) << why;
    EXPECT_EQ(back.gameVersion, "1.2.3");
    EXPECT_EQ(back.player, "persona=novice");
    EXPECT_EQ(back.seed, rec.seed);
    EXPECT_EQ(back.screenSize, rec.screenSize);
    EXPECT_FLOAT_EQ(back.safeArea.height, 680.0f);
    EXPECT_EQ(back.assetsHash, rec.assetsHash);
    ASSERT_NE(back.StartFile("save.data"), nullptr);
    EXPECT_EQ(back.StartFile("save.data")->bytes, rec.startFiles[0].bytes);
    EXPECT_EQ(back.StartFile("settings.json"), nullptr);
    ASSERT_EQ(back.records.size(), rec.records.size());
    for (std::size_t i = 0; i < rec.records.size(); ++i) {
        SCOPED_TRACE(i);
        const InputRecord& a = rec.records[i];
        const InputRecord& b = back.records[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.frame, b.frame);
        switch (a.kind) {
            case Kind::Pointer:
                EXPECT_EQ(a.pointer.phase, b.pointer.phase);
                EXPECT_EQ(a.pointer.position, b.pointer.position);
                break;
            case Kind::Key: EXPECT_EQ(a.key.key, b.key.key); break;
            case Kind::Text: EXPECT_EQ(a.text, b.text); break;
            case Kind::Suspended: EXPECT_EQ(a.flag, b.flag); break;
            case Kind::Resized:
                EXPECT_EQ(a.size, b.size);
                EXPECT_FLOAT_EQ(a.safeArea.height, b.safeArea.height);
                break;
            case Kind::Dialog: EXPECT_EQ(a.answer, b.answer); break;
            case Kind::Internet:
                EXPECT_EQ(a.index, b.index);
                EXPECT_EQ(a.flag, b.flag);
                break;
            case Kind::Checkpoint: EXPECT_EQ(a.digest, b.digest); break;
            case Kind::Quit: break;
        }
    }
    EXPECT_EQ(back.frames, 7u);
    EXPECT_EQ(back.finalHash, std::optional<std::uint64_t>(42));
    // One spelling: the decoded recording encodes to the same bytes.
    EXPECT_EQ(engine::EncodeRecording(back), bytes);
}

TEST(Recording, EveryTruncationIsRefusedAndLeavesTheOutputAlone) {
    const std::vector<std::uint8_t> bytes = engine::EncodeRecording(Sample());
    // Runs over each proper prefix, from no bytes at all to one byte short of the whole.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        Recording out;
        // A marker value: if decoding wrote to the output before it had accepted the input, 99
        // would be lost.
        out.seed = 99;
        std::string why;
        const RecordingReadStatus s = engine::DecodeRecording(std::span(bytes).first(n), out, why);
        ASSERT_NE(s, RecordingReadStatus::Ok) << n;
        EXPECT_FALSE(why.empty()) << n;
        EXPECT_EQ(out.seed, 99u) << n;
    }
    // Cut inside the records: said to be truncated, at a byte offset.
    Recording out;
    std::string why;
    // Thirty bytes are cut from the end. Here the exact status matters, so that a file cut short
    // is told apart from a damaged one.
    EXPECT_EQ(engine::DecodeRecording(std::span(bytes).first(bytes.size() - 30), out, why), RecordingReadStatus::Truncated);
    EXPECT_NE(why.find("byte "), std::string::npos) << why;
}

TEST(Recording, EveryChangedByteIsRefused) {
    const std::vector<std::uint8_t> bytes = engine::EncodeRecording(Sample());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Flips the lowest and then the highest bit of each byte, one at a time. Only "not Ok" is
        // required, since the status may depend on which field was hit.
        for (std::uint8_t mask : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
            std::vector<std::uint8_t> changed = bytes;
            changed[i] ^= mask;
            Recording out;
            std::string why;
            EXPECT_NE(engine::DecodeRecording(changed, out, why), RecordingReadStatus::Ok) << "byte " << i;
        }
    }
    std::vector<std::uint8_t> longer = bytes;
    // One extra byte after a complete recording is refused too, so the input must end exactly
    // where the recording does.
    longer.push_back(0);
    Recording out;
    std::string why;
    EXPECT_EQ(engine::DecodeRecording(longer, out, why), RecordingReadStatus::Malformed);
}

TEST(Recording, RefusesOtherVersionsAndOutOfRangeValuesWithReasons) {
    struct Case {
        const char* name;
        void (*change)(Recording&);
        RecordingReadStatus status;
        const char* says;
    };
    const Case cases[] = {
        {"format", [](Recording& r) { r.formatVersion = 1; }, RecordingReadStatus::WrongVersion, "format 1, this build reads format 2"},
        {"frame step", [](Recording& r) { r.frameSeconds = 0.0; }, RecordingReadStatus::Malformed, "frame step"},
        {"screen", [](Recording& r) { r.screenSize = {0, 720}; }, RecordingReadStatus::Malformed, "screen size 0x720"},
        {"phase", [](Recording& r) { r.records[0].pointer.phase = static_cast<PointerEvent::Phase>(7); },
         RecordingReadStatus::Malformed, "pointer phase 7"},
        {"position", [](Recording& r) { r.records[0].pointer.position.x = std::numeric_limits<float>::infinity(); },
         RecordingReadStatus::Malformed, "finite pixel"},
        {"frame order", [](Recording& r) { r.records[1].frame = 9; }, RecordingReadStatus::Malformed, "goes back"},
        {"past the end", [](Recording& r) { r.frames = 3; }, RecordingReadStatus::Malformed, "of a session of 3 frames"},
        {"file name", [](Recording& r) { r.startFiles[0].name = "../save.data"; }, RecordingReadStatus::Malformed,
         "not a plain file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording rec = Sample();
        c.change(rec);
        Recording out;
        std::string why;
        EXPECT_EQ(engine::DecodeRecording(engine::EncodeRecording(rec), out, why), c.status);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
    Recording out;
    std::string why;
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    EXPECT_EQ(engine::DecodeRecording(text, out, why), RecordingReadStatus::Malformed);
    EXPECT_NE(why.find("not a Magbots recording"), std::string::npos);
}

TEST(Recording, FilesAreWrittenWholeAndRefusedWithTheirName) {
    const std::string dir = (std::filesystem::temp_directory_path() / "magbots-recording-test").string();
    // Clears what an interrupted earlier run may have left, since the folder name is fixed.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/a.rec";
    std::string error;
    ASSERT_TRUE(engine::SaveRecording(path, Sample(), error)) << error;
    // After a successful save no ".tmp" file may remain beside the recording.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    Recording back;
    std::string why;
    EXPECT_TRUE(engine::LoadRecording(path, back, why)) << why;
    EXPECT_EQ(back.records.size(), Sample().records.size());
    // Cuts the saved file to 40 bytes; the message has to begin with the path so that a user can
    // tell which file is bad.
    std::filesystem::resize_file(path, 40);
    EXPECT_FALSE(engine::LoadRecording(path, back, why));
    EXPECT_NE(why.find(path + ": recording truncated"), std::string::npos) << why;
    EXPECT_FALSE(engine::LoadRecording(dir + "/none.rec", back, why));
    EXPECT_NE(why.find("no such recording"), std::string::npos);

    // The data-folder digest tells a missing file from an empty one and sees a changed byte.
    const std::string_view names[] = {"save.data"};
    // Taken before save.data exists. The next two blocks first create it empty and then rewrite it
    // with a single byte, so the order of these steps matters.
    const std::uint64_t missing = engine::HashFiles(dir, names);
    { std::FILE* f = std::fopen((dir + "/save.data").c_str(), "wb"); std::fclose(f); }
    const std::uint64_t empty = engine::HashFiles(dir, names);
    { std::FILE* f = std::fopen((dir + "/save.data").c_str(), "wb"); std::fputc(1, f); std::fclose(f); }
    EXPECT_NE(missing, empty);
    EXPECT_NE(empty, engine::HashFiles(dir, names));
    // Unlike HashFiles, HashFolder is given no names, so adding other.json has to change its
    // result.
    std::uint64_t a = 0, b = 0;
    ASSERT_TRUE(engine::HashFolder(dir, a, error)) << error;
    { std::FILE* f = std::fopen((dir + "/other.json").c_str(), "wb"); std::fputc('x', f); std::fclose(f); }
    ASSERT_TRUE(engine::HashFolder(dir, b, error));
    EXPECT_NE(a, b);
    // A folder that does not exist is a failure, not the digest of an empty folder.
    EXPECT_FALSE(engine::HashFolder(dir + "/nothing", a, error));
    std::filesystem::remove_all(dir);
}

// What the engine would see each frame: the events and the clock.
struct Frame {
    std::vector<PointerEvent> pointers;
    bool suspended = false;
    double now = 0.0;
};

TEST(RecordingPlatform, ReplayHandsOutTheSameEventsAnswersAndClockOnTheSameFrames) {
    engine::HeadlessPlatform live;
    live.SetFrameSeconds(0.5);  // the platform's own clock is not the game's: both run at the fixed step
    Recording rec;
    rec.frameSeconds = 1.0 / 60.0;
    // The recorder wraps the live platform and fills rec while the session runs, so both must
    // outlive it.
    engine::RecordingPlatform recorder(live, rec);
    std::vector<Frame> seen;
    std::vector<std::string> calls;  // dialog callbacks and reachability answers, in order
    engine::PlatformEvents events;
    // Plays the engine's part for one frame: poll, then note what arrived and the time. Both
    // sessions go through it, so their lists can be compared entry by entry.
    auto frame = [&](engine::Platform& p, std::vector<Frame>& out) {
        p.PollEvents(events);
        out.push_back({events.pointers, events.suspended, p.Now()});
    };
    // The callbacks write to the same list as the reachability answers, which makes their relative
    // order part of the comparison. Only the pointer to the name is captured, which is enough for
    // string literals.
    auto dialog = [&calls](const char* name) {
        engine::AlertDialog d;
        d.title = name;
        d.onPositive = [&calls, name] { calls.push_back(std::string(name) + " yes"); };
        d.onDismiss = [&calls, name] { calls.push_back(std::string(name) + " dismissed"); };
        return d;
    };

    live.QueuePointer({PointerEvent::Phase::Down, 0, {10.0f, 20.0f}});
    frame(recorder, seen);  // 1
    recorder.ShowAlert(dialog("privacy"));
    calls.push_back(recorder.InternetReachable() ? "online" : "offline");
    live.QueuePointer({PointerEvent::Phase::Move, 0, {15.0f, 25.0f}});
    live.QueuePointer({PointerEvent::Phase::Up, 0, {15.0f, 25.0f}});
    frame(recorder, seen);  // 2: no answer yet
    // Given between polls 2 and 3, so the callback runs in poll 3 and the replay has to deliver it
    // there.
    live.AnswerDialog(engine::HeadlessPlatform::DialogAnswer::Dismiss);
    live.SetInternetReachable(false);
    // Reachability is read when asked, not at the poll, so the change shows already in frame 2,
    // before the dismissal is delivered.
    calls.push_back(recorder.InternetReachable() ? "online" : "offline");
    live.SetSuspended(true);
    frame(recorder, seen);  // 3: the dismissal arrives, suspended
    live.SetSuspended(false);
    calls.push_back(recorder.InternetReachable() ? "online" : "offline");
    frame(recorder, seen);  // 4
    // Closing ends the recording; the frame count is read after it.
    recorder.Close();
    EXPECT_EQ(rec.frames, 4u);
    // A copy, because the replay clears the list and fills it again.
    const std::vector<std::string> recordedCalls = calls;
    ASSERT_EQ(recordedCalls, (std::vector<std::string>{"online", "offline", "privacy dismissed", "offline"}));
    // Four steps of 1/60 s, about 0.067; the live platform's own half-second steps would have
    // given 2.0.
    EXPECT_NEAR(seen.back().now, 4.0 / 60.0, 1e-12);

    // Through the file, then onto a platform that has no input of its own queued.
    Recording back;
    std::string why;
    ASSERT_EQ(engine::DecodeRecording(engine::EncodeRecording(rec), back, why), RecordingReadStatus::Ok) << why;
    engine::HeadlessPlatform quiet;
    quiet.QueuePointer({PointerEvent::Phase::Down, 5, {1.0f, 1.0f}});  // ignored: the recording decides
    // Set to the opposite of the recorded "offline" answers, so agreement can only come from the
    // recording.
    quiet.SetInternetReachable(true);
    engine::ReplayPlatform player(quiet, back);
    calls.clear();
    std::vector<Frame> replayed;
    frame(player, replayed);
    // The replay must make the same requests on the same frames as the recorded session. Nobody
    // answers this dialog here; its dismissal comes from the recording.
    player.ShowAlert(dialog("privacy"));
    calls.push_back(player.InternetReachable() ? "online" : "offline");
    frame(player, replayed);
    calls.push_back(player.InternetReachable() ? "online" : "offline");
    frame(player, replayed);
    calls.push_back(player.InternetReachable() ? "online" : "offline");
    frame(player, replayed);
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(player.divergence().empty()) << player.divergence();
    EXPECT_EQ(quiet.dialogsShown.size(), 0u);  // held by the replay, never shown
    // Sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(replayed.size(), seen.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(replayed[i].pointers.size(), seen[i].pointers.size());
        for (std::size_t k = 0; k < seen[i].pointers.size(); ++k) {
            EXPECT_EQ(replayed[i].pointers[k].phase, seen[i].pointers[k].phase);
            EXPECT_EQ(replayed[i].pointers[k].position, seen[i].pointers[k].position);
        }
        EXPECT_EQ(replayed[i].suspended, seen[i].suspended);
        EXPECT_DOUBLE_EQ(replayed[i].now, seen[i].now);
    }
    EXPECT_EQ(calls, recordedCalls);
    EXPECT_EQ(player.ScreenSize(), glm::ivec2(720, 1280));

    // One frame more than recorded is a divergence, and quits.
    frame(player, replayed);
    EXPECT_TRUE(events.quit);
    EXPECT_NE(player.divergence().find("ran past the recording's 4 frames"), std::string::npos) << player.divergence();
}

TEST(RecordingPlatform, MarksMustComeOnTheRecordedFrameWithTheRecordedState) {
    engine::HeadlessPlatform live;
    Recording rec;
    engine::RecordingPlatform recorder(live, rec);
    engine::PlatformEvents events;
    // After this come two polls, a second mark with digest 22 and one more poll, so the recording
    // holds marks at frames 1 and 2 of a three-frame session.
    recorder.Checkpoint(11);  // before the first frame: counted as frame 1
    recorder.PollEvents(events);
    recorder.PollEvents(events);
    recorder.Checkpoint(22);
    recorder.PollEvents(events);
    recorder.Close();

    struct Case {
        std::vector<std::pair<int, std::uint64_t>> marks;  // (polls before the mark, digest)
        const char* says;                                  // "" : follows the recording
    };
    // In order: a faithful replay, the right frame with a wrong digest (23 for 22), the right
    // digest one poll early, and a third mark where only two were recorded.
    const Case cases[] = {
        {{{0, 11}, {2, 22}}, ""},
        {{{0, 11}, {2, 23}}, "frame 2: at mark 2 (a scene activation) the save differs"},
        {{{0, 11}, {1, 22}}, "mark 2 (a scene activation) came at frame 1, recorded at frame 2"},
        {{{0, 11}, {2, 22}, {3, 33}}, "the game reached mark 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        engine::HeadlessPlatform quiet;
        engine::ReplayPlatform player(quiet, rec);
        int polls = 0;
        for (const auto& [before, digest] : c.marks) {
            // The poll count carries over between the marks of a case, so {0, 11}, {2, 22} means
            // mark, two polls, mark.
            for (; polls < before; ++polls) player.PollEvents(events);
            player.Checkpoint(digest);
        }
        if (*c.says == '\0') {
            EXPECT_TRUE(player.divergence().empty()) << player.divergence();
        } else {
            EXPECT_NE(player.divergence().find(c.says), std::string::npos) << player.divergence();
            // The event object is shared between polls and cases; resetting the flag proves that
            // the next poll is what sets it.
            events.quit = false;
            player.PollEvents(events);
            EXPECT_TRUE(events.quit);  // a divergence stops the replay at the next frame
        }
    }
}

TEST(RecordingPlatform, AnAnswerToADialogTheReplayNeverShowedIsADivergence) {
    Recording rec;
    InputRecord d = Make(Kind::Dialog, 2);
    // Indexes in the file count from 0, while the message counts from 1, so this is "dialog 1"
    // below.
    d.index = 0;
    rec.records.push_back(d);
    // One frame longer than needed, so the quit in the second poll cannot come from the recording
    // running out.
    rec.frames = 3;
    engine::HeadlessPlatform quiet;
    engine::ReplayPlatform player(quiet, rec);
    engine::PlatformEvents events;
    player.PollEvents(events);
    EXPECT_FALSE(events.quit);
    player.PollEvents(events);
    // Here the poll itself finds the mismatch and quits at once; a bad mark is found between polls
    // and quits at the next one.
    EXPECT_TRUE(events.quit);
    EXPECT_NE(player.divergence().find("frame 2: the recording answers dialog 1, which the game has not shown"),
              std::string::npos)
        << player.divergence();
}

}  // namespace
