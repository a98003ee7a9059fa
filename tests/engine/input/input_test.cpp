// InputSystem: finger state and routing to listeners, the primary pointer, keys and finger events.
#include <string>
#include <vector>

#include "input_test_util.h"

namespace {

using engine::Finger;
using inputtest::InputFixture;
using InputTest = InputFixture;

// Records "down 1 (10,20)"-style lines for every finger notification it receives.
struct Recorder : engine::FingerListener {
    std::vector<std::string> lines;
    // Coordinates are cut to whole numbers, so the expected lines stay short and do not depend on
    // how floats are printed.
    void Note(const char* what, const Finger& f) {
        lines.push_back(std::string(what) + " " + std::to_string(f.id) + " (" +
                        std::to_string(static_cast<int>(f.screenPosition.x)) + "," +
                        std::to_string(static_cast<int>(f.screenPosition.y)) + ")");
    }
    void OnFingerDown(const Finger& f) override { Note("down", f); }
    void OnFingerMove(const Finger& f) override { Note("move", f); }
    void OnFingerUp(const Finger& f) override { Note("up", f); }
};

TEST_F(InputTest, ListenersHearEveryFingerInOrderWhileListening) {
    auto& go = eng.activeScene().CreateGameObject("Touch");
    auto& rec = go.AddComponent<Recorder>();
    // Finger 1 is tracked from here on although nobody listens, which is why its later move and
    // lift reach the recorder without a "down" line.
    Down(1, {10, 20});
    Frame();
    EXPECT_TRUE(rec.lines.empty());  // not listening yet
    rec.SetListening(true);
    EXPECT_EQ(input.listenerCount(), 1u);
    Move(1, {15, 25});
    Down(2, {100, 200});
    Move(2, {110, 190});
    // All four events fall in one frame and are delivered one by one in queue order, not merged or
    // grouped by finger.
    Up(1, {16, 26});
    Frame();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"move 1 (15,25)", "down 2 (100,200)", "move 2 (110,190)",
                                                   "up 1 (16,26)"}));
    rec.SetListening(false);
    rec.lines.clear();
    // Finger 2 is still held, so this is a real lift, and it goes unheard because listening was
    // switched off first.
    Up(2, {0, 0});
    Frame();
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_EQ(input.listenerCount(), 0u);
}

TEST_F(InputTest, EveryListeningComponentHearsTheSameFinger) {
    auto& a = eng.activeScene().CreateGameObject("A").AddComponent<Recorder>();
    auto& b = eng.activeScene().CreateGameObject("B").AddComponent<Recorder>();
    a.SetListening(true);
    b.SetListening(true);
    b.SetListening(true);  // switching on twice still delivers once
    // Delivery to one listener does not use up the event: both get the same line.
    Down(0, {1, 2});
    Frame();
    EXPECT_EQ(a.lines, std::vector<std::string>{"down 0 (1,2)"});
    EXPECT_EQ(b.lines, std::vector<std::string>{"down 0 (1,2)"});
}

TEST_F(InputTest, ADestroyedListenerIsDroppedQuietly) {
    auto& go = eng.activeScene().CreateGameObject("Gone");
    go.AddComponent<Recorder>().SetListening(true);
    eng.Destroy(go);
    // The destroy is deferred, so this frame carries it out. The log capture starts after it and
    // sees just what the later finger event causes.
    Frame();
    engine::Log::Capture log;
    Down(1, {5, 5});
    Frame();
    EXPECT_EQ(input.listenerCount(), 0u);
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(InputTest, ListenersMaySwitchEachOtherDuringANotification) {
    struct Starter : engine::FingerListener {
        Recorder* other = nullptr;
        // Changes the set of listeners while it is being notified: one joins and the caller
        // leaves, which the delivery loop must survive.
        void OnFingerDown(const Finger&) override {
            other->SetListening(true);
            SetListening(false);
        }
    };
    auto& rec = eng.activeScene().CreateGameObject("Rec").AddComponent<Recorder>();
    auto& starter = eng.activeScene().CreateGameObject("Starter").AddComponent<Starter>();
    starter.other = &rec;
    starter.SetListening(true);
    Down(1, {1, 1});
    // Same frame as the down. The recorder misses the down during which it was switched on but
    // gets this move, so a switch takes effect between events and not between frames.
    Move(1, {2, 2});
    Frame();
    // The new listener hears from the next finger event on; the starter hears nothing more.
    EXPECT_EQ(rec.lines, std::vector<std::string>{"move 1 (2,2)"});
    EXPECT_FALSE(starter.listening());
    EXPECT_EQ(input.listenerCount(), 1u);
}

TEST_F(InputTest, FingersKeepPositionsStartsAndPerFrameDeltas) {
    Down(3, {10, 10});
    Down(4, {50, 60});
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).id, 3);
    EXPECT_EQ(input.GetTouch(1).id, 4);
    EXPECT_EQ(input.GetTouch(5).serial, 0u);  // out of range: an empty finger
    Move(3, {14, 13});
    // Two moves in one frame add up: the delta runs from the last frame's (10,10) to (20,30),
    // giving (10,20), and not from the intermediate (14,13).
    Move(3, {20, 30});
    Frame();
    const Finger* f = input.FindFinger(3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->screenPosition, glm::vec2(20, 30));
    EXPECT_EQ(f->startScreenPosition, glm::vec2(10, 10));
    EXPECT_EQ(f->delta(), glm::vec2(10, 20));
    // A frame without a move resets the delta to zero although the finger is still down.
    Frame();
    EXPECT_EQ(input.FindFinger(3)->delta(), glm::vec2(0, 0));
    Up(3, {21, 31});
    Frame();
    // Lifted this frame: still readable, no longer down.
    ASSERT_NE(input.FindFinger(3), nullptr);
    EXPECT_FALSE(input.FindFinger(3)->isDown);
    // `touchCount` leaves out the lifted finger, though it can still be found, so finger 4 alone
    // is counted.
    EXPECT_EQ(input.touchCount(), 1);
    Frame();
    // A lifted finger is kept for the frame of its lift and is gone one frame later.
    EXPECT_EQ(input.FindFinger(3), nullptr);
}

