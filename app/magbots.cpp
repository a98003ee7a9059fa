// magbots: the game. Opens a portrait window (or runs headless) and plays from the boot scene.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/content/Content.h"
#include "game/frame/SA.h"
#include "game/ui/PanelManager.h"

#ifndef MAGBOTS_ASSET_DIR
#define MAGBOTS_ASSET_DIR "assets"
#endif

namespace {

struct Options {
    bool headless = false;
    double seconds = -1.0;  // < 0: until the window closes
    std::string dataDir;
    std::uint64_t seed = 0x5EEDu;
    bool trace = false;
    std::string assetDir = MAGBOTS_ASSET_DIR;
};

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: magbots [options]\n"
        "  --headless        run without a window (fixed 1/60 s frames)\n"
        "  --seconds S       run S seconds of game time, then quit\n"
        "  --data-dir DIR    folder for the save file and analytics logs\n"
        "  --seed N          seed of the game's random source\n"
        "  --trace           print scene activations and panel switches\n"
        "  --assets DIR      folder holding Resources/ (default: the source tree's assets)\n"
        "  --help            this text\n",
        out);
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns nullopt after printing a usage error; sets `help` for --help.
std::optional<Options> ParseOptions(int argc, char** argv, bool& help) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "magbots: %s needs a value\n", argv[i]);
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            help = true;
            return o;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--seconds") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.seconds) || o.seconds < 0.0) {
                std::fprintf(stderr, "magbots: --seconds takes a number of seconds >= 0\n");
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            if (!value(v)) return std::nullopt;
            o.dataDir = std::string(v);
        } else if (arg == "--assets") {
            if (!value(v)) return std::nullopt;
            o.assetDir = std::string(v);
        } else if (arg == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.seed)) {
                std::fprintf(stderr, "magbots: --seed takes a whole number\n");
                return std::nullopt;
            }
        } else {
            std::fprintf(stderr, "magbots: unknown option %s\n", argv[i]);
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    bool help = false;
    std::optional<Options> options = ParseOptions(argc, argv, help);
    if (help) {
        PrintUsage(stdout);
        return 0;
    }
    if (!options) {
        PrintUsage(stderr);
        return 2;
    }

    std::unique_ptr<engine::Platform> platform;
    engine::HeadlessPlatform::Options ho;
    ho.dataFolder = options->dataDir.empty() ? std::string("magbots-data") : options->dataDir;
    ho.echoLog = true;
    platform = std::make_unique<engine::HeadlessPlatform>(ho);

    engine::Engine eng(*platform, {options->assetDir, options->seed});
    game::content::Register(eng);

    if (options->trace) {
        eng.scenes().sceneLoaded.Subscribe([&eng](engine::Scene& scene) {
            std::printf("scene %d at %.3f\n", scene.buildIndex(), eng.time().unscaledTime());
            std::fflush(stdout);
        });
        game::PanelManager::onPanelSwitched = [](game::PanelType type, bool on) {
            std::printf("panel %s %s\n", game::ToString(type), on ? "on" : "off");
            std::fflush(stdout);
        };
    }

    eng.scenes().LoadScene(0);
    eng.Run(options->seconds);
    game::PanelManager::onPanelSwitched = nullptr;
    game::SA::Hide::ResetProcess();
    return 0;
}
