/*
 * Stands in for a device: scripted input waits in queues until PollEvents hands it over, and what
 * the game asks for is kept in public lists. A dialog moves from open_ to closing_ once it has an
 * answer, taken from answers_ when shown or given later by AnswerDialog, and its callback runs in
 * the next PollEvents. The clock moves only in PollEvents, so game time depends on the number of
 * polls and not on real time.
 */
#include "engine/platform/headless/HeadlessPlatform.h"

#include <cstdio>
#include <filesystem>

namespace engine {

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(Options{}) {}

HeadlessPlatform::HeadlessPlatform(Options options) : options_(std::move(options)) {
    // The sink captures this, so it must not outlive the object; the destructor removes it under
    // the same key.
    Log::InstallSink(this, [this](LogLevel level, std::string_view text) { WriteLog(level, text); });
}

// Gives the log back to whoever had it (another platform still alive, or stderr).
HeadlessPlatform::~HeadlessPlatform() { Log::RemoveSink(this); }

void HeadlessPlatform::PollEvents(PlatformEvents& events) {
    events.Clear();
    // The clock advances one fixed frame per poll; the first frame starts at one step.
    now_ += options_.frameSeconds;
    started_ = true;
    events.pointers.insert(events.pointers.end(), queuedPointers_.begin(), queuedPointers_.end());
    queuedPointers_.clear();
    events.keys.insert(events.keys.end(), queuedKeys_.begin(), queuedKeys_.end());
    queuedKeys_.clear();
    events.text = std::move(queuedText_);
    queuedText_.clear();
    // Unlike the queues, the quit request is not cleared: once made, it is reported on every later
    // poll.
    events.quit = quitQueued_;
    events.suspended = suspended_;
    // Dialog callbacks run here, on the main thread, as a real dialog's would.
    auto closing = std::move(closing_);
    // Callbacks may call ShowAlert, which can append to closing_. Looping over the moved-out list
    // keeps the iterators valid, and a dialog answered that way closes one poll later.
    closing_.clear();
    for (auto& [dialog, answer] : closing) {
        switch (answer) {
            case DialogAnswer::Positive:
                if (dialog.onPositive) dialog.onPositive();
                break;
            case DialogAnswer::Neutral:
                if (dialog.onNeutral) dialog.onNeutral();
                break;
            case DialogAnswer::Dismiss:
                if (dialog.onDismiss) dialog.onDismiss();
                break;
        }
    }
}

void HeadlessPlatform::Vibrate(std::span<const long> durationsMs, std::span<const int> amplitudes) {
    ++vibrationCount;
    if (!options_.recordVibrations) return;
    vibrations.push_back({{durationsMs.begin(), durationsMs.end()}, {amplitudes.begin(), amplitudes.end()}});
}

void HeadlessPlatform::ShowAlert(AlertDialog dialog) {
    // Copied first, because either path below moves the dialog away.
    dialogsShown.push_back(dialog);
    if (!answers_.empty()) {
        DialogAnswer a = answers_.front();
        answers_.pop_front();
        closing_.emplace_back(std::move(dialog), a);
        return;
    }
    open_.push_back(std::move(dialog));
}

bool HeadlessPlatform::AnswerDialog(DialogAnswer a) {
    if (open_.empty()) return false;
    closing_.emplace_back(std::move(open_.front()), a);
    open_.pop_front();
    return true;
}

bool HeadlessPlatform::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        urlsRefused.emplace_back(url);
        return false;
    }
    urlsOpened.emplace_back(url);
    return true;
}

std::string HeadlessPlatform::DataFolder() {
    if (!options_.dataFolder.empty()) {
        std::error_code ec;
        // With the error_code overload a failed creation does not throw; the path is returned
        // either way.
        std::filesystem::create_directories(options_.dataFolder, ec);
    }
    return options_.dataFolder;
}

void HeadlessPlatform::WriteLog(LogLevel level, std::string_view text) {
    logLines.push_back({level, std::string(text)});
    if (options_.echoLog)
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
}

}  // namespace engine
