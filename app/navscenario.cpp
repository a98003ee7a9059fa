// navscenario: plays the navigation scenario (app/navscenario) on this build's navigation back end and
// prints its record as JSON; scripts/webcheck compares it with the web page's record of the same.
//   navscenario [--assets DIR]
#include <cstdio>
#include <cstring>
#include <string>

#include "app/navscenario/Scenario.h"
#include "engine/platform/AssetFolder.h"

int main(int argc, char** argv) {
    std::string assets;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            assets = argv[++i];
        } else {
            std::fprintf(stderr, "usage: navscenario [--assets DIR]\n");
            return 2;
        }
    }
    std::string error;
    assets = engine::LocateGameAssets(assets, argv[0], error);
    if (assets.empty()) {
        std::fprintf(stderr, "navscenario: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", navscenario::Run(assets).c_str());
    return 0;
}
