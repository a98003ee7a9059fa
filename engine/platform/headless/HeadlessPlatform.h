// Headless platform: a fixed clock, scripted input and dialog answers, and recordings of everything
// the game asked of the device (vibrations, dialogs, opened addresses, log lines). For tests and CI.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

class HeadlessPlatform final : public Platform {
public:
    struct Options {
        std::string dataFolder;       // created on first use; required for saving
        double frameSeconds = 1.0 / 60.0;
        glm::ivec2 screenSize{720, 1280};
        SafeArea safeArea{0, 0, 720, 1280};
        bool internetReachable = true;
        bool echoLog = false;         // also print log lines to stderr
        // Keep every vibration in `vibrations` (tests read them); off, only `vibrationCount` grows, so
        // long runs (the simulator) neither grow memory nor allocate per haptic pulse.
        bool recordVibrations = true;
    };

    struct Vibration {
        std::vector<long> durationsMs;
        std::vector<int> amplitudes;
    };
    enum class DialogAnswer { Positive, Neutral, Dismiss };

    HeadlessPlatform();
    explicit HeadlessPlatform(Options options);
    ~HeadlessPlatform() override;

    std::string_view name() const override { return "headless"; }
    bool headless() const override { return true; }
    double Now() override { return now_; }
    void PollEvents(PlatformEvents& events) override;
    void EndFrame() override {}
    void SetFrameRate(int fps, bool vsync) override {
        targetFrameRate = fps;
        vsyncOn = vsync;
    }
    void Vibrate(std::span<const long> durationsMs, std::span<const int> amplitudes) override;
    void ShowAlert(AlertDialog dialog) override;
    bool OpenURL(std::string_view url) override;
    bool InternetReachable() override { return options_.internetReachable; }
    std::string DataFolder() override;
    glm::ivec2 ScreenSize() const override { return options_.screenSize; }
    SafeArea GetSafeArea() const override { return options_.safeArea; }
    void WriteLog(LogLevel level, std::string_view text) override;

    // Scripting.
    void QueuePointer(PointerEvent e) { queuedPointers_.push_back(e); }
    void QueueKey(KeyEvent e) { queuedKeys_.push_back(e); }
    void QueueText(std::string t) { queuedText_ += t; }
    void RequestQuit() { quitQueued_ = true; }
    // Reports the game in the background (as a minimised window) on every poll until cleared.
    void SetSuspended(bool suspended) { suspended_ = suspended; }
    // Answers for dialogs, used in order; with none left a dialog stays open until AnswerDialog.
    void QueueDialogAnswer(DialogAnswer a) { answers_.push_back(a); }
    // Closes the oldest open dialog with that answer (callbacks run in the next PollEvents).
    bool AnswerDialog(DialogAnswer a);
    void SetInternetReachable(bool r) { options_.internetReachable = r; }
    void SetScreen(glm::ivec2 size, SafeArea area) {
        options_.screenSize = size;
        options_.safeArea = area;
    }
    void SetFrameSeconds(double s) { options_.frameSeconds = s; }

    // Recordings.
    std::vector<Vibration> vibrations;
    std::size_t vibrationCount = 0;  // every vibration, recorded or not
    std::vector<AlertDialog> dialogsShown;  // copies (callbacks included)
    std::vector<std::string> urlsOpened;
    std::vector<std::string> urlsRefused;
    std::vector<LogLine> logLines;
    int targetFrameRate = -1;
    bool vsyncOn = true;
    std::size_t openDialogCount() const { return open_.size(); }

private:
    Options options_;
    double now_ = 0.0;
    bool started_ = false;
    std::vector<PointerEvent> queuedPointers_;
    std::vector<KeyEvent> queuedKeys_;
    std::string queuedText_;
    bool quitQueued_ = false;
    bool suspended_ = false;
    std::deque<DialogAnswer> answers_;
    std::deque<AlertDialog> open_;
    std::vector<std::pair<AlertDialog, DialogAnswer>> closing_;
};

}  // namespace engine
