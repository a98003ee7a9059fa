#include "game/frame/AudioSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebBridge.h"
#endif

namespace game {

namespace {

// A settings file is a few dozen bytes; anything far larger is not ours.
constexpr std::streamoff kMaxSettingsBytes = 64 * 1024;

AudioSettings g_current;
std::string g_path;

}  // namespace

AudioSettings& AudioSettings::Current() {
    return g_current;
}

void AudioSettings::ResetProcess() {
    g_current = AudioSettings{};
    g_path.clear();
}

std::string& AudioSettingsPath() {
    return g_path;
}

AudioSettingsStatus ReadAudioSettings(const std::string& path, AudioSettings& out, std::string& why) {
    // Reset first, so that every early return below leaves the defaults in `out`, even when `out`
    // held other switches before the call.
    out = AudioSettings{};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        struct stat st {};
        // Separates a file that does not exist from one that exists but cannot be opened. Only
        // ENOENT counts as Missing; a folder without search permission, for example, gives EACCES
        // and so Damaged.
        if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return AudioSettingsStatus::Missing;
        why = path + ": cannot open";
        return AudioSettingsStatus::Damaged;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, which the first test catches. A file of exactly 65536 bytes still
    // passes.
    if (size < 0 || size > kMaxSettingsBytes) {
        why = path + ": " + std::to_string(size) + " bytes, more than a settings file holds";
        return AudioSettingsStatus::Damaged;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions off, bad or empty text comes back as a discarded value instead of a throw.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        why = path + ": not JSON";
        return AudioSettingsStatus::Damaged;
    }
    if (!j.is_object()) {
        why = path + ": expected an object of switches";
        return AudioSettingsStatus::Damaged;
    }
    // Collected apart from `out`: for {"sound": false, "music": 1} the second switch fails, and
    // the caller still gets sound on.
    AudioSettings read;
    struct Field {
        const char* key;
        bool AudioSettings::*member;
    };
    for (const Field f : {Field{"sound", &AudioSettings::sound}, Field{"music", &AudioSettings::music},
                          Field{"haptics", &AudioSettings::haptics}}) {
        const auto it = j.find(f.key);
        if (it == j.end()) continue;  // a switch added later keeps its default
        if (!it->is_boolean()) {
            why = path + ": /" + f.key + ": expected true or false";
            return AudioSettingsStatus::Damaged;
        }
        read.*f.member = it->get<bool>();
    }
    out = read;
    return AudioSettingsStatus::Loaded;
}

bool WriteAudioSettings(const std::string& path, const AudioSettings& s, std::string& error) {
    nlohmann::json j = {{"sound", s.sound}, {"music", s.music}, {"haptics", s.haptics}};
    const std::string bytes = j.dump(2) + "\n";
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    const auto fail = [&](const std::string& what, int err) {
        error = what + ": " + std::strerror(err);
        ::unlink(tmp.c_str());
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail("cannot write " + tmp, err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot flush " + tmp, err);
    }
    if (::close(fd) != 0) return fail("cannot close " + tmp, errno);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, errno);
    // Make the rename durable (best effort: some file systems refuse fsync on folders).
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#ifdef __EMSCRIPTEN__
    engine::PersistDataFolder();  // the browser keeps it only once written to its storage
#endif
    return true;
}

void LoadAudioSettings(const std::string& path) {
    // Kept even if the read fails, so a later save replaces a damaged file with the switches then
    // in force.
    g_path = path;
    std::string why;
    if (ReadAudioSettings(path, g_current, why) == AudioSettingsStatus::Damaged)
        engine::Log::Warning("SA: " + why + "; using the default settings (sound, music and haptics on)");
}

void SaveAudioSettings() {
    if (g_path.empty()) return;
    std::string error;
    if (!WriteAudioSettings(g_path, g_current, error))
        engine::Log::Warning("SA: settings not saved: " + error);
}

}  // namespace game
