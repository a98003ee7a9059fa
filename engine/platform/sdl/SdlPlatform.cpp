#include "engine/platform/sdl/SdlPlatform.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebBridge.h"
#endif

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The Clang test is
// nested because a compiler without __has_feature could not parse the call in the same condition.
#define MAGBOTS_ASAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAGBOTS_ASAN_BUILD 1
#endif
#endif
#if defined(MAGBOTS_ASAN_BUILD) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#define MAGBOTS_PIN_GL_DRIVER 1
#endif

namespace engine {

namespace {

// GL entry points needed before the renderer exists: checking what context we actually got.
constexpr unsigned kGlVersion = 0x1F02;       // GL_VERSION
constexpr unsigned kGlMajorVersion = 0x821B;  // GL_MAJOR_VERSION (GL 3.0+, GLES 3.0+)
constexpr unsigned kGlMinorVersion = 0x821C;  // GL_MINOR_VERSION
using GlGetStringFn = const unsigned char* (*)(unsigned);
using GlGetIntegervFn = void (*)(unsigned, int*);

// Raised in Create and lowered at the end of the destructor, so a second instance cannot share
// SDL's process-wide state with the first.
bool g_instanceAlive = false;

// Frame time while the window cannot be seen (about 30 frames per second keeps timers and audio alive).
constexpr Uint32 kHiddenFrameMs = 33;

// Printable ASCII only, bounded: addresses and titles from data may hold anything.
std::string Printable(std::string_view text, std::size_t limit = 200) {
    std::string out;
    out.reserve(std::min(text.size(), limit));
    for (char ch : text.substr(0, limit)) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(c >= 0x20 && c < 0x7F ? ch : '?');
    }
    // The dots come on top of the limit: 250 bytes with a limit of 200 give 203 characters.
    if (text.size() > limit) out += "...";
    return out;
}

// SDL keycodes are ASCII for printable keys (letters already lower case); a few named keys map to Key.
int MapKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_AC_BACK:
            return Key::Escape;  // the phone's back button
        default:
            break;
    }
    if (code > 0 && code < 0x80) return static_cast<int>(code);
    return 0;
}

#ifdef MAGBOTS_PIN_GL_DRIVER
// Sanitizer builds only: the GL driver keeps allocations in its globals and SDL unloads it at quit, after
// which the leak checker can no longer see those globals and reports the driver's memory as our leaks.
// Marking every loaded module "never unload" keeps them visible.
void PinLoadedModules() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

#ifdef __linux__  // the route tables InternetReachable reads
std::optional<std::string> ReadSmallFile(const char* path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
#endif

}  // namespace

// ---- creation ------------------------------------------------------------------------------------

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const SdlOptions& options, std::string& error) {
    if (g_instanceAlive) {
        error = "An SDL window is already open; only one SdlPlatform may exist at a time";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform());
    // Must be set before Open: if Open fails, the unique_ptr destroys the object and the
    // destructor lowers the flag again, leaving a later Create free to try.
    g_instanceAlive = true;
    if (!platform->Open(options, error)) return nullptr;  // the destructor undoes what was opened
    return platform;
}

bool SdlPlatform::Open(const SdlOptions& options, std::string& error) {
    if (options.size.x < kMinWindowSide || options.size.y < kMinWindowSide ||
        options.size.x > kMaxWindowSide || options.size.y > kMaxWindowSide) {
        error = "Window size " + std::to_string(options.size.x) + "x" + std::to_string(options.size.y) +
                " is not usable (each side must be 1.." + std::to_string(kMaxWindowSide) + ")";
        return false;
    }
    windowRequest_ = options.size;
    title_ = options.title;
    dataDirOverride_ = options.dataDir;
    safeInsets_ = options.safeArea;
    vsync_ = options.vsync;
    pauseWhenUnfocused_ = options.pauseWhenUnfocused;

    // We translate mouse and touch ourselves; synthetic copies in either direction are also filtered.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL could not start its video system: ") + SDL_GetError() +
                " (without a display, SDL_VIDEODRIVER=offscreen still gives a window and GL context)";
        return false;
    }
    Log::InstallSink(this, [this](LogLevel level, std::string_view text) { WriteLog(level, text); });
    sinkInstalled_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    videoDriver_ = driver ? driver : "";
    offscreen_ = videoDriver_ == "offscreen" || videoDriver_ == "dummy";

    std::string coreError, esError;
    if (!CreateContext(false, coreError) && !CreateContext(true, esError)) {
        error = "This display cannot give an OpenGL 3.3 core or OpenGL ES 3.0 context (video driver \"" +
                videoDriver_ + "\"; core: " + coreError + "; ES: " + esError + ")";
        return false;
    }
    if (SDL_GL_SetSwapInterval(vsync_ ? 1 : 0) != 0 && vsync_) {
        Log::Info("Vertical sync is not available; pacing frames by the clock");
        vsync_ = false;
    }

    vibration_.reserve(16);  // the haptic device is looked for at the first vibration (OpenHaptic)

    counterStart_ = SDL_GetPerformanceCounter();
    counterPeriod_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    UpdateSizes();
    return true;
}

