// proof_save_kill: the save file survives a kill at any moment. A forked child saves a changing record
// in a loop through the game's own WriteSaveFile (temporary file, fsync, rename) and reports every
// completed save on a pipe; the parent kills it with SIGKILL after a random delay and reads the file
// back. It must decode as the last reported record or the one after it (renamed, not yet reported),
// never anything else, and a temporary file left behind by the kill must never stop the next life's
// first save.
//   proof_save_kill [--kills N] [--dir DIR] [--seed S] [--max-delay-us U] [--direct]
// --direct saves the naive way (truncate and write in place) instead, to show that the check sees a
// torn save: it must then fail.
// Exit 0 when every kill held, 1 on the first broken round (what broke is printed), 2 on bad usage.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/frame/SaveFile.h"

namespace {

// Every member of the record follows from one counter, so a record mixed from two saves (or a
// stale field) never equals any expected record.
game::SaveData RecordOf(std::int32_t n) {
    game::SaveData d;
    d.privacyPolicyAccepted = (n & 1) != 0;
    d.levelStarts = n;
    d.level = n % 97;
    d.money = n * 7 - 1000;
    d.upg_TimeLvl = n % 16;
    d.timeRandom = n % 5;
    d.upg_PowerLvl = (n / 3) % 16;
    d.upg_CapLvl = (n / 7) % 11;
    d.tutorial = n % 4;
    d.tutorial2 = (n / 2) & 1;
    d.tutorial3 = (n / 4) & 1;
    d.attemp = n % 31;
    d.canvasChange = -n;
    return d;
}

// Reads the counter of the record on disk; -1 when the file is missing, -2 when it is damaged or not
// one of our records (`why` says which).
std::int32_t ReadCounter(const std::string& path, std::string& why) {
    const game::SaveLoadResult r = game::InspectSaveFile(path);
    if (r.status == game::SaveLoadStatus::Missing) return -1;
    if (r.status != game::SaveLoadStatus::Loaded) {
        why = "damaged: " + r.reason;
        return -2;
    }
    const std::int32_t n = r.data.levelStarts;
    if (n < 0 || !(r.data == RecordOf(n))) {
        why = "decodes, but is no record the child ever wrote (levelStarts " + std::to_string(n) + ")";
        return -2;
    }
    return n;
}

// What a naive save does: truncate the file in place and write it in two pieces. Only for showing
// that the check catches a torn save (--direct); the game never writes this way.
bool WriteInPlace(const std::string& path, const game::SaveData& data, std::string& error) {
    const std::vector<std::uint8_t> bytes = game::EncodeSaveData(data);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const std::size_t half = bytes.size() / 2;
    bool ok = ::write(fd, bytes.data(), half) == static_cast<ssize_t>(half);
    ::fsync(fd);
    ok = ok && ::write(fd, bytes.data() + half, bytes.size() - half) == static_cast<ssize_t>(bytes.size() - half);
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok) error = "short write";
    return ok;
}

bool gDirect = false;

