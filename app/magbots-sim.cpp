// magbots-sim: the game scene headless, played by a bot through the touch input. One key=value line per
// attempt; exit 1 when an invariant of the game breaks or progress could not be saved, 2 on bad usage.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim/Report.h"
#include "app/sim/Sim.h"
#include "app/sim/SimOptions.h"
#include "engine/core/Resources.h"
#include "engine/platform/AssetFolder.h"
#include "game/levels/LevelLoader.h"

int main(int argc, char** argv) {
    sim::SimOptions options;  // assetDir stays empty unless --assets: the assets installed beside the program
    std::string error;
    if (!sim::ParseSimOptions(std::vector<std::string_view>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "magbots-sim: %s\n", error.c_str());
        sim::PrintSimUsage(stderr);
        return 2;
    }
    if (options.help) {
        sim::PrintSimUsage(stdout);
        return 0;
    }
    // Found beside the program (../share/magbots), never in the machine that built it.
    options.assetDir = engine::LocateGameAssets(options.assetDir, argv[0], error);
    if (options.assetDir.empty()) {
        std::fprintf(stderr, "magbots-sim: %s\n", error.c_str());
        return 1;
    }
    // Without a level that loads every attempt would be an empty level lost at once.
    if (!game::content::CheckPlayableLevels(engine::Resources(options.assetDir + "/Resources"), error)) {
        std::fprintf(stderr, "magbots-sim: %s\n", error.c_str());
        return 1;
    }
    if (!options.reportDir.empty()) return sim::RunReport(options);
    sim::Sim simulator(options);
    return simulator.Run();
}
