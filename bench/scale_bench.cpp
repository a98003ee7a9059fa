// How the cost of a frame grows: the physics step and the whole build-phase frame of a level with
// 100, 300 and 1,000 parts, and the whole arena frame with 1, 4 and 8 enemies fighting, all on the
// shipped game driven by the simulator's bot. The levels and arenas are the shipped ones with the
// counts changed in a private copy of the assets: Level 12's part generators scaled to the part count,
// and an enemy list of eight templates (level index L fights (L + 1) mod 8 enemies) with two spawn
// points added to the arena's six. One core; read the medians (scripts/bench runs repetitions); on a
// busy machine the CPU column of the frames is the steadier figure.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/sim/Sim.h"
#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/arena/LevelManager.h"
#include "game/arena/Robot.h"
#include "game/buildphase/GameManager.h"
#include "game/levels/LevelLoader.h"
#include "game/frame/SA.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLargestTemplate = 12;  // "Levels/Level 12", the shipped level with the most parts
constexpr int kWarmFrames = 120;      // frames before timing: the car is out and pulling
constexpr int kArenaFrames = 240;     // arena frames timed (4 game seconds) once the fight is on

void PinToOneCore() {
    const int cpu = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu < 0 ? 0 : cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// A private asset folder: every shipped file linked, the changed ones written. Removed at exit.
class AssetCopy {
public:
    AssetCopy() {
        std::string pattern = (fs::temp_directory_path() / "magbots-scale-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        const fs::path src(MAGBOTS_ASSET_DIR);
        for (const auto& e : fs::directory_iterator(src))
            if (e.path().filename() != "Resources") fs::create_directory_symlink(e.path(), root_ / e.path().filename());
        for (const auto& e : fs::directory_iterator(src / "Resources")) {
            const fs::path to = root_ / "Resources" / e.path().filename();
            fs::create_directories(to.parent_path());
            if (e.path().filename() == "Levels") continue;
            if (e.is_directory()) fs::create_directory_symlink(e.path(), to);
            else fs::create_symlink(e.path(), to);
        }
        fs::create_directories(root_ / "Resources/Levels");
        for (const auto& e : fs::directory_iterator(src / "Resources/Levels"))
            fs::create_symlink(e.path(), root_ / "Resources/Levels" / e.path().filename());
    }
    ~AssetCopy() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Replaces one asset by `json`.
    void Write(const std::string& path, const nlohmann::json& json) {
        const fs::path file = root_ / "Resources" / (path + ".json");
        std::error_code ec;
        fs::remove(file, ec);
        std::ofstream(file) << json.dump(1);
    }
    std::string dir() const { return root_.string(); }

private:
    fs::path root_;
};

int PartsOf(const nlohmann::json& level) {
    game::content::LevelDef def;
    game::content::Diagnostics d;
    game::content::ReadLevel(level, "Levels/Level 12.json", def, d);
    int total = 0;
    for (int c : game::content::StageCounts(def)) total += c;
    return total;
}

// Level 12 with its part generators scaled so the level holds `parts` parts (each generator keeps
// its place and stage; piles and clusters grow denser).
nlohmann::json LevelWithParts(int parts) {
    const engine::Resources shipped(std::string(MAGBOTS_ASSET_DIR) + "/Resources");
    nlohmann::json level = *shipped.LoadJson("Levels/Level " + std::to_string(kLargestTemplate));
    const int have = PartsOf(level);
    std::vector<nlohmann::json*> gens;
    for (auto& node : level["nodes"])
        for (const char* kind : {"cluster", "pile", "trail"})
            if (node.contains(kind) && node[kind].contains("count")) gens.push_back(&node[kind]["count"]);
    // Parts that are not generated (single "Part" nodes) stay as they are.
    int generated = 0;
    for (auto* c : gens) generated += c->get<int>();
    const int fixed = have - generated;
    const double f = static_cast<double>(parts - fixed) / std::max(1, generated);
    int total = fixed;
    for (auto* c : gens) {
        const int n = std::clamp(static_cast<int>(std::lround(c->get<int>() * f)), 1, 300);
        *c = n;
        total += n;
    }
    // Settle the rounding on the generators, one part at a time.
    for (std::size_t i = 0; total != parts && !gens.empty(); i = (i + 1) % gens.size()) {
        const int n = gens[i]->get<int>() + (total < parts ? 1 : -1);
        if (n < 1 || n > 300) continue;
        *gens[i] = n;
        total += total < parts ? 1 : -1;
    }
    return level;
}

sim::SimOptions Options(const std::string& assets) {
    sim::SimOptions o;
    o.assetDir = assets;
    o.seed = 7;
    return o;
}

std::FILE* Sink() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

// A booted game on the scaled Level 12, play started.
struct PartsLevel {
    AssetCopy assets;
    std::unique_ptr<sim::Session> session;
    int parts = 0;
    bool ok = false;

    explicit PartsLevel(int wanted) {
        const nlohmann::json level = LevelWithParts(wanted);
        parts = PartsOf(level);
        assets.Write("Levels/Level " + std::to_string(kLargestTemplate), level);
        session = std::make_unique<sim::Session>(Options(assets.dir()), Sink());
        ok = session->Boot() && Restart();
        for (int i = 0; ok && i < kWarmFrames; ++i) ok = Frame();
    }
    bool Restart() { return session->StartLevel(kLargestTemplate - 1); }
    bool Frame() {
        if (session->BuildOver() && !Restart()) return false;
        return session->BuildFrame() || session->BuildOver();
    }
};

void BM_PartsPhysicsStep(benchmark::State& state) {
    PinToOneCore();
    PartsLevel level(static_cast<int>(state.range(0)));
    if (!level.ok) {
        state.SkipWithError(level.session->error().c_str());
        return;
    }
    engine::Engine& eng = level.session->engine();
    for (auto _ : state) {
        if (!level.Frame()) {
            state.SkipWithError(level.session->error().c_str());
            return;
        }
        engine::PhysicsWorld& world = eng.activeScene().System<engine::PhysicsWorld>();
        // Thread CPU time: on a busy machine wall time would also count the waits for a core.
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        world.FixedStep(eng.time().fixedDeltaTime);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        state.SetIterationTime(static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9);
    }
    state.counters["parts"] = level.parts;
}
BENCHMARK(BM_PartsPhysicsStep)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1500);

void BM_PartsBuildFrame(benchmark::State& state) {
    PinToOneCore();
    PartsLevel level(static_cast<int>(state.range(0)));
    if (!level.ok) {
        state.SkipWithError(level.session->error().c_str());
        return;
    }
    for (auto _ : state) {
        if (level.session->BuildOver()) {
            state.PauseTiming();
            const bool restarted = level.Restart();
            state.ResumeTiming();
            if (!restarted) {
                state.SkipWithError(level.session->error().c_str());
                return;
            }
        }
        if (!level.session->BuildFrame() && !level.session->BuildOver()) {
            state.SkipWithError(level.session->error().c_str());
            return;
        }
    }
    state.counters["parts"] = level.parts;
}
BENCHMARK(BM_PartsBuildFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(1500);

// The arena frame: the level index whose (index + 1) mod 8 is the enemy count, played through its
// build phase by the bot, then frames of the fight timed.
void BM_ArenaFrame(benchmark::State& state) {
    PinToOneCore();
    const int enemies = static_cast<int>(state.range(0));
    AssetCopy assets;
    const engine::Resources shipped(std::string(MAGBOTS_ASSET_DIR) + "/Resources");
    nlohmann::json arena = *shipped.LoadJson("Arena");
    const std::vector<std::string> five = arena["enemies"].get<std::vector<std::string>>();
    nlohmann::json eight = nlohmann::json::array();
    for (int i = 0; i < 8; ++i) eight.push_back(five[static_cast<std::size_t>(i) % five.size()]);
    arena["enemies"] = eight;
    assets.Write("Arena", arena);
    const int levelIndex = enemies == 1 ? 8 : enemies - 1;  // 9 mod 8 = 1 (index 0 is the tutorial)

    sim::Session session(Options(assets.dir()), Sink());
    // Two more spawn points beside the arena's six, added before the arena director counts them.
    bool added = false;
    if (!session.Boot()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    session.engine().scenes().sceneLoaded.Subscribe([&](engine::Scene& scene) {
        game::LevelManager* lm = game::LevelManager::Instance;
        if (!lm || lm->spawnPoints.empty()) return;
        const glm::vec3 centre = lm->spawnPoints[0]->transform().position();
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& p = scene.CreateGameObject("ExtraSpawn");
            p.transform().SetPosition(centre + glm::vec3(i == 0 ? -4.0f : 4.0f, 0.0f, 2.0f));
            lm->spawnPoints.emplace_back(p);
        }
        added = true;
    });
    if (!session.StartLevel(levelIndex)) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    engine::Engine& eng = session.engine();
    while (session.BuildFrame()) {
    }
    // Hand-over, the walk through the gate, the enemies waking.
    const double until = eng.time().unscaledTime() + 60.0;
    while (game::SA::IsGame() && eng.time().unscaledTime() < until &&
           !(game::GameManager::instance && game::GameManager::instance->isArena && game::LevelManager::Instance &&
             game::LevelManager::Instance->enemyRobot > 0))
        eng.Tick();
    const int fighting = game::LevelManager::Instance ? game::LevelManager::Instance->enemyRobot : 0;
    if (!game::SA::IsGame() || fighting == 0) {
        state.SkipWithError("the arena fight did not begin");
        return;
    }
    // Nobody falls inside the timed frames (the count of fighters must hold): health far above any
    // damage of a few seconds, the fight itself unchanged.
    std::vector<game::Robot*> robots;
    eng.activeScene().FindObjectsOfType<game::Robot>(robots);
    for (game::Robot* r : robots) {
        r->MaxHealth(1000000);
        r->CurrentHealth(1000000);
    }
    for (int i = 0; i < 30; ++i) eng.Tick();  // the first shots
    int frames = 0;
    for (auto _ : state) {
        if (!game::SA::IsGame()) {
            state.SkipWithError("the fight ended inside the timed frames");
            return;
        }
        eng.Tick();
        ++frames;
    }
    state.counters["enemies"] = fighting;
    state.counters["frames"] = frames;
    state.counters["alive_after"] = game::LevelManager::Instance ? game::LevelManager::Instance->enemyRobot : 0;
    state.counters["spawns_added"] = added ? 2 : 0;
}
BENCHMARK(BM_ArenaFrame)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->Iterations(kArenaFrames);

}  // namespace

BENCHMARK_MAIN();
