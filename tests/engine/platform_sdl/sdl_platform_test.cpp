// SdlPlatform on SDL's offscreen video driver: window and GL context, sizes and safe areas, pointer and
// key translation (fed through SDL's own event queue), refusals, dialogs without a display, data folder.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace {

using engine::PointerEvent;
using engine::SdlPlatform;
using Phase = PointerEvent::Phase;

// Tests open a platform, push made-up SDL events and then call PollEvents, which translates the
// queue into the shared events member. The pushed events leave windowID at zero, so the tests
// depend on the platform accepting events without matching that id.
class SdlPlatformTest : public ::testing::Test {
protected:
    // This has to happen before Open, because SDL chooses its driver when video is initialised.
    // The final 1 replaces a value that is already set.
    void SetUp() override {
        // Never a real window in tests, whatever the environment offers.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    // ASSERT macros need a function returning void, so a failure is only recorded here and null is
    // returned. Callers therefore check the pointer themselves before using it.
    std::unique_ptr<SdlPlatform> Open(engine::SdlOptions options = {}) {
        std::string error;
        auto p = SdlPlatform::Create(options, error);
        EXPECT_TRUE(p) << error;
        return p;
    }
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error. A failed ASSERT leaves only this helper, not the test that called it.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Coordinates are window pixels counted from the top left. SDL_Event is a union, so the member
    // that is filled has to be the one that belongs to the type. Passing SDL_TOUCH_MOUSEID as
    // which marks the event as made from a touch.
    static void PushMouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    // Positions are fractions of the window from 0 to 1, measured from the top left, unlike the
    // pixels of PushMouse.
    static void PushFinger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    static void PushKey(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        Push(e);
    }
    // The small tolerance allows for touch positions, which are fractions multiplied by the window
    // size.
    static void ExpectPointer(const PointerEvent& e, Phase phase, int id, glm::vec2 pos) {
        EXPECT_EQ(e.phase, phase);
        EXPECT_EQ(e.fingerId, id);
        EXPECT_NEAR(e.position.x, pos.x, 1e-3f);
        EXPECT_NEAR(e.position.y, pos.y, 1e-3f);
    }

    // Reused for every poll of a test. PollEvents must start it afresh, since tests count only the
    // entries of the latest poll.
    engine::PlatformEvents events;
};

TEST_F(SdlPlatformTest, OpensAPortraitWindowWithAGlContext) {
    auto p = Open();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->videoDriver(), "offscreen");
    EXPECT_FALSE(p->headless());
    EXPECT_FALSE(p->glVersion().empty());
    EXPECT_NE(SdlPlatform::GlGetProcAddress("glClear"), nullptr);
    EXPECT_EQ(p->ScreenSize(), glm::ivec2(405, 720));
    EXPECT_EQ(p->DrawableSize(), p->ScreenSize());
    // Without simulated insets the safe area is the whole window.
    const engine::SafeArea area = p->GetSafeArea();
    EXPECT_EQ(area.x, 0.0f);
    EXPECT_EQ(area.y, 0.0f);
    EXPECT_EQ(area.width, 405.0f);
    EXPECT_EQ(area.height, 720.0f);
    p->PollEvents(events);
    p->EndFrame();
    p->PollEvents(events);
    EXPECT_TRUE(events.pointers.empty());
    EXPECT_FALSE(events.quit);
    // Two readings may fall on the same clock tick, so equality is allowed and only going
    // backwards fails.
    const double a = p->Now(), b = p->Now();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
}

TEST_F(SdlPlatformTest, OtherPhoneSizesAndASimulatedNotch) {
    engine::SdlOptions options;
    options.size = {361, 641};
    options.safeArea = engine::SafeAreaInsets{0, 40, 0, 21};
    auto p = Open(options);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ScreenSize(), glm::ivec2(361, 641));
    const engine::SafeArea area = p->GetSafeArea();
    EXPECT_EQ(area.y, 21.0f);
    EXPECT_EQ(area.width, 361.0f);
    // 641 - 40 - 21 = 580. The y above is the bottom inset, since the origin is at the bottom
    // left.
    EXPECT_EQ(area.height, 580.0f);
}