bool SdlPlatform::CreateContext(bool gles, std::string& error) {
    // Clears what a failed earlier attempt left behind. The window is made anew as well, because
    // its pixel format was chosen for the old attributes; the context goes first since it was
    // created for that window.
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // GL attributes persist between windows. Without the reset, the forward-compatible flag of the
    // core attempt would carry over into the ES attempt.
    SDL_GL_ResetAttributes();
    // These attributes must all be set before SDL_CreateWindow, which uses them to choose the
    // window's pixel format.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               windowRequest_.x, windowRequest_.y,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = SDL_GetError();
        return false;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        error = std::string("cannot make the context current: ") + SDL_GetError();
        return false;
    }
    // Nothing has loaded GL functions yet, so the two needed here are looked up by hand. This
    // requires the context to be current already.
    auto getString = reinterpret_cast<GlGetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    auto getIntegerv = reinterpret_cast<GlGetIntegervFn>(SDL_GL_GetProcAddress("glGetIntegerv"));
    if (!getString || !getIntegerv) {
        error = "the GL library has no glGetString";
        return false;
    }
    const unsigned char* version = getString(kGlVersion);
    glVersion_ = version ? reinterpret_cast<const char*>(version) : "";
    // A context older than 3.0 does not know these two queries and leaves the variables alone, so
    // they stay 0 and the version test below rejects it.
    int major = 0, minor = 0;
    getIntegerv(kGlMajorVersion, &major);
    getIntegerv(kGlMinorVersion, &minor);
    // Versions are compared as major * 100 + minor: 3.3 becomes 303 and 4.5 becomes 405. A driver
    // may hand out an older context than requested, so the request alone proves nothing.
    const int wanted = gles ? 300 : 303;
    if (major * 100 + minor < wanted) {
        error = "got version " + (glVersion_.empty() ? std::string("unknown") : glVersion_);
        return false;
    }
    gles_ = gles;
#ifdef MAGBOTS_PIN_GL_DRIVER
    // Done once the context exists, because creating it is what brings the driver's modules into
    // the process.
    PinLoadedModules();
#endif
    return true;
}

SdlPlatform::~SdlPlatform() {
    // The order matters: the sink goes first so that no log call reaches a dying object,
    // StopVibration needs the haptic device still open, the context goes before its window, and
    // SDL_Quit comes after everything SDL handed out.
    if (sinkInstalled_) Log::RemoveSink(this);
    StopVibration();
    if (haptic_) SDL_HapticClose(haptic_);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    g_instanceAlive = false;
}

// ---- clock and frame -----------------------------------------------------------------------------

double SdlPlatform::Now() {
    // The whole-number difference is taken before converting to double, which keeps precision even
    // when the raw counter is huge. At 10 MHz, 2,500,000 ticks since the start give 0.25 s.
    return static_cast<double>(SDL_GetPerformanceCounter() - counterStart_) * counterPeriod_;
}

void SdlPlatform::EndFrame() {
    SDL_GL_SwapWindow(window_);
#ifdef __EMSCRIPTEN__
    // The browser paces frames (requestAnimationFrame) and presents when the frame's callback returns;
    // a hidden tab gets no frames at all.
    return;
#endif
    // A minimised or hidden window presents nothing and its swaps return at once: do not spin. While
    // play is paused (in the background) the same picture is drawn again, so a slow pace will do.
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) || suspended()) {
        SDL_Delay(kHiddenFrameMs);
        return;
    }
    // Without vsync the wait for the next frame's slot comes at the start of the next frame
    // (PaceFrame), so the work after the picture (destroys, a scene switch) uses the frame's spare time
    // and the next frame reads input just before it runs.
}

