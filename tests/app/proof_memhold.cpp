// proof_memhold: memory holds over many attempts in one process. magbots-sim's run (the real game
// scene headless, the bot playing build phase and arena, level after level) is played in this process;
// after every attempt line the resident set size is sampled. After the last attempt it must be within
// the tolerance of the size after the reference attempt (the first ones warm caches and pools).
//   proof_memhold [--attempts N] [--reference K] [--tolerance PCT] [--seed S] [--fps F] [--assets DIR]
// Prints the sizes (and a line every 50 attempts); exit 0 when memory held, 1 when it grew or the run
// broke, 2 on bad usage.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim/Sim.h"

namespace {

struct Probe {
    long attempts = 500;     // attempts to play
    long reference = 20;     // attempt whose size the last one is held against
    double tolerance = 5.0;  // percent
    long seen = 0;
    long referenceKb = 0;
    long peakKb = 0;
    std::string pending;     // an attempt line not yet ended by a newline
    bool done = false;
    int status = 0;
};

Probe gProbe;

long ResidentKb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Called by the run's output stream; the simulator flushes after every line.
void OnLine(std::string_view line) {
    Probe& p = gProbe;
    if (line.rfind("attempt=", 0) != 0 || p.done) return;
    ++p.seen;
    const long kb = ResidentKb();
    if (kb > p.peakKb) p.peakKb = kb;
    if (p.seen == p.reference) p.referenceKb = kb;
    if (p.seen == 1 || p.seen == p.reference || p.seen % 50 == 0 || p.seen == p.attempts)
        std::printf("memhold: after attempt %ld: %ld KiB resident (%.*s)\n", p.seen, kb,
                    static_cast<int>(line.size()), line.data());
    if (p.seen < p.attempts) return;
    p.done = true;
    const double growth = p.referenceKb > 0 ? 100.0 * (kb - p.referenceKb) / static_cast<double>(p.referenceKb) : 0.0;
    const bool held = p.referenceKb > 0 && growth <= p.tolerance;
    std::printf("memhold: %ld attempts in one process: %ld KiB after attempt %ld, %ld KiB after attempt %ld "
                "(%+.2f %%, limit +%.1f %%), peak %ld KiB: %s\n",
                p.seen, p.referenceKb, p.reference, kb, p.seen, growth, p.tolerance, p.peakKb,
                held ? "memory holds" : "MEMORY GREW");
    std::fflush(stdout);
    p.status = held ? 0 : 1;
    // The run would go on to its last level; the figure is taken, so the process ends here.
    std::_Exit(p.status);
}

ssize_t CookieWrite(void*, const char* buf, size_t size) {
    Probe& p = gProbe;
    p.pending.append(buf, size);
    std::size_t start = 0;
    for (std::size_t nl; (nl = p.pending.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string_view line(p.pending.data() + start, nl - start);
        if (line.rfind("summary ", 0) == 0) std::printf("memhold: %.*s\n", static_cast<int>(line.size()), line.data());
        OnLine(line);
    }
    p.pending.erase(0, start);
    return static_cast<ssize_t>(size);
}

bool ParseLong(const char* s, long lo, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < lo) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress lines show as they come, also into a file
    sim::SimOptions o;
    o.assetDir = MAGBOTS_ASSET_DIR;
    o.seed = 7;
    Probe& p = gProbe;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool v = i + 1 < argc;
        long n = 0;
        if (a == "--attempts" && v && ParseLong(argv[i + 1], 2, p.attempts)) {
            ++i;
        } else if (a == "--reference" && v && ParseLong(argv[i + 1], 1, p.reference)) {
            ++i;
        } else if (a == "--tolerance" && v) {
            p.tolerance = std::strtod(argv[++i], nullptr);
        } else if (a == "--seed" && v && ParseLong(argv[i + 1], 0, n)) {
            o.seed = static_cast<std::uint64_t>(n);
            ++i;
        } else if (a == "--fps" && v && ParseLong(argv[i + 1], 10, n) && n <= 240) {
            o.fps = static_cast<int>(n);
            ++i;
        } else if (a == "--assets" && v) {
            o.assetDir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: proof_memhold [--attempts N] [--reference K] [--tolerance PCT] [--seed S] "
                                 "[--fps F] [--assets DIR]\n");
            return 2;
        }
    }
    if (p.reference >= p.attempts) {
        std::fprintf(stderr, "proof_memhold: --reference must come before the last attempt\n");
        return 2;
    }
    // Two attempts a level: the first fights in the arena, a lost one is retried and then won, so
    // the run never stops short and every attempt loads a fresh game scene. The level count is more
    // than enough; the probe ends the process at the last attempt.
    o.levels = static_cast<int>(p.attempts);
    o.attempts = 2;
    cookie_io_functions_t io{};
    io.write = CookieWrite;
    std::FILE* out = ::fopencookie(nullptr, "w", io);
    if (!out) {
        std::perror("proof_memhold: fopencookie");
        return 1;
    }
    std::setvbuf(out, nullptr, _IOLBF, 0);
    sim::Sim run(o, out);
    const int rc = run.Run();
    std::fflush(out);
    std::printf("memhold: the run ended after %ld of %ld attempts (exit %d)\n", p.seen, p.attempts, rc);
    return 1;
}