TEST_F(SdlPlatformTest, ResizingReportsAndUpdatesTheSize) {
    engine::SdlOptions options;
    options.safeArea = engine::SafeAreaInsets{0, 500, 0, 500};
    auto p = Open(options);
    ASSERT_TRUE(p);
    // The new size is read only after the poll, which is also where the resize is reported. The
    // insets given at creation stay in force and are applied to the new 301x3 window.
    SDL_SetWindowSize(p->window(), 301, 3);
    p->PollEvents(events);
    EXPECT_TRUE(events.resized);
    EXPECT_EQ(p->ScreenSize(), glm::ivec2(301, 3));
    const engine::SafeArea area = p->GetSafeArea();  // the notch is larger than the window: clamped
    EXPECT_GE(area.height, 0.0f);
    EXPECT_LE(area.y + area.height, 3.0f);
}

TEST_F(SdlPlatformTest, BadWindowSizesAreRefusedWithAMessage) {
    engine::SdlOptions options;
    // Filling the options directly goes around ParseWindowSize, so Create has to check the size
    // itself.
    options.size = {0, 720};
    std::string error;
    EXPECT_EQ(SdlPlatform::Create(options, error), nullptr);
    EXPECT_NE(error.find("Window size 0x720"), std::string::npos) << error;
}

TEST_F(SdlPlatformTest, OnlyOneWindowAtATime) {
    auto p = Open();
    ASSERT_TRUE(p);
    std::string error;
    EXPECT_EQ(SdlPlatform::Create({}, error), nullptr);
    EXPECT_NE(error.find("already open"), std::string::npos);
    // The first platform must be destroyed before another can be created; the failed attempt above
    // must not have taken or released its place.
    p.reset();
    auto again = Open();
    EXPECT_TRUE(again);
}

TEST_F(SdlPlatformTest, TheMouseIsFingerZeroWithTheOriginAtTheBottomLeft) {
    auto p = Open();
    ASSERT_TRUE(p);
    PushMouse(SDL_MOUSEMOTION, 5, 5);  // hovering without the button is no pointer
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 20);
    PushMouse(SDL_MOUSEMOTION, 110, 40);
    PushMouse(SDL_MOUSEBUTTONDOWN, 1, 1, 0, SDL_BUTTON_RIGHT);  // other buttons are ignored
    PushMouse(SDL_MOUSEBUTTONUP, 120, 700);
    p->PollEvents(events);
    ASSERT_EQ(events.pointers.size(), 3u);
    // SDL counts y from the top and the engine from the bottom, so y becomes 720 - y: 20 gives
    // 700, 40 gives 680 and 700 gives 20.
    ExpectPointer(events.pointers[0], Phase::Down, 0, {100, 700});
    ExpectPointer(events.pointers[1], Phase::Move, 0, {110, 680});
    ExpectPointer(events.pointers[2], Phase::Up, 0, {120, 20});
    EXPECT_EQ(p->pointersDown(), 0);
}