void SdlPlatform::PaceFrame() {
    if (vsync_ || targetFps_ <= 0) return;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) || suspended()) return;
    const double period = 1.0 / targetFps_;
    const double now = Now();
    if (now < nextFrameAt_) {
        const double wait = nextFrameAt_ - now;
        SDL_Delay(static_cast<Uint32>(wait * 1000.0));  // whole milliseconds; the schedule absorbs the rest
        nextFrameAt_ += period;
    } else {
        // Late by less than a frame: keep the schedule; later than that: start afresh rather than rush.
        nextFrameAt_ = now - nextFrameAt_ < period ? nextFrameAt_ + period : now + period;
    }
}

void SdlPlatform::SetFrameRate(int targetFramesPerSecond, bool vsync) {
    // Negative rates become 0, which EndFrame reads as no pacing by the clock.
    targetFps_ = std::max(0, targetFramesPerSecond);
    vsync_ = vsync;
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync) {
        Log::Info("Vertical sync is not available; pacing frames by the clock");
        vsync_ = false;
    }
    // Drops the deadline worked out for the old rate, so that EndFrame starts a new schedule.
    nextFrameAt_ = 0.0;
}

// ---- events --------------------------------------------------------------------------------------

void SdlPlatform::PollEvents(PlatformEvents& events) {
#ifndef __EMSCRIPTEN__
    PaceFrame();  // a frame starts here: wait for its slot, then read what happened meanwhile
#endif
    events.Clear();
    if (cancelPointers_) {
        cancelPointers_ = false;
        CancelAllPointers(events);
    }
    AdvanceVibration();
    // Answers of message boxes shown since the last poll; callbacks may show further dialogs.
    while (!answered_.empty()) {
        AnsweredDialog done = std::move(answered_.front());
        answered_.pop_front();
        const auto& cb = done.answer == 1   ? done.dialog.onPositive
                         : done.answer == 2 ? done.dialog.onNeutral
                                            : done.dialog.onDismiss;
        if (cb) cb();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e, events);
    events.suspended = suspended();
}

bool SdlPlatform::suspended() const {
    return minimised_ || hidden_ || background_ || (unfocused_ && pauseWhenUnfocused_);
}

int SdlPlatform::FindTouch(std::int64_t touchId, std::int64_t fingerId) const {
    // Both ids must match, as SDL's finger ids are distinct only within one touch device. Freed
    // slots keep their old ids, hence the check of used.
    for (int i = 0; i < kMaxTouches; ++i)
        if (touches_[i].used && touches_[i].touchId == touchId && touches_[i].sdlFingerId == fingerId)
            return i;
    return -1;
}

glm::vec2 SdlPlatform::MouseToPixels(int x, int y) const {
    // On high-density displays the window is measured in points and the drawable in pixels. With a
    // 405x720 window and an 810x1440 drawable, a click at (100, 200) becomes (200, 1040), counted
    // from the bottom left. UpdateSizes keeps the divisors at 1 or more.
    const float sx = static_cast<float>(drawableSize_.x) / static_cast<float>(windowSize_.x);
    const float sy = static_cast<float>(drawableSize_.y) / static_cast<float>(windowSize_.y);
    return {static_cast<float>(x) * sx, static_cast<float>(drawableSize_.y) - static_cast<float>(y) * sy};
}

