// The real device back end on SDL2: a resizable portrait window with an OpenGL 3.3 core (or GLES 3.0)
// context, touch fingers and the mouse as pointers, keys, real clock, haptics, message boxes, browser.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlOptions.h"

struct SDL_Window;
union SDL_Event;
struct _SDL_Haptic;

namespace engine {

class SdlPlatform final : public Platform {
public:
    // Opens the window and its GL context. On failure returns null and a message saying what is missing
    // (for example a display without OpenGL 3.3 core or GLES 3.0). Only one instance may exist at a time.
    // SDL_VIDEODRIVER=offscreen gives a window and context with no display server (CI).
    static std::unique_ptr<SdlPlatform> Create(const SdlOptions& options, std::string& error);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    std::string_view name() const override { return "sdl"; }
    bool headless() const override { return false; }
    double Now() override;
    void PollEvents(PlatformEvents& events) override;
    void EndFrame() override;
    // fps <= 0: no pacing beyond vsync. With vsync off, EndFrame sleeps to hold the rate.
    void SetFrameRate(int targetFramesPerSecond, bool vsync) override;

    void Vibrate(std::span<const long> durationsMs, std::span<const int> amplitudes) override;
    void ShowAlert(AlertDialog dialog) override;
    bool OpenURL(std::string_view url) override;
    // Whether a default network route exists (Linux: /proc/net/route and ipv6_route; re-read at most once
    // a second). It does not contact any host, so it never blocks; other systems report true.
    bool InternetReachable() override;
    std::string DataFolder() override;
    // Drawable pixels (at least 1 × 1, also while minimised); pointer positions use the same space.
    glm::ivec2 ScreenSize() const override;
    SafeArea GetSafeArea() const override;
    void WriteLog(LogLevel level, std::string_view text) override;

    // For the renderer.
    static void* GlGetProcAddress(const char* name);
    glm::ivec2 DrawableSize() const { return ScreenSize(); }
    bool gles() const { return gles_; }
    // "4.5 (Core Profile) Mesa ..." as the driver reports it.
    const std::string& glVersion() const { return glVersion_; }
    // SDL's video driver ("x11", "wayland", "offscreen", ...).
    std::string_view videoDriver() const { return videoDriver_; }
    bool hasHapticDevice() const;
    SDL_Window* window() const { return window_; }
    int targetFrameRate() const { return targetFps_; }
    bool vsync() const { return vsync_; }
    // Fingers held now (the mouse counts while its left button is down).
    int pointersDown() const;
    // Whether play should pause: the window minimised or hidden, the app in the background, or
    // (unless the options say otherwise) another window holding the focus. Reported in every poll.
    bool suspended() const;

private:
    SdlPlatform() = default;
    bool Open(const SdlOptions& options, std::string& error);
    bool CreateContext(bool gles, std::string& error);
    void Translate(const SDL_Event& e, PlatformEvents& events);
    void UpdateSizes();
    void CancelAllPointers(PlatformEvents& events);
    glm::vec2 MouseToPixels(int x, int y) const;
    void AdvanceVibration();
    void StopVibration();

    // Small stable finger ids: the mouse is 0, touch fingers take the lowest free id from 1 while down.
    struct TouchSlot {
        bool used = false;
        std::int64_t touchId = 0;
        std::int64_t sdlFingerId = 0;
        glm::vec2 position{0.0f};  // last reported, for a cancel
    };
    static constexpr int kMaxTouches = 16;
    int FindTouch(std::int64_t touchId, std::int64_t fingerId) const;

    struct VibrationStep {
        double at = 0.0;  // seconds on Now()
        int durationMs = 0;
        int amplitude = 0;  // 0..255; 0 is a pause
    };

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    void OpenHaptic() const;
    // Waits for the frame's slot of the target rate (no vsync); the first thing a frame does.
    void PaceFrame();
    // Found on first use (a vibration, hasHapticDevice); mutable for the const look.
    mutable _SDL_Haptic* haptic_ = nullptr;
    mutable bool rumble_ = false;
    mutable bool hapticLooked_ = false;
    bool gles_ = false;
    bool offscreen_ = false;
    bool vsync_ = true;
    int targetFps_ = 0;
    double nextFrameAt_ = 0.0;
    std::uint64_t counterStart_ = 0;
    double counterPeriod_ = 0.0;
    std::string glVersion_;
    std::string videoDriver_;
    std::string title_;
    std::string dataFolder_;
    std::string dataDirOverride_;
    std::optional<SafeAreaInsets> safeInsets_;
    glm::ivec2 windowSize_{1, 1};
    glm::ivec2 drawableSize_{1, 1};
    glm::ivec2 windowRequest_{405, 720};
    bool sinkInstalled_ = false;
    bool cancelPointers_ = false;
    bool mouseDown_ = false;
    // Window states that pause play; each set and cleared by its own pair of events.
    bool minimised_ = false;
    bool hidden_ = false;
    bool unfocused_ = false;
    bool background_ = false;
    bool pauseWhenUnfocused_ = true;
    glm::vec2 mousePosition_{0.0f};
    std::array<TouchSlot, kMaxTouches> touches_{};
    std::vector<VibrationStep> vibration_;
    std::size_t vibrationNext_ = 0;
    struct AnsweredDialog {
        AlertDialog dialog;
        int answer = 0;  // 0 dismissed, 1 positive, 2 neutral
    };
    std::deque<AnsweredDialog> answered_;
#ifdef __linux__
    // The route tables' answer, kept a second (elsewhere InternetReachable says yes).
    double reachabilityCheckedAt_ = -1.0;
    bool reachable_ = true;
#endif
};

}  // namespace engine