TEST_F(SdlPlatformTest, TouchFingersGetSmallStableIdsAndCopiesAreDropped) {
    auto p = Open();
    ASSERT_TRUE(p);
    // Id 0 belongs to the mouse, so fingers start at 1: SDL finger 1000 becomes 1 and 2000 becomes
    // 2. The position scales to 0.5 * 405 = 202.5 and (1 - 0.25) * 720 = 540.
    PushFinger(SDL_FINGERDOWN, 3, 1000, 0.5f, 0.25f);
    PushFinger(SDL_FINGERDOWN, 3, 2000, 0.0f, 1.0f);
    PushMouse(SDL_MOUSEBUTTONDOWN, 202, 180, SDL_TOUCH_MOUSEID);   // the touch again, as a synthetic mouse
    PushFinger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.1f, 0.1f);  // the mouse again, as a synthetic touch
    PushFinger(SDL_FINGERMOTION, 3, 1000, 0.5f, 0.5f);
    PushFinger(SDL_FINGERUP, 3, 1000, 0.5f, 0.5f);
    PushFinger(SDL_FINGERMOTION, 3, 1000, 0.9f, 0.9f);  // after its release: unknown
    p->PollEvents(events);
    // Seven events were pushed. The two synthetic copies and the motion after the release produce
    // nothing, which leaves four.
    ASSERT_EQ(events.pointers.size(), 4u);
    ExpectPointer(events.pointers[0], Phase::Down, 1, {202.5f, 540.0f});
    ExpectPointer(events.pointers[1], Phase::Down, 2, {0.0f, 0.0f});
    ExpectPointer(events.pointers[2], Phase::Move, 1, {202.5f, 360.0f});
    ExpectPointer(events.pointers[3], Phase::Up, 1, {202.5f, 360.0f});
    // Finger 2000 was never released, and it stays held across polls.
    EXPECT_EQ(p->pointersDown(), 1);
    // The freed id is the lowest free one again; the held finger keeps its own.
    PushFinger(SDL_FINGERDOWN, 3, 3000, 1.0f, 0.0f);
    PushFinger(SDL_FINGERMOTION, 3, 2000, 0.25f, 0.75f);
    p->PollEvents(events);
    ASSERT_EQ(events.pointers.size(), 2u);
    ExpectPointer(events.pointers[0], Phase::Down, 1, {405.0f, 720.0f});
    // 0.25 * 405 = 101.25 and (1 - 0.75) * 720 = 180.
    ExpectPointer(events.pointers[1], Phase::Move, 2, {101.25f, 180.0f});
}

TEST_F(SdlPlatformTest, LosingFocusCancelsHeldPointers) {
    auto p = Open();
    ASSERT_TRUE(p);
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    PushFinger(SDL_FINGERDOWN, 3, 1, 0.5f, 0.5f);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    PushMouse(SDL_MOUSEBUTTONUP, 10, 10);  // the late release is not reported twice
    p->PollEvents(events);
    // Two presses and one cancel for each. A fifth entry would mean that the release after the
    // focus loss was reported as well. The order of the two cancels is left open.
    ASSERT_EQ(events.pointers.size(), 4u);
    EXPECT_EQ(events.pointers[2].phase, Phase::Cancel);
    EXPECT_EQ(events.pointers[3].phase, Phase::Cancel);
    EXPECT_EQ(p->pointersDown(), 0);
}

// Each window state that hides the game pauses play until its own opposite event; the states overlap
// (minimised and unfocused: restoring alone does not resume).
TEST_F(SdlPlatformTest, MinimisedHiddenUnfocusedOrInTheBackgroundIsSuspended) {
    auto p = Open();
    ASSERT_TRUE(p);
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    auto app = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    // A newly opened window must not start suspended, or the first step would prove nothing.
    p->PollEvents(events);
    EXPECT_FALSE(events.suspended);
    // The steps run in order on one window, so each expectation depends on those before it. After
    // focus is lost and the window minimised, restoring it still leaves it suspended, and only
    // regaining focus resumes. In the last pair, maximising ends the minimised state just as
    // restoring does.
    struct Step {
        SDL_Event event;
        bool suspended;
    } const steps[] = {
        {window(SDL_WINDOWEVENT_MINIMIZED), true},     {window(SDL_WINDOWEVENT_RESTORED), false},
        {window(SDL_WINDOWEVENT_HIDDEN), true},        {window(SDL_WINDOWEVENT_SHOWN), false},
        {window(SDL_WINDOWEVENT_FOCUS_LOST), true},    {window(SDL_WINDOWEVENT_MINIMIZED), true},
        {window(SDL_WINDOWEVENT_RESTORED), true},      {window(SDL_WINDOWEVENT_FOCUS_GAINED), false},
        {app(SDL_APP_WILLENTERBACKGROUND), true},      {app(SDL_APP_DIDENTERBACKGROUND), true},
        {app(SDL_APP_DIDENTERFOREGROUND), false},      {window(SDL_WINDOWEVENT_MINIMIZED), true},
        {window(SDL_WINDOWEVENT_MAXIMIZED), false},
    };
    int i = 0;
    for (const Step& s : steps) {
        // Adds the step's index, counted from zero, to any failure message, since all steps share
        // the same checks.
        SCOPED_TRACE(i++);
        Push(s.event);
        // One poll per step: pushing all the events first would show only the final state.
        p->PollEvents(events);
        EXPECT_EQ(events.suspended, s.suspended);
        EXPECT_EQ(p->suspended(), s.suspended);
        // A state, not an edge: it holds for the next polls too.
        p->PollEvents(events);
        EXPECT_EQ(events.suspended, s.suspended);
    }
}

