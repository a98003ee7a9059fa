#include "engine/platform/FileWatcher.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>
#define ENGINE_HAS_INOTIFY 1
#endif

namespace engine {

namespace fs = std::filesystem;

FileWatcher::~FileWatcher() {
    Stop();
}

void FileWatcher::Stop() {
#ifdef ENGINE_HAS_INOTIFY
    if (fd_ >= 0) close(fd_);
#endif
    fd_ = -1;
    watches_.clear();
    stamps_.clear();
    mode_ = Mode::none;
}

std::string FileWatcher::Relative(const fs::path& p) const {
    fs::path rel = p.lexically_relative(folder_);
    if (rel.empty()) rel = p;
    return rel.generic_string();
}

bool FileWatcher::Start(const fs::path& folder, std::string& error, bool forcePolling) {
    Stop();
    std::error_code ec;
    const fs::path canonical = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(canonical, ec)) {
        error = "cannot watch " + folder.string() + ": not a readable folder";
        return false;
    }
    folder_ = canonical;
    std::string why;
    if (!forcePolling && StartInotify(why)) {
        mode_ = Mode::inotify;
        return true;
    }
    // The fallback: remember every file's size and time now, compare at each scan.
    Scan(stamps_);
    nextScan_ = 0.0;
    mode_ = Mode::polling;
    return true;
}

bool FileWatcher::StartInotify(std::string& error) {
#ifdef ENGINE_HAS_INOTIFY
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    AddWatchTree(folder_, "");
    if (watches_.empty()) {
        close(fd_);
        fd_ = -1;
        error = "no watch could be added";
        return false;
    }
    // Room for a burst of events (each is a header plus a name of at most NAME_MAX + 1 bytes).
    buffer_.resize(64 * 1024);
    return true;
#else
    error = "inotify is not available on this system";
    return false;
#endif
}

void FileWatcher::AddWatch(const fs::path& dir, const std::string& logical, const std::string& onlyName,
                           const std::string& as) {
#ifdef ENGINE_HAS_INOTIFY
    // Writes in place (truncate-and-write, several writes) end in IN_CLOSE_WRITE; editors that save by
    // rename give IN_MOVED_TO; removals matter so a deleted file can be reported missing.
    constexpr std::uint32_t kMask =
        IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MODIFY | IN_MASK_ADD;
    const int wd = inotify_add_watch(fd_, dir.c_str(), kMask);
    if (wd < 0) return;
    Watch& w = watches_[wd];
    w.dir = dir;
    for (const View& v : w.views)
        if (v.logical == logical && v.onlyName == onlyName && v.as == as) return;
    w.views.push_back({logical, onlyName, as});
#else
    (void)dir, (void)logical, (void)onlyName, (void)as;
#endif
}

void FileWatcher::AddWatchTree(const fs::path& dir, const std::string& logical) {
    AddWatch(dir, logical, "", "");
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string child = logical.empty() ? name : logical + "/" + name;
        std::error_code e2;
        if (!it->is_symlink(e2)) {
            if (it->is_directory(e2)) AddWatchTree(it->path(), child);
            continue;
        }
        const fs::path target = fs::canonical(it->path(), e2);
        if (e2) continue;  // a dangling link
        // A link back into a folder already watched for that same place would loop.
        if (fs::is_directory(target, e2)) {
            if (child.size() < 256 && child.find("/../") == std::string::npos) AddWatchTree(target, child);
        } else {
            AddWatch(target.parent_path(), child, target.filename().string(), child);
        }
    }
}

void FileWatcher::ReadInotify(std::vector<std::string>& changed) {
#ifdef ENGINE_HAS_INOTIFY
    for (;;) {
        const ssize_t n = read(fd_, buffer_.data(), buffer_.size());
        if (n <= 0) return;  // EAGAIN: nothing more now
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event ev;
            std::memcpy(&ev, buffer_.data() + at, sizeof ev);
            const char* name = buffer_.data() + at + sizeof(inotify_event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev.len);
            auto found = watches_.find(ev.wd);
            if (found == watches_.end() || ev.len == 0) continue;
            const std::string entry = name;
            // Copied: joining a new folder below may add to this very table.
            const Watch watch = found->second;
            for (const View& v : watch.views) {
                if (!v.onlyName.empty()) {
                    if (v.onlyName == entry && !(ev.mask & IN_ISDIR)) changed.push_back(v.as);
                    continue;
                }
                const std::string logical = v.logical.empty() ? entry : v.logical + "/" + entry;
                if (ev.mask & IN_ISDIR) {
                    if (ev.mask & (IN_CREATE | IN_MOVED_TO)) AddWatchTree(watch.dir / entry, logical);
                    continue;
                }
                changed.push_back(logical);
            }
        }
    }
#else
    (void)changed;
#endif
}

void FileWatcher::Scan(std::unordered_map<std::string, Stamp>& into) const {
    std::error_code ec;
    constexpr auto kOptions =
        fs::directory_options::skip_permission_denied | fs::directory_options::follow_directory_symlink;
    for (fs::recursive_directory_iterator it(folder_, kOptions, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        Stamp s;
        s.size = it->file_size(ec);
        const auto t = it->last_write_time(ec);
        s.mtime = static_cast<std::int64_t>(t.time_since_epoch().count());
        into[Relative(it->path())] = s;
    }
}

void FileWatcher::PollScan(double now, std::vector<std::string>& changed) {
    if (now < nextScan_) return;
    nextScan_ = now + pollInterval;
    std::unordered_map<std::string, Stamp> seen;
    seen.reserve(stamps_.size());
    Scan(seen);
    for (const auto& [path, stamp] : seen) {
        auto old = stamps_.find(path);
        if (old == stamps_.end() || old->second.size != stamp.size || old->second.mtime != stamp.mtime)
            changed.push_back(path);
    }
    for (const auto& [path, stamp] : stamps_)
        if (!seen.count(path)) changed.push_back(path);
    stamps_ = std::move(seen);
}

void FileWatcher::Poll(double now, std::vector<std::string>& changed) {
    if (mode_ == Mode::inotify)
        ReadInotify(changed);
    else if (mode_ == Mode::polling)
        PollScan(now, changed);
}

}  // namespace engine
