// Boot: wall time from the start of the game's process to its first game-scene frame in a window
// (SDL's offscreen video driver unless SDL_VIDEODRIVER says otherwise), against the 0.625 s that the
// boot scene's load gate and fade take at least. Each iteration starts `magbots --trace` afresh
// (fork, exec: the dynamic loader, SDL and GL start-up, font bake and atlases all count) and stops
// the clock when the game prints the game scene's activation (the time); the end of the first frame
// that draws the game scene, a frame later, is counted too.
// Counters: drawn_ms (to that drawn frame), game_clock_s (the game's own clock at the activation),
// floor_s (0.625).
//   boot_bench [--magbots PATH] [benchmark flags]    (default: ../app/magbots beside this program)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string gMagbots;
std::string gDataDir;

constexpr double kGateAndFade = 0.625;  // seconds the load gate and the fade take at least

// Starts the game and reads its trace until the game scene's activation line. Returns the wall
// seconds from just before fork, and the game clock the line gives; false when the game never got
// there (the child is stopped either way).
bool BootOnce(double& wall, double& drawn, double& gameClock, std::string& error) {
    int fds[2];
    if (::pipe(fds) != 0) return error = "pipe", false;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) return error = "fork", false;
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
        ::execl(gMagbots.c_str(), gMagbots.c_str(), "--trace", "--seconds", "3", "--data-dir", gDataDir.c_str(),
                static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    std::FILE* in = ::fdopen(fds[0], "r");
    char line[512];
    bool found = false;
    while (in && std::fgets(line, sizeof line, in)) {
        double at = 0.0;
        if (!found && std::sscanf(line, "scene 1 at %lf", &gameClock) == 1) {
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            found = true;
        } else if (found && std::sscanf(line, "scene 1 drawn at %lf", &at) == 1) {
            drawn = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            break;
        }
    }
    ::kill(child, SIGTERM);  // SDL turns it into a quit
    if (in) std::fclose(in);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!found) error = "the game never reached its game scene (" + gMagbots + ")";
    return found;
}

void BM_BootToGameScene(benchmark::State& state) {
    double wall = 0.0, drawn = 0.0, clock = 0.0;
    std::string error;
    // One unmeasured start: the save exists afterwards (a returning player) and the files are cached.
    if (!BootOnce(wall, drawn, clock, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double clocks = 0.0, drawns = 0.0;
    for (auto _ : state) {
        drawn = 0.0;
        if (!BootOnce(wall, drawn, clock, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(wall);
        clocks += clock;
        drawns += drawn * 1000.0;  // 0 from a game that does not print the drawn line
    }
    state.counters["game_clock_s"] = benchmark::Counter(clocks, benchmark::Counter::kAvgIterations);
    state.counters["drawn_ms"] = benchmark::Counter(drawns, benchmark::Counter::kAvgIterations);
    state.counters["floor_s"] = kGateAndFade;
}
BENCHMARK(BM_BootToGameScene)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--magbots") == 0 && i + 1 < argc) gMagbots = argv[++i];
        else rest.push_back(argv[i]);
    }
    if (gMagbots.empty()) {
        std::error_code ec;
        gMagbots = (fs::read_symlink("/proc/self/exe", ec).parent_path() / "../app/magbots").lexically_normal().string();
    }
    ::setenv("SDL_VIDEODRIVER", std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "offscreen", 1);
    std::string pattern = (fs::temp_directory_path() / "magbots-boot-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    gDataDir = pattern;
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(gDataDir, ec);
    return 0;
}