TEST_F(SdlPlatformTest, LosingFocusNeedNotPause) {
    engine::SdlOptions options;
    options.pauseWhenUnfocused = false;
    auto p = Open(options);
    ASSERT_TRUE(p);
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
    p->PollEvents(events);
    EXPECT_FALSE(events.suspended);
    ASSERT_EQ(events.pointers.size(), 2u);
    EXPECT_EQ(events.pointers[1].phase, Phase::Cancel);  // the held button is still let go
    // The option covers focus alone, so minimising must still suspend. The focus is still missing
    // at this point.
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    Push(e);
    p->PollEvents(events);
    EXPECT_TRUE(events.suspended);
}

// The engine on the real window: minimised, play stands still for as many frames as it stays away, and
// the first frame back plays again. (Stalled real clocks are covered with a hand-moved clock.)
TEST_F(SdlPlatformTest, TheEnginePausesWhileTheWindowIsMinimised) {
    auto p = Open();
    ASSERT_TRUE(p);
    // The engine is given the platform by dereferencing p, so p is declared first and is destroyed
    // after it.
    engine::Engine eng(*p, {MAGBOTS_ASSET_DIR});
    eng.scenes().Register(0, "Test", [](engine::Scene&) {});
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    eng.Tick();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    Push(e);
    // Tick handles the queued event itself, so the minimise takes effect within this very tick.
    eng.Tick();
    EXPECT_TRUE(eng.paused());
    // Read after the pausing tick, so that the five ticks below can be compared for exact
    // equality.
    const double time = eng.time().time();
    const auto frames = eng.time().frameCount();
    for (int i = 0; i < 5; ++i) eng.Tick();
    EXPECT_EQ(eng.time().time(), time);
    EXPECT_EQ(eng.time().frameCount(), frames);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    Push(e);
    eng.Tick();
    EXPECT_FALSE(eng.paused());
    // The tick that sees the restore event already plays, and it counts as one frame however many
    // ticks were spent paused.
    EXPECT_EQ(eng.time().frameCount(), frames + 1);
}

