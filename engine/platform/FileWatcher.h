// FileWatcher: tells which files under a folder were written, created, renamed in or removed since the
// last poll. Linux inotify (one watch per folder, new folders joined as they appear), or, where inotify
// is missing or out of watches, a scan of sizes and modification times every `pollInterval` seconds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileWatcher {
public:
    enum class Mode { none, inotify, polling };

    FileWatcher() = default;
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Starts watching `folder` and everything below it. `forcePolling` skips inotify (tests, odd file
    // systems). False, with the reason in `error`, when the folder cannot be read at all.
    bool Start(const std::filesystem::path& folder, std::string& error, bool forcePolling = false);
    void Stop();

    // Appends the paths (relative to the folder, '/'-separated) changed since the last call; a path
    // may appear more than once. `now` is a clock in seconds that paces the polling fallback. Never
    // blocks; without changes it does one non-blocking read (inotify) or nothing until the interval.
    void Poll(double now, std::vector<std::string>& changed);

    Mode mode() const { return mode_; }
    const std::filesystem::path& folder() const { return folder_; }
    double pollInterval = 0.2;  // seconds between scans of the polling fallback

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::int64_t mtime = 0;
    };
    bool StartInotify(std::string& error);
    // Watches `dir` (a real folder) as the folder `logical` under the watched one, and everything below;
    // links are followed: a linked folder is watched where it lies, a linked file through its target's
    // folder, both reported under their names here (build trees link their assets to the sources).
    void AddWatchTree(const std::filesystem::path& dir, const std::string& logical);
    void AddWatch(const std::filesystem::path& dir, const std::string& logical, const std::string& onlyName,
                  const std::string& as);
    void ReadInotify(std::vector<std::string>& changed);
    void Scan(std::unordered_map<std::string, Stamp>& into) const;
    void PollScan(double now, std::vector<std::string>& changed);
    std::string Relative(const std::filesystem::path& p) const;

    Mode mode_ = Mode::none;
    std::filesystem::path folder_;
    int fd_ = -1;
    // What one watched folder stands for: every name in it under `logical`, or (for a linked file) one
    // name reported as `as`. One folder may stand for several (inotify gives one descriptor per folder).
    struct View {
        std::string logical;
        std::string onlyName;  // empty: every name
        std::string as;
    };
    struct Watch {
        std::filesystem::path dir;
        std::vector<View> views;
    };
    std::unordered_map<int, Watch> watches_;         // watch descriptor -> folder and what it stands for
    std::unordered_map<std::string, Stamp> stamps_;  // polling: relative path -> last seen
    double nextScan_ = 0.0;
    std::vector<char> buffer_;
};

}  // namespace engine