void SdlPlatform::Translate(const SDL_Event& e, PlatformEvents& events) {
    using Phase = PointerEvent::Phase;
    switch (e.type) {
        case SDL_QUIT:
            events.quit = true;
            break;
        // Phones: the app is sent away and comes back (desktops never send these).
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            CancelAllPointers(events);
            background_ = true;
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // SDL may send both events for one resize. The sizes are asked from SDL and
                    // not taken from the event, so handling it twice changes nothing.
                    UpdateSizes();
                    events.resized = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // Releases may never arrive once another window has the input.
                    CancelAllPointers(events);
                    // The three cases share the cancel but not the flag: each state ends with a
                    // different event, and regaining focus must not clear a minimised state, for
                    // example.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) unfocused_ = true;
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
                    if (e.window.event == SDL_WINDOWEVENT_HIDDEN) hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    unfocused_ = false;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // A minimised window can come back maximised without a plain restore, so both
                    // events end the state.
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The test of mouseDown_ keeps Down and Up paired: a second Down without a release,
            // for example from another mouse, is ignored.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_)
                break;
            mouseDown_ = true;
            mousePosition_ = MouseToPixels(e.button.x, e.button.y);
            events.pointers.push_back({Phase::Down, 0, mousePosition_});
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only while the button is held; there is no hover event.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mousePosition_ = MouseToPixels(e.motion.x, e.motion.y);
            events.pointers.push_back({Phase::Move, 0, mousePosition_});
            break;
        case SDL_MOUSEBUTTONUP:
            // After a cancel mouseDown_ is false, so the late real release is dropped and the
            // receiver does not see the pointer end twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            mousePosition_ = MouseToPixels(e.button.x, e.button.y);
            events.pointers.push_back({Phase::Up, 0, mousePosition_});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = e.tfinger;
            if (f.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, already reported as finger 0
            // Normalised 0..1 from the top left of the window; pointers are pixels from the bottom left.
            const glm::vec2 pos{f.x * static_cast<float>(drawableSize_.x),
                                (1.0f - f.y) * static_cast<float>(drawableSize_.y)};
            int slot = FindTouch(f.touchId, f.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (slot >= 0) break;  // a repeated down for a finger we already hold
                // Takes the lowest free slot, and the reported id is the slot plus 1 because 0 is
                // the mouse. If fingers 1 and 2 are down and finger 1 lifts, the next finger down
                // becomes 1 again.
                for (int i = 0; i < kMaxTouches && slot < 0; ++i)
                    if (!touches_[i].used) slot = i;
                if (slot < 0) break;  // more fingers than we track; ignore the extra one
                touches_[slot] = {true, f.touchId, f.fingerId, pos};
                events.pointers.push_back({Phase::Down, slot + 1, pos});
            } else if (slot >= 0) {
                // Only fingers with a slot get here. One that was cancelled or never tracked stays
                // silent until its next Down.
                touches_[slot].position = pos;
                const bool up = e.type == SDL_FINGERUP;
                events.pointers.push_back({up ? Phase::Up : Phase::Move, slot + 1, pos});
                if (up) touches_[slot].used = false;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (const int key = MapKey(e.key.keysym.sym))
                events.keys.push_back({key, e.type == SDL_KEYDOWN, e.key.repeat != 0});
            break;
        case SDL_TEXTINPUT:
            // Appends, because one poll can deliver several text events.
            events.text += e.text.text;
            break;
        default:
            break;
    }
}

void SdlPlatform::CancelAllPointers(PlatformEvents& events) {
    // Held pointers are marked released as they are reported, so calling this twice in a row, as
    // when minimising also loses the focus, sends each cancel just once.
    if (mouseDown_) {
        mouseDown_ = false;
        events.pointers.push_back({PointerEvent::Phase::Cancel, 0, mousePosition_});
    }
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!touches_[i].used) continue;
        touches_[i].used = false;
        events.pointers.push_back({PointerEvent::Phase::Cancel, i + 1, touches_[i].position});
    }
}

int SdlPlatform::pointersDown() const {
    int n = mouseDown_ ? 1 : 0;
    for (const TouchSlot& t : touches_) n += t.used ? 1 : 0;
    return n;
}

void SdlPlatform::UpdateSizes() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A minimised window can report 0, which would make MouseToPixels divide by zero.
    windowSize_ = {std::max(1, w), std::max(1, h)};
    SDL_GL_GetDrawableSize(window_, &w, &h);
    drawableSize_ = {std::max(1, w), std::max(1, h)};
}

glm::ivec2 SdlPlatform::ScreenSize() const {
    return drawableSize_;
}

SafeArea SdlPlatform::GetSafeArea() const {
    const glm::ivec4 r = safeInsets_ ? SafeRectFromInsets(drawableSize_, *safeInsets_)
                                     : glm::ivec4(0, 0, drawableSize_.x, drawableSize_.y);
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z),
            static_cast<float>(r.w)};
}

// ---- vibrator ------------------------------------------------------------------------------------

// Scanning the input devices for a rumble motor takes about a millisecond, paid at the first
// vibration rather than before the first frame.
void SdlPlatform::OpenHaptic() const {
    if (hapticLooked_) return;
    hapticLooked_ = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    if (SDL_NumHaptics() <= 0) return;
    haptic_ = SDL_HapticOpen(0);
    if (haptic_ && SDL_HapticRumbleSupported(haptic_) == SDL_TRUE && SDL_HapticRumbleInit(haptic_) == 0) {
        rumble_ = true;
    } else if (haptic_) {
        SDL_HapticClose(haptic_);
        haptic_ = nullptr;
    }
}