TEST_F(SdlPlatformTest, KeysTextAndQuit) {
    auto p = Open();
    ASSERT_TRUE(p);
    PushKey(SDLK_v, true);
    PushKey(SDLK_v, true, true);
    PushKey(SDLK_LEFT, true);
    // The keypad's Enter is reported as Return, so game code has one key to check.
    PushKey(SDLK_KP_ENTER, true);
    PushKey(SDLK_F1, true);  // no code for it: dropped
    PushKey(SDLK_ESCAPE, false);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Three bytes of UTF-8 for two characters. They must arrive unchanged in events.text, and the
    // bound keeps the copy inside SDL's fixed buffer.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xC3\xA9t");
    Push(text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    p->PollEvents(events);
    // Six key events were pushed and F1 was dropped. A held key's repeats are kept and marked, not
    // filtered out.
    ASSERT_EQ(events.keys.size(), 5u);
    EXPECT_EQ(events.keys[0].key, 'v');
    EXPECT_FALSE(events.keys[0].repeat);
    EXPECT_TRUE(events.keys[1].repeat);
    EXPECT_EQ(events.keys[2].key, engine::Key::Left);
    EXPECT_EQ(events.keys[3].key, engine::Key::Return);
    EXPECT_EQ(events.keys[4].key, engine::Key::Escape);
    EXPECT_FALSE(events.keys[4].down);
    EXPECT_EQ(events.text, "\xC3\xA9t");
    EXPECT_TRUE(events.quit);
    // Quit and keys are reported by one poll only, unlike suspended, which lasts until the window
    // state changes.
    p->PollEvents(events);
    EXPECT_FALSE(events.quit);
    EXPECT_TRUE(events.keys.empty());
}

TEST_F(SdlPlatformTest, RefusesAddressesThatAreNotWebAddresses) {
    auto p = Open();
    ASSERT_TRUE(p);
    // The capture has to exist before the calls whose messages it is meant to collect.
    engine::Log::Capture log;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "", "http://",
                            "https:// spaced.example", "mailto:a@b.c", "http://a\nb"}) {
        EXPECT_FALSE(p->OpenURL(url)) << url;
    }
    // One warning for each of the eight addresses, the empty one included. Change this number when
    // the list changes.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 8u);
    EXPECT_TRUE(log.Contains("only http and https", engine::LogLevel::Warning));
    EXPECT_FALSE(log.Contains("\n"));  // control characters never reach the log
}

TEST_F(SdlPlatformTest, AlertsWithoutADisplayAreDismissedOnTheNextPoll) {
    auto p = Open();
    ASSERT_TRUE(p);
    int positive = 0, neutral = 0, dismissed = 0;
    engine::Log::Capture log;
    // The lambdas hold references to local counters, so the alert has to be finished by the polls
    // below and must not outlive the test body.
    p->ShowAlert({"Privacy", "Read our policy?", "Yes", "Later", [&] { ++positive; }, [&] { ++neutral; },
                  [&] { ++dismissed; }});
    EXPECT_EQ(dismissed, 0);  // callbacks run from PollEvents, never inside ShowAlert
    p->PollEvents(events);
    EXPECT_EQ(dismissed, 1);
    // The counters only grow, so a zero sum means that neither button callback ran: closing an
    // alert unseen is not an answer.
    EXPECT_EQ(positive + neutral, 0);
    p->PollEvents(events);
    // The second poll shows that the alert was removed once handled and does not fire again.
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(log.Contains("Alert \"Privacy\"", engine::LogLevel::Info));
}

TEST_F(SdlPlatformTest, VibrationWithoutADeviceIsLogged) {
    auto p = Open();
    ASSERT_TRUE(p);
    // With a real device the fallback message checked below does not apply.
    if (p->hasHapticDevice()) GTEST_SKIP() << "this machine has a haptic device";
    engine::Log::Capture log;
    // Durations and amplitudes are paired by index, so the log reads 0 ms at 0, then 40 ms at 120.
    const long durations[] = {0, 40};
    const int amplitudes[] = {0, 120};
    p->Vibrate(durations, amplitudes);
    EXPECT_TRUE(log.Contains("Vibrate (no haptic device): 0 ms at 0 40 ms at 120", engine::LogLevel::Info));
    // Lists of different lengths cannot be paired; the warning gives both counts.
    const long odd[] = {20, 30, 40};
    const int one[] = {40};
    p->Vibrate(odd, one);
    EXPECT_TRUE(log.Contains("3 durations but 1 amplitudes", engine::LogLevel::Warning));
}

TEST_F(SdlPlatformTest, DataFolderOverrideIsCreatedWithoutATrailingSlash) {
    // The process id keeps test runs at the same time apart. Neither level of the path is expected
    // to exist, so the parent folder has to be created as well.
    const auto dir =
        std::filesystem::temp_directory_path() / ("magbots-sdl-" + std::to_string(::getpid())) / "data";
    engine::SdlOptions options;
    options.dataDir = dir.string() + "/";
    auto p = Open(options);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->DataFolder(), dir.string());
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    // Removes the folder named after the process id together with data inside it.
    std::filesystem::remove_all(dir.parent_path());
}

