// Platform: everything the game takes from the device (window, clock, events, vibrator, dialogs,
// browser, network, data folder, screen, log). Back ends: sdl/ (real window) and headless/ (tests, CI).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Log.h"

namespace engine {

// Pointer positions are in window pixels with the origin at the bottom left (as the UI uses them).
struct PointerEvent {
    enum class Phase { Down, Move, Up, Cancel };
    Phase phase = Phase::Down;
    int fingerId = 0;  // stable while the finger is down; the mouse is finger 0
    glm::vec2 position{0.0f};
};

struct KeyEvent {
    int key = 0;  // lower-case ASCII for letters and digits, or one of the Key constants below
    bool down = true;
    bool repeat = false;
};

namespace Key {
constexpr int Escape = 27;
constexpr int Return = 13;
constexpr int Backspace = 8;
constexpr int Space = 32;
constexpr int Left = 0x101, Right = 0x102, Up = 0x103, Down = 0x104;
}  // namespace Key

// Events gathered since the last poll. The platform clears and refills it; vectors keep capacity.
struct PlatformEvents {
    std::vector<PointerEvent> pointers;
    std::vector<KeyEvent> keys;
    std::string text;  // typed text (UTF-8) for input fields
    bool quit = false;
    bool resized = false;
    // The game is out of sight or in the background (window minimised or hidden, another window has
    // the focus, the phone app sent away): play pauses while it is set. A state, set on every poll.
    bool suspended = false;
    void Clear() {
        pointers.clear();
        keys.clear();
        text.clear();
        quit = false;
        resized = false;
        suspended = false;
    }
};

struct SafeArea {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, origin bottom left
};

// A native alert: title, message, a positive and an optional neutral button, and dismissal.
// Exactly one of the three callbacks runs when the dialog closes.
struct AlertDialog {
    std::string title;
    std::string message;
    std::string positiveButton;
    std::string neutralButton;  // empty: no neutral button
    std::function<void()> onPositive;
    std::function<void()> onNeutral;
    std::function<void()> onDismiss;
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual std::string_view name() const = 0;
    virtual bool headless() const = 0;

    // Seconds on a monotonic clock. Headless: a fixed step per frame.
    virtual double Now() = 0;
    // Called at the start of each frame; fills `events` with what arrived since the last call.
    virtual void PollEvents(PlatformEvents& events) = 0;
    // Called at the end of each frame: present the back buffer and pace to the target frame rate.
    virtual void EndFrame() = 0;
    virtual void SetFrameRate(int targetFramesPerSecond, bool vsync) = 0;

    // Plays a pattern once: alternating pause and vibration durations (ms) with amplitudes 0..255.
    virtual void Vibrate(std::span<const long> durationsMs, std::span<const int> amplitudes) = 0;
    // Shows a dialog; it may close later (callbacks run on the main thread during PollEvents).
    virtual void ShowAlert(AlertDialog dialog) = 0;
    // Opens an http or https address in the browser; anything else is refused (false).
    virtual bool OpenURL(std::string_view url) = 0;
    virtual bool InternetReachable() = 0;

    // Folder for the save file and analytics logs; exists after the call.
    virtual std::string DataFolder() = 0;
    virtual glm::ivec2 ScreenSize() const = 0;
    virtual SafeArea GetSafeArea() const = 0;

    virtual void WriteLog(LogLevel level, std::string_view text) = 0;
};

// True for an absolute http:// or https:// address with a host and no control characters or spaces.
bool IsWebAddress(std::string_view url);

}  // namespace engine