TEST_F(InputTest, AReusedIdIsANewTouchWithANewSerial) {
    Down(1, {0, 0});
    Frame();
    // The serial is copied out because the id alone cannot tell this touch from the next one.
    const auto first = input.FindFinger(1)->serial;
    Up(1, {0, 0});
    // The lift and the new press share a frame, so two touches with id 1 exist side by side.
    // `FindFinger` returns the one that is down, and the old one can be reached through its
    // serial.
    Down(1, {9, 9});
    Frame();
    const Finger* f = input.FindFinger(1);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isDown);
    EXPECT_NE(f->serial, first);
    EXPECT_FALSE(input.FindFingerBySerial(first)->isDown);
}

TEST_F(InputTest, MovesAndUpsOfUnknownFingersAreIgnored) {
    auto& rec = eng.activeScene().CreateGameObject("Rec").AddComponent<Recorder>();
    rec.SetListening(true);
    // Neither id has gone down, so there is no touch to update; a move must not create one.
    Move(7, {1, 1});
    Up(8, {1, 1});
    Frame();
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, ASecondDownForAHeldFingerEndsTheLostTouchFirst) {
    auto& rec = eng.activeScene().CreateGameObject("Rec").AddComponent<Recorder>();
    rec.SetListening(true);
    Down(1, {1, 1});
    // No lift arrived for the first touch. The system supplies one at the last known position,
    // (1,1), so listeners still see each "down" closed by an "up".
    Down(1, {5, 5});
    Frame();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"down 1 (1,1)", "up 1 (1,1)", "down 1 (5,5)"}));
    EXPECT_EQ(input.touchCount(), 1);
}

TEST_F(InputTest, CancelledFingersLiftWithTheCancelledFlag) {
    Down(2, {1, 1});
    Frame();
    // A cancel ends the touch like a lift, including the release of the primary button;
    // `cancelled` is what lets a caller tell the two apart.
    Queue(Phase::Cancel, 2, {3, 3});
    Frame();
    const Finger* f = input.FindFinger(2);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isDown);
    EXPECT_TRUE(f->cancelled);
    EXPECT_TRUE(input.GetMouseButtonUp(0));
}

TEST_F(InputTest, PrimaryPointerIsTheFirstFingerUntilItLifts) {
    Down(5, {10, 10});
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButton(1));
    // Finger 6 goes down while finger 5 is held, so it is tracked but does not take over the mouse
    // position.
    Down(6, {90, 90});
    Move(5, {12, 14});
    Frame();
    EXPECT_FALSE(input.GetMouseButtonDown(0));  // the second finger is not a new press
    EXPECT_EQ(input.mousePosition(), glm::vec2(12, 14));
    EXPECT_EQ(input.primaryFinger()->id, 5);
    Up(5, {13, 15});
    Frame();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));
    // The position stays readable after the release, at the point of the lift.
    EXPECT_EQ(input.mousePosition(), glm::vec2(13, 15));
    // The other finger is still down, but it never becomes the primary pointer.
    Move(6, {80, 80});
    Frame();
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    Up(6, {80, 80});
    Frame();
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    // The same finger pressed anew does become primary, because no finger is down at that moment.
    Down(6, {1, 2});
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
}