TEST_F(SdlPlatformTest, DataFolderDefaultsToThePreferenceFolder) {
    const auto home = std::filesystem::temp_directory_path() / ("magbots-xdg-" + std::to_string(::getpid()));
    // Set before Open so that SDL sees it when it works out the preference folder; on Linux that
    // folder lies below XDG_DATA_HOME.
    setenv("XDG_DATA_HOME", home.string().c_str(), 1);
    auto p = Open();
    ASSERT_TRUE(p);
    const std::string folder = p->DataFolder();
    // SDL's preference path ends in a slash, but the platform's answer must not, the same rule as
    // for the override.
    EXPECT_EQ(folder, (home / "Magbots" / "Magbots").string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::remove_all(home);
}

TEST_F(SdlPlatformTest, FrameRateAndReachability) {
    auto p = Open();
    ASSERT_TRUE(p);
    p->SetFrameRate(60, false);
    EXPECT_EQ(p->targetFrameRate(), 60);
    EXPECT_FALSE(p->vsync());
    // The answer depends on the machine; it must be quick and stable within a second.
    const bool first = p->InternetReachable();
    EXPECT_EQ(p->InternetReachable(), first);
}

TEST_F(SdlPlatformTest, LogLinesGoToTheSdlLog) {
    auto p = Open();
    ASSERT_TRUE(p);
    std::string seen;
    SDL_LogOutputFunction previous = nullptr;
    void* previousData = nullptr;
    // The previous output function is saved and put back before seen goes out of scope, since SDL
    // keeps only a raw pointer to it.
    SDL_LogGetOutputFunction(&previous, &previousData);
    // SDL takes a plain C function pointer, so the lambda cannot capture anything and reaches the
    // string through the data argument.
    SDL_LogSetOutputFunction(
        [](void* data, int, SDL_LogPriority priority, const char* message) {
            *static_cast<std::string*>(data) += std::to_string(priority) + ":" + message + ";";
        },
        &seen);
    engine::Log::Warning("careful");
    SDL_LogSetOutputFunction(previous, previousData);
    // Comparing the whole string also proves that the message arrives once, at warning priority
    // and without a prefix or line break.
    EXPECT_EQ(seen, std::to_string(SDL_LOG_PRIORITY_WARN) + ":careful;");
}

// A display whose GL is too old: Create says what is missing instead of crashing. Runs in a child
// process so the driver overrides cannot leak into other tests.
TEST(SdlPlatformDeathTest, WithoutGl33OrGles30CreateExplainsAndFails) {
    // The threadsafe style starts the test program again for the child instead of continuing from
    // a fork, so the child does not inherit SDL or GL state from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 when Create fails, which is the wanted result here. The pattern is
    // matched against stderr, so the error text is printed there first. _Exit ends the child
    // without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
            setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
            std::string error;
            auto p = SdlPlatform::Create({}, error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::_Exit(p ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "OpenGL 3.3 core or OpenGL ES 3.0");
}

// A driver that refuses a 3.3 core context but offers GLES 3.0 gets the GLES context.
TEST(SdlPlatformDeathTest, FallsBackToGles30WhenCoreIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the desktop GL version is lowered, so GLES stays available. Success now means a
    // platform that exists and reports gles. The null checks let a failed Create still print its
    // error, which then appears in the test's failure output.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
            std::string error;
            auto p = SdlPlatform::Create({}, error);
            std::fprintf(stderr, "gles=%d version=%s error=%s\n", p && p->gles() ? 1 : 0,
                         p ? p->glVersion().c_str() : "", error.c_str());
            std::_Exit(p && p->gles() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "gles=1 version=OpenGL ES 3");
}

}  // namespace
