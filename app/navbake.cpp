// navbake: bakes the navigation meshes of the game's fixed scenes (the arena) afresh with Recast and
// writes them as shipped bakes (engine/nav/NavMeshSurface.h) into OUT_DIR; the game's folder is
// assets/Resources/NavMeshes. The bot plays the first attempt of the first N levels headless (one by
// default: every level fights in the same arena, built from Arena.json; --levels 0 plays them all to
// check that), so every arena the game builds is baked. Reproducible: the same scenes give the same
// bytes, so the files are committed and a test bakes again and compares.
//   navbake [--assets DIR] [--levels N] OUT_DIR
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/sim/Sim.h"
#include "app/sim/SimOptions.h"
#include "engine/core/Resources.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/platform/AssetFolder.h"
#include "game/levels/LevelLoader.h"

int main(int argc, char** argv) {
    std::string assets, out;
    int levels = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            assets = argv[++i];
        } else if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
            levels = std::atoi(argv[++i]);
        } else if (argv[i][0] != '-' && out.empty()) {
            out = argv[i];
        } else {
            out.clear();
            break;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: navbake [--assets DIR] [--levels N] OUT_DIR\n");
        return 2;
    }
    std::string error;
    assets = engine::LocateGameAssets(assets, argv[0], error);
    if (assets.empty()) {
        std::fprintf(stderr, "navbake: %s\n", error.c_str());
        return 1;
    }
    const int shipped = game::content::HighestLevelTemplate(engine::Resources(assets + "/Resources"));
    if (shipped <= 0) {
        std::fprintf(stderr, "navbake: no shipped level in %s\n", assets.c_str());
        return 1;
    }
    if (levels <= 0 || levels > shipped) levels = shipped;

    engine::NavBakeCache::UseShipped(false);  // bake afresh, never copy an older file
    sim::SimOptions options;
    options.assetDir = assets;
    options.levels = levels;
    options.attempts = 1;
    options.moveOn = true;
    sim::Sim simulator(options, stderr);  // the attempt lines, for the record
    if (const int status = simulator.Run(); status != 0) {
        std::fprintf(stderr, "navbake: the run failed (%d); nothing written\n", status);
        return 1;
    }
    const engine::NavBakeCache::Stats stats = engine::NavBakeCache::stats();
    if (stats.entries == 0 || stats.entries >= engine::NavBakeCache::kCapacity) {
        // None: nothing was baked. The memo's capacity reached: bakes may have been forgotten.
        std::fprintf(stderr, "navbake: %zu distinct bakes after %d levels; expected 1 to %zu\n", stats.entries,
                     levels, engine::NavBakeCache::kCapacity - 1);
        return 1;
    }
    const int written = engine::NavBakeCache::WriteShipped(out, error);
    if (written < 0) {
        std::fprintf(stderr, "navbake: %s\n", error.c_str());
        return 1;
    }
    std::printf("navbake: %d bake%s from %d levels written to %s\n", written, written == 1 ? "" : "s", levels,
                out.c_str());
    return 0;
}