bool SdlPlatform::hasHapticDevice() const {
    OpenHaptic();
    return haptic_ != nullptr;
}

void SdlPlatform::Vibrate(std::span<const long> durationsMs, std::span<const int> amplitudes) {
    // A new pattern replaces the one playing, as a phone's vibrator does.
    StopVibration();
    if (!amplitudes.empty() && amplitudes.size() != durationsMs.size())
        Log::Warning("Vibrate: " + std::to_string(durationsMs.size()) + " durations but " +
                     std::to_string(amplitudes.size()) + " amplitudes; playing the common part");
    const std::size_t count =
        amplitudes.empty() ? durationsMs.size() : std::min(durationsMs.size(), amplitudes.size());
#ifndef __EMSCRIPTEN__
    OpenHaptic();
#endif
    double at = Now();
    for (std::size_t i = 0; i < count; ++i) {
        const int ms = static_cast<int>(std::clamp<long>(durationsMs[i], 0, 60000));
        // Without amplitudes the pattern alternates pause and full-strength vibration.
        const int amp = amplitudes.empty() ? (i % 2 ? 255 : 0) : std::clamp(amplitudes[i], 0, 255);
        vibration_.push_back({at, ms, amp});
        at += ms / 1000.0;
    }
#ifdef __EMSCRIPTEN__
    // The browser's Vibration API takes the whole pattern: vibration and pause durations, from a
    // vibration (the pattern here starts with a pause). It has no amplitudes: any strength vibrates.
    {
        std::vector<int> pattern{0};
        for (const VibrationStep& s : vibration_) {
            // Even places vibrate, odd places pause: a step of the same kind as the last place extends it.
            const bool on = s.amplitude > 0;
            const bool lastOn = (pattern.size() - 1) % 2 == 0;
            if (on == lastOn) pattern.back() += s.durationMs;
            else pattern.push_back(s.durationMs);
        }
        vibration_.clear();
        if (pattern.size() > 1 && WebVibrate(pattern)) return;
        Log::Info("Vibrate: the browser has no Vibration API");
        return;
    }
#endif
    if (!rumble_) {
        std::string text = "Vibrate (no haptic device):";
        for (const VibrationStep& s : vibration_)
            text += " " + std::to_string(s.durationMs) + " ms at " + std::to_string(s.amplitude);
        Log::Info(text);
        vibration_.clear();
        return;
    }
    AdvanceVibration();
}

void SdlPlatform::AdvanceVibration() {
    if (vibrationNext_ >= vibration_.size()) return;
    const double now = Now();
    // Starts every step whose time has come, so after a slow frame several may start in one call.
    // A pause sends nothing to the device, because the rumble before it was given its own length
    // and ends by itself.
    while (vibrationNext_ < vibration_.size() && vibration_[vibrationNext_].at <= now) {
        const VibrationStep& s = vibration_[vibrationNext_++];
        if (s.amplitude > 0 && s.durationMs > 0)
            SDL_HapticRumblePlay(haptic_, static_cast<float>(s.amplitude) / 255.0f,
                                 static_cast<Uint32>(s.durationMs));
    }
    if (vibrationNext_ >= vibration_.size()) {
        vibration_.clear();
        vibrationNext_ = 0;
    }
}

void SdlPlatform::StopVibration() {
    if (rumble_ && !vibration_.empty()) SDL_HapticRumbleStop(haptic_);
    vibration_.clear();
    vibrationNext_ = 0;
}

// ---- dialogs, browser, network, files, log -------------------------------------------------------

