// Simulator speed: game seconds per wall second for whole attempts (intro, shop, build phase, hand-over
// and arena fight, reload) of the shipped game, played by the bot headless on one core, for the
// shipped level with the fewest parts, Level 12 (the last hand-made level, the one the speed goal
// names) and the one with the most. Each iteration is one magbots-sim
// run of that level with up to two attempts (the first fights in the arena); the process boot (sprite
// atlas, font bake, boot scene) is timed apart and taken out, so the figure is the attempts' own.
// Goal: 1000x real time on Level 12, 1500x on the smallest level. Counters: x_realtime (game s / wall s), x_realtime_cpu (game s / CPU s of the
// thread, steadier on a busy machine), game_s, parts.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "app/sim/Sim.h"
#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "game/levels/LevelLoader.h"

namespace {

sim::SimOptions Options() {
    sim::SimOptions o;
    o.assetDir = MAGBOTS_ASSET_DIR;
    o.seed = 7;
    return o;
}

// Parts of every shipped level template, index 0 = "Levels/Level 1".
std::vector<int> ShippedPartCounts() {
    const engine::Resources resources(std::string(MAGBOTS_ASSET_DIR) + "/Resources");
    std::vector<int> parts;
    for (int n = 1;; ++n) {
        const std::string path = "Levels/Level " + std::to_string(n);
        const auto json = resources.LoadJson(path);
        if (!json) break;
        game::content::LevelDef level;
        game::content::Diagnostics d;
        game::content::ReadLevel(*json, path + ".json", level, d);
        int total = 0;
        for (int c : game::content::StageCounts(level)) total += c;
        parts.push_back(total);
    }
    return parts;
}

struct Boot {
    double wall = 0.0, game = 0.0, cpu = 0.0;
};

// CPU seconds of this thread: the figure that holds on a busy machine, where wall time also counts
// the waits for a core.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// What the process boot up to the first level's menu costs (median of three), taken out of each run.
const Boot& BootCost() {
    static const Boot cost = [] {
        std::vector<Boot> runs;
        static std::FILE* sink = std::fopen("/dev/null", "w");
        for (int i = 0; i < 3; ++i) {
            sim::Session s(Options(), sink);
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadCpuSeconds();
            if (!s.Boot()) break;
            runs.push_back({std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                            s.engine().time().unscaledTime(), ThreadCpuSeconds() - c0});
        }
        if (runs.empty()) return Boot{};
        std::sort(runs.begin(), runs.end(), [](const Boot& a, const Boot& b) { return a.wall < b.wall; });
        return runs[runs.size() / 2];
    }();
    return cost;
}

void PinToOneCore() {
    const int cpu = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu < 0 ? 0 : cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

enum class Pick { Smallest, Level12, Largest };

void BM_WholeAttempts(benchmark::State& state, Pick which) {
    PinToOneCore();
    const std::vector<int> parts = ShippedPartCounts();
    if (parts.empty()) {
        state.SkipWithError("no shipped level templates");
        return;
    }
    auto pick = parts.begin();
    switch (which) {
        case Pick::Smallest: pick = std::min_element(parts.begin(), parts.end()); break;
        case Pick::Largest: pick = std::max_element(parts.begin(), parts.end()); break;
        case Pick::Level12:
            if (parts.size() < 12) {
                state.SkipWithError("fewer than 12 shipped level templates");
                return;
            }
            pick = parts.begin() + 11;
            break;
    }
    const int level = static_cast<int>(pick - parts.begin()) + 1;
    const Boot& boot = BootCost();
    std::FILE* sink = std::fopen("/dev/null", "w");
    double game = 0.0, wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        sim::SimOptions o = Options();
        o.firstLevel = level;
        o.levels = 1;
        o.attempts = 2;
        sim::Sim run(o, sink);
        const double c0 = ThreadCpuSeconds();
        const int rc = run.Run();
        cpu += std::max(1e-6, ThreadCpuSeconds() - c0 - boot.cpu);
        if (rc != 0) {
            state.SkipWithError("magbots-sim failed on the level");
            break;
        }
        const double w = std::max(1e-6, run.wallSeconds() - boot.wall);
        state.SetIterationTime(w);
        game += run.gameSeconds() - boot.game;
        wall += w;
    }
    if (sink) std::fclose(sink);
    state.counters["level"] = level;
    state.counters["parts"] = *pick;
    state.counters["game_s"] = benchmark::Counter(game, benchmark::Counter::kAvgIterations);
    state.counters["x_realtime"] = wall > 0.0 ? game / wall : 0.0;
    state.counters["x_realtime_cpu"] = cpu > 0.0 ? game / cpu : 0.0;
    state.counters["boot_wall_ms"] = boot.wall * 1000.0;
}
BENCHMARK_CAPTURE(BM_WholeAttempts, SmallestLevel, Pick::Smallest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_WholeAttempts, Level12, Pick::Level12)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_WholeAttempts, LargestLevel, Pick::Largest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