// The child: continue from the record on disk, save n+1, n+2, ... and report each completed save.
[[noreturn]] void ChildLoop(const std::string& path, int reportFd) {
    std::string why;
    std::int32_t n = ReadCounter(path, why);
    if (n < 0) {
        std::fprintf(stderr, "child: cannot continue from %s: %s\n", path.c_str(), why.c_str());
        _exit(3);
    }
    for (;;) {
        ++n;
        std::string error;
        if (!(gDirect ? WriteInPlace(path, RecordOf(n), error) : game::WriteSaveFile(path, RecordOf(n), error))) {
            std::fprintf(stderr, "child: save %d failed: %s\n", n, error.c_str());
            _exit(4);
        }
        if (::write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(5);
    }
}

void SleepMicros(long us) {
    timespec ts{us / 1000000, (us % 1000000) * 1000};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

struct Stats {
    long kills = 0;
    long tmpLeft = 0;       // a temporary file lay beside the save after the kill
    long renamedUnreported = 0;  // the file already held the save the child had not reported
    long unchanged = 0;     // the kill came before the life's first completed save
    long saves = 0;         // completed saves reported over all lives
    long tmpThenSaved = 0;  // lives that found a leftover temporary file and still completed a save
};

bool ParseLong(const char* s, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < 0) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long kills = 300, seed = 1, maxDelayUs = -1;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--kills" && hasValue && ParseLong(argv[i + 1], kills) && kills > 0) {
            ++i;
        } else if (a == "--seed" && hasValue && ParseLong(argv[i + 1], seed)) {
            ++i;
        } else if (a == "--max-delay-us" && hasValue && ParseLong(argv[i + 1], maxDelayUs)) {
            ++i;
        } else if (a == "--direct") {
            gDirect = true;
        } else if (a == "--dir" && hasValue) {
            dir = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: proof_save_kill [--kills N] [--dir DIR] [--seed S] [--max-delay-us U] [--direct]\n");
            return 2;
        }
    }
    namespace fs = std::filesystem;
    bool ownDir = false;
    if (dir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "magbots-save-kill-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("proof_save_kill: mkdtemp");
            return 1;
        }
        dir = pattern;
        ownDir = true;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string path = dir + "/save.data";
    const std::string tmp = path + ".tmp";
    fs::remove(path, ec);
    fs::remove(tmp, ec);

    std::string error;
    if (!game::WriteSaveFile(path, RecordOf(0), error)) {
        std::fprintf(stderr, "proof_save_kill: first save failed: %s\n", error.c_str());
        return 1;
    }
    // The kill moments spread over a few saves' time, so they fall before the first save of a
    // life, inside writes, between fsync and rename and between rename and the report.
    if (maxDelayUs < 0) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 1; i <= 20; ++i) game::WriteSaveFile(path, RecordOf(i), error);
        const double perSave =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / 20.0;
        maxDelayUs = static_cast<long>(500.0 + perSave * 4.0);
    }
    std::mt19937_64 rng(static_cast<std::uint64_t>(seed));
    std::uniform_int_distribution<long> delay(0, maxDelayUs);

    Stats st;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool tmpAtStart = false;
    for (long round = 0; round < kills && status == 0; ++round) {
        std::string why;
        const std::int32_t before = ReadCounter(path, why);
        if (before < 0) {
            std::fprintf(stderr, "round %ld: before the child started the save is %s\n", round, why.c_str());
            status = 1;
            break;
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            std::perror("proof_save_kill: pipe");
            return 1;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("proof_save_kill: fork");
            return 1;
        }
        if (child == 0) {
            ::close(fds[0]);
            ChildLoop(path, fds[1]);
        }
        ::close(fds[1]);
        SleepMicros(delay(rng));
        ::kill(child, SIGKILL);
        int ws = 0;
        while (::waitpid(child, &ws, 0) < 0 && errno == EINTR) {
        }
        // Every save the child reported before it died.
        std::int32_t reported = before, n = 0;
        long lifeSaves = 0;
        while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
            if (n != reported + 1) {
                std::fprintf(stderr, "round %ld: the child reported save %d after %d\n", round, n, reported);
                status = 1;
            }
            reported = n;
            ++lifeSaves;
        }
        ::close(fds[0]);
        if (!(WIFSIGNALED(ws) && WTERMSIG(ws) == SIGKILL)) {
            std::fprintf(stderr, "round %ld: the child ended by itself (status %d) instead of being killed\n", round,
                         WIFEXITED(ws) ? WEXITSTATUS(ws) : -1);
            status = 1;
            break;
        }
        ++st.kills;
        st.saves += lifeSaves;
        st.tmpThenSaved += tmpAtStart && lifeSaves > 0;
        tmpAtStart = fs::exists(tmp, ec);
        st.tmpLeft += tmpAtStart;
        const std::int32_t after = ReadCounter(path, why);
        if (after == -1) {
            std::fprintf(stderr, "round %ld: the save file is gone after the kill\n", round);
            status = 1;
        } else if (after == -2) {
            std::fprintf(stderr, "round %ld: after the kill the save is %s\n", round, why.c_str());
            status = 1;
        } else if (after != reported && after != reported + 1) {
            std::fprintf(stderr, "round %ld: the save holds record %d; the child had completed %d\n", round, after,
                         reported);
            status = 1;
        } else {
            st.renamedUnreported += after == reported + 1;
            st.unchanged += after == before;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "save-kill: %ld kills (seed %ld, delays 0..%ld us), %ld saves completed, %ld kills left a temporary file, "
        "%ld lives began beside such a file and saved, %ld found the unreported save already renamed, %ld came "
        "before a life's first save; %s in %.1f s\n",
        st.kills, seed, maxDelayUs, st.saves, st.tmpLeft, st.tmpThenSaved, st.renamedUnreported, st.unchanged,
        status == 0 ? "every file read back whole" : "FAILED", wall);
    if (status == 0 && st.tmpLeft == 0 && st.kills >= 100)
        std::printf("save-kill: note: no kill landed inside a save (raise --max-delay-us or the kills)\n");
    if (ownDir) fs::remove_all(dir, ec);
    return status;
}