TEST_F(InputTest, ATapWithinOneFrameIsBothPressAndRelease) {
    Down(0, {4, 4});
    // Both events are handled in a single frame. The press and release edges are kept apart from
    // the held state, so a quick tap is not lost even though the button reads as not held.
    Up(0, {4, 4});
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));
    Frame();
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
}

TEST_F(InputTest, KeysHaveHeldPressAndReleaseEdges) {
    Key('v', true);
    Frame();
    EXPECT_TRUE(input.GetKeyDown('v'));
    EXPECT_TRUE(input.GetKey('v'));
    EXPECT_TRUE(input.anyKeyDown());
    Key('v', true, true);  // auto-repeat is not a new press
    Frame();
    EXPECT_FALSE(input.GetKeyDown('v'));
    EXPECT_TRUE(input.GetKey('v'));
    // The release edge and the Escape press fall in the same frame, and each key keeps its own
    // state.
    Key('v', false);
    Key(engine::Key::Escape, true);
    Frame();
    EXPECT_TRUE(input.GetKeyUp('v'));
    EXPECT_FALSE(input.GetKey('v'));
    EXPECT_TRUE(input.GetKeyDown(engine::Key::Escape));
    Key(100000, true);  // out of range codes are ignored
    Key(-3, true);
    Frame();
    EXPECT_FALSE(input.GetKey(100000));
    EXPECT_FALSE(input.GetKeyDown(-3));
    // The release was reported in the previous frame; an edge lasts one frame.
    EXPECT_FALSE(input.GetKeyUp('v'));
}

TEST_F(InputTest, TypedTextIsReadableForOneFrame) {
    platform.QueueText("ab");
    Frame();
    EXPECT_EQ(input.inputString(), "ab");
    // A frame with no typed text empties the string instead of keeping the old one.
    Frame();
    EXPECT_EQ(input.inputString(), "");
}

TEST_F(InputTest, FingerEventsAreRaisedOnlyWhileSwitchedOn) {
    std::vector<int> downs, ups;
    input.onFingerDown.Subscribe([&](const Finger& f) { downs.push_back(f.id); });
    input.onFingerUp.Subscribe([&](const Finger& f) { ups.push_back(f.id); });
    Down(1, {0, 0});
    Frame();
    // Finger 1 is tracked while the events are off, so its lift is reported later although its
    // press was not.
    EXPECT_TRUE(downs.empty());
    input.EnableFingerEvents();
    input.EnableFingerEvents();
    // The switch is a counter: two enables and one disable leave it at 1, so events stay on.
    input.DisableFingerEvents();
    EXPECT_TRUE(input.fingerEventsEnabled());
    Down(2, {0, 0});
    Up(1, {0, 0});
    Frame();
    EXPECT_EQ(downs, std::vector<int>{2});
    EXPECT_EQ(ups, std::vector<int>{1});
    input.DisableFingerEvents();
    // The count is already 0 and stays there. If it fell to -1, the single enable below would
    // bring it to 0 and leave events off.
    input.DisableFingerEvents();  // extra switch-offs do not go below zero
    EXPECT_FALSE(input.fingerEventsEnabled());
    input.EnableFingerEvents();
    EXPECT_TRUE(input.fingerEventsEnabled());
}

TEST_F(InputTest, MoreFingersThanTrackedAreIgnored) {
    // Five more fingers than the limit go down in one frame; the surplus is dropped and the count
    // stops at `kMaxFingers`.
    for (int i = 0; i < engine::InputSystem::kMaxFingers + 5; ++i) Down(i, {0, 0});
    Frame();
    EXPECT_EQ(input.touchCount(), engine::InputSystem::kMaxFingers);
}

// Builds its own engine without installing an `InputSystem`, so there is nothing to register the
// listener with.
TEST(InputWithoutSystem, AListenerWarnsAndStaysOff) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {MAGBOTS_ASSET_DIR});
    auto& rec = eng.activeScene().CreateGameObject("Rec").AddComponent<Recorder>();
    engine::Log::Capture log;
    // The request has to fail softly: `listening()` stays false and a warning is logged.
    rec.SetListening(true);
    EXPECT_FALSE(rec.listening());
    EXPECT_TRUE(log.Contains("no InputSystem", engine::LogLevel::Warning));
}

TEST(InputInstall, InstallingTwiceGivesTheSameSystem) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {MAGBOTS_ASSET_DIR});
    // Comparing addresses shows that the second call returns the installed system instead of
    // making another.
    EXPECT_EQ(&engine::InputSystem::Install(eng), &engine::InputSystem::Install(eng));
}

}  // namespace