void SdlPlatform::ShowAlert(AlertDialog dialog) {
    int answer = 0;
    if (offscreen_) {
        // No screen to show it on (CI): record it and close it as dismissed.
        Log::Info("Alert \"" + Printable(dialog.title) + "\": " + Printable(dialog.message, 400) +
                  " (no display; dismissed)");
    } else {
        // Kept in a local because the button data holds only pointers, which must stay valid until
        // the box is closed.
        const std::string positive = dialog.positiveButton.empty() ? "OK" : dialog.positiveButton;
        SDL_MessageBoxButtonData buttons[2];
        int count = 0;
        // The button ids 2 and 1 are the same numbers AnsweredDialog uses, so the pressed id can
        // be stored as the answer directly.
        if (!dialog.neutralButton.empty()) buttons[count++] = {0, 2, dialog.neutralButton.c_str()};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, positive.c_str()};
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.window = window_;
        data.title = dialog.title.c_str();
        data.message = dialog.message.c_str();
        data.numbuttons = count;
        data.buttons = buttons;
        int pressed = -1;
        // Blocks until answered; closing the box without a button is a dismissal (pressed stays -1).
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            Log::Warning(std::string("Alert could not be shown (") + SDL_GetError() +
                         "): " + Printable(dialog.title));
            pressed = -1;
        }
        answer = pressed == 1 || pressed == 2 ? pressed : 0;
        // The box took the input: a finger or button held before it opened will not report its release.
        cancelPointers_ = true;
    }
    // No callback runs here: the answer waits for PollEvents, so the caller of ShowAlert is not
    // re-entered by its own dialog's handlers.
    answered_.push_back({std::move(dialog), answer});
}

bool SdlPlatform::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        Log::Warning("Refused to open \"" + Printable(url) + "\": only http and https addresses are opened");
        return false;
    }
    // A string_view need not end in a zero byte, which SDL_OpenURL requires.
    const std::string address(url);
    if (SDL_OpenURL(address.c_str()) != 0) {
        Log::Warning("Could not open \"" + Printable(url) + "\": " + SDL_GetError());
        return false;
    }
    return true;
}

bool SdlPlatform::InternetReachable() {
#ifdef __linux__
    const double now = Now();
    // The time starts at -1, meaning never checked, so the first call always reads the files.
    // After a check at 5.0 s, a call at 5.9 s gets the stored answer and one at 6.0 s reads again.
    if (reachabilityCheckedAt_ >= 0.0 && now - reachabilityCheckedAt_ < 1.0) return reachable_;
    reachabilityCheckedAt_ = now;
    const auto v4 = ReadSmallFile("/proc/net/route");
    const auto v6 = ReadSmallFile("/proc/net/ipv6_route");
    if (!v4 && !v6) {
        reachable_ = true;  // cannot tell (restricted /proc): do not block online features
    } else {
        // A default route in either table is enough, and a table that could not be read counts as
        // having none.
        reachable_ = (v4 && RouteTableHasDefaultRoute(*v4)) || (v6 && Ipv6RouteTableHasDefaultRoute(*v6));
    }
    return reachable_;
#else
    return true;
#endif
}

std::string SdlPlatform::DataFolder() {
    // The folder is worked out once; later calls return the stored path without touching the disk.
    if (!dataFolder_.empty()) return dataFolder_;
    std::string folder = dataDirOverride_;
    if (folder.empty()) {
        if (char* pref = SDL_GetPrefPath("Magbots", "Magbots")) {
            folder = pref;
            // SDL allocates this string, so SDL_free must release it after the copy.
            SDL_free(pref);
        } else {
            Log::Error(std::string("No per-user data folder (") + SDL_GetError() + "); using ./MagbotsData");
            folder = "MagbotsData";
        }
    }
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    std::error_code ec;
    // The error_code form reports failure without throwing, and a folder that already exists is
    // not an error. On failure the path is still stored and returned, so callers must expect their
    // own file access to fail.
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Error("Cannot create the data folder \"" + Printable(folder) + "\": " + ec.message());
    dataFolder_ = folder;
    return dataFolder_;
}

void SdlPlatform::WriteLog(LogLevel level, std::string_view text) {
    const SDL_LogPriority priority = level == LogLevel::Error     ? SDL_LOG_PRIORITY_ERROR
                                     : level == LogLevel::Warning ? SDL_LOG_PRIORITY_WARN
                                                                  : SDL_LOG_PRIORITY_INFO;
    // Passing the length with "%.*s" suits a view that has no closing zero byte, and text
    // containing a percent sign is printed as it is instead of being read as a format.
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priority, "%.*s", static_cast<int>(text.size()),
                   text.data());
}

void* SdlPlatform::GlGetProcAddress(const char* name) {
    // The GL library must be loaded first, which creating the window does. On some systems a
    // non-null result does not prove that the context supports the function.
    return SDL_GL_GetProcAddress(name);
}

}  // namespace engine
