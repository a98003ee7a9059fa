// magbots: the game. Opens a portrait window (or runs headless) and plays from the boot scene.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "app/replay/Replay.h"
#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/Recording.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprites.h"
#include "game/content/Content.h"
#include "game/content/HotReload.h"
#include "game/content/Systems.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"
#include "game/frame/SettingsData.h"
#include "game/levels/LevelLoader.h"
#include "game/ui/PanelManager.h"
#include "magbots/BuildInfo.h"

#ifdef MAGBOTS_WITH_WINDOW
#include "app/Tour.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/RenderSystem.h"
#endif
#ifdef MAGBOTS_WITH_SOUND
#include "engine/audio/sdl/SdlMixerAudio.h"
#endif

namespace {

struct Options {
    bool headless = false;
    double seconds = -1.0;  // < 0: until the window closes
    std::uint64_t seed = 0x5EEDu;
    bool trace = false;
    std::string assetDir;  // empty: the assets installed beside the program
    std::string tourDir;  // non-empty: play the screenshot tour into this folder, then quit
    bool shortTour = false;  // the tour's short form (the render test)
#ifdef MAGBOTS_WITH_WINDOW
    engine::SdlOptions window;
#endif
    std::string dataDir;
    std::string recordPath;  // non-empty: record the session's inputs into this file
    std::string replayPath;  // non-empty: play this recording instead of the platform's input
    int watch = -1;          // 1 --watch, 0 --no-watch, -1: on in development builds, off in release
};

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: magbots [options]\n"
        "  --headless           run without a window (fixed 1/60 s frames)\n"
        "  --seconds S          run S seconds of game time (at most a week), then quit\n"
        "  --data-dir DIR       folder for the save file and analytics logs\n"
        "  --seed N             seed of the game's random source\n"
        "  --trace              print scene activations, panel switches and the menu's buttons\n"
        "  --size WxH           window size (default 405x720)\n"
        "  --safe-area L,T,R,B  simulate a notch: insets in pixels\n"
        "  --assets DIR         folder holding Resources/ (default: ../share/magbots beside the program)\n"
        "  --record FILE        record what decides the session (start, every input and its frame) into "
        "FILE;\n"
        "                       the game runs on the fixed 1/60 s clock so a replay reaches the same result\n"
        "  --replay FILE        play a recording back (window or --headless) on its seed, screen and start "
        "files\n"
        "                       (a fresh data folder unless --data-dir, which must hold the recorded start "
        "save);\n"
        "                       exit 1 when the build, the assets or the start save differ, or play "
        "diverges\n"
        "  --watch, --no-watch  apply edits of levels and tuning under the assets folder while the game\n"
        "                       runs (default: on in development builds, off in release)\n"
        "  --version            print the version and quit\n"
        "  --screenshots DIR    play a tour of every screen (the bot plays), saving PNGs into DIR\n"
        "  --screenshots-short  with --screenshots: only the menu, the first minute and the panels\n"
        "  --help               this text\n",
        out);
}

// Longest timed run (--seconds): a week of game time.
constexpr double kMaxRunSeconds = 7.0 * 24.0 * 3600.0;

// Accepts the text only when all of it is one number. For the unsigned seed "42" passes, while
// "42x" stops early, "0x10" stops at the x after reading 0, and "-1" or an empty text gives an
// error code. from_chars ignores the locale, so a decimal point works everywhere.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns nullopt after printing a usage error; sets `help` for --help.
std::optional<Options> ParseOptions(int argc, char** argv, bool& help, bool& version) {
    Options o;
#ifdef MAGBOTS_WITH_WINDOW
    o.window.title = "Magbots " MAGBOTS_VERSION;  // --title may replace it
#endif
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::vector<std::string> rest;
#ifdef MAGBOTS_WITH_WINDOW
    std::string error;
    if (!engine::ParseSdlArguments(args, o.window, rest, error)) {
        std::fprintf(stderr, "magbots: %s\n", error.c_str());
        return std::nullopt;
    }
    o.dataDir = o.window.dataDir;
#else
    rest.assign(args.begin(), args.end());
#endif
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string_view arg = rest[i];
        std::string_view v;
        auto value = [&] {
            if (i + 1 >= rest.size()) {
                std::fprintf(stderr, "magbots: %s needs a value\n", rest[i].c_str());
                return false;
            }
            v = rest[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
            return o;
        } else if (arg == "--version") {
            version = true;
            return o;
        } else if (arg == "--watch" || arg == "--no-watch") {
            o.watch = arg == "--watch" ? 1 : 0;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--seconds") {
            if (!value()) return std::nullopt;
            // "inf" and "nan" parse as numbers; a timed run must end, so they are refused.
            if (!ParseNumber(v, o.seconds) || !(o.seconds >= 0.0 && o.seconds <= kMaxRunSeconds)) {
                std::fprintf(stderr, "magbots: --seconds takes a number of seconds in 0..%.0f\n",
                             kMaxRunSeconds);
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            if (!value()) return std::nullopt;
            o.dataDir = std::string(v);
        } else if (arg == "--assets") {
            if (!value()) return std::nullopt;
            o.assetDir = std::string(v);
        } else if (arg == "--screenshots") {
            if (!value()) return std::nullopt;
            o.tourDir = std::string(v);
        } else if (arg == "--record" || arg == "--replay") {
            if (!value()) return std::nullopt;
            (arg == "--record" ? o.recordPath : o.replayPath) = std::string(v);
        } else if (arg == "--screenshots-short") {
            o.shortTour = true;
        } else if (arg == "--seed") {
            if (!value()) return std::nullopt;
            if (!ParseNumber(v, o.seed)) {
                std::fprintf(stderr, "magbots: --seed takes a whole number\n");
                return std::nullopt;
            }
        } else {
            std::fprintf(stderr, "magbots: unknown option %s\n", rest[i].c_str());
            return std::nullopt;
        }
    }
    return o;
}

// The build type the shipped settings carry (development builds watch their assets by default).
bool DevelopmentBuild(engine::Engine& eng) {
    const auto json = eng.resources().LoadJson("SettingsData");
    if (!json) return false;
    game::SettingsData settings;
    std::vector<std::string> ignored;
    game::SettingsDataFromJson(*json, "SettingsData.json", settings, ignored);
    return settings.releaseSettings.buildType == game::SettingsData::ReleaseSettings::BuildType::development;
}

// Without --data-dir the folder has a fixed name under the system's temporary folder, so headless
// runs that name no folder all share it.
std::unique_ptr<engine::Platform> MakeHeadless(const Options& o) {
    engine::HeadlessPlatform::Options ho;
    ho.dataFolder = o.dataDir.empty() ? (std::filesystem::temp_directory_path() / "magbots-headless").string()
                                      : o.dataDir;
    ho.echoLog = true;
    return std::make_unique<engine::HeadlessPlatform>(ho);
}

}  // namespace

int main(int argc, char** argv) {
    bool help = false, version = false;
    std::optional<Options> options = ParseOptions(argc, argv, help, version);
    if (help) {
        PrintUsage(stdout);
        return 0;
    }
    if (version) {
        std::printf("magbots %s\n", MAGBOTS_VERSION);
        return 0;
    }
    if (!options) {
        PrintUsage(stderr);
        return 2;
    }
    {
        std::string error;
        options->assetDir = engine::LocateGameAssets(options->assetDir, argv[0], error);
        if (options->assetDir.empty()) {
            std::fprintf(stderr, "magbots: %s\n", error.c_str());
            return 1;
        }
        // Without a level that loads every attempt would be an empty level lost at once.
        if (!game::content::CheckPlayableLevels(engine::Resources(options->assetDir + "/Resources"), error)) {
            std::fprintf(stderr, "magbots: %s\n", error.c_str());
            return 1;
        }
    }

    if (!options->recordPath.empty() && !options->replayPath.empty()) {
        std::fprintf(stderr, "magbots: --record and --replay exclude each other\n");
        return 2;
    }
    // A replay starts exactly as the recording did: same build and assets (checked), seed, screen and
    // data-folder files.
    engine::Recording recording;
    bool ownDataDir = false;
    if (!options->replayPath.empty()) {
        std::string why;
        if (!replay::OpenReplay(options->replayPath, options->assetDir, recording, why) ||
            !replay::PrepareReplayFolder(recording, options->dataDir, ownDataDir, why)) {
            std::fprintf(stderr, "magbots: %s\n", why.c_str());
            return 1;
        }
        options->seed = recording.seed;
#ifdef MAGBOTS_WITH_WINDOW
        options->window.size = recording.screenSize;
#endif
    }

    if (!options->tourDir.empty()) {
#ifdef MAGBOTS_WITH_WINDOW
        // The tour runs on a fixed clock with scripted touches and its own offscreen context.
        magbots::TourOptions tour;
        tour.folder = options->tourDir;
        tour.assetDir = options->assetDir;
        tour.dataDir = options->dataDir;
        tour.size = options->window.size;
        tour.safeArea = options->window.safeArea;
        tour.seed = options->seed;
        tour.shortTour = options->shortTour;
        return magbots::RunTour(tour);
#else
        std::fprintf(stderr, "magbots: --screenshots needs a build with a window\n");
        return 1;
#endif
    }

    std::unique_ptr<engine::Platform> platform;
#ifdef MAGBOTS_WITH_WINDOW
    engine::SdlPlatform* window = nullptr;
    if (!options->headless) {
        options->window.dataDir = options->dataDir;
        // A tour or a timed run is watched, not played: it goes on while another window has the focus.
        if (!options->tourDir.empty() || options->seconds >= 0.0) options->window.pauseWhenUnfocused = false;
        std::string error;
        auto sdl = engine::SdlPlatform::Create(options->window, error);
        if (!sdl) {
            std::fprintf(stderr, "magbots: cannot open the game window: %s\n", error.c_str());
            return 1;
        }
        window = sdl.get();
        platform = std::move(sdl);
    }
#endif
    if (!platform) platform = MakeHeadless(*options);

    // The UI's built-in sprites are drawn on their own threads while the engine and its systems start
    // (the UI system takes the finished atlas, or waits for it); joined when main returns. Not before
    // the window: drawn beside the GL driver's loading, they slowed it by about 5 ms.
    // The built-in font (also the game's font file) is baked beside them: the first text waits for
    // the bake, or bakes it itself when no thread could be had.
    std::jthread atlas, font;
    try {
        atlas = std::jthread([] { engine::SpriteLibrary::PrepareBuiltInAtlas(); });
        font = std::jthread([] { engine::FontLibrary::PrepareBuiltInFont(); });
    } catch (const std::system_error&) {
        // No thread to be had: the UI system draws the atlas and bakes the font itself.
    }

    // The engine plays on the platform, or on a recorder or a replayer wrapped around it.
    std::unique_ptr<engine::RecordingPlatform> recorder;
    std::unique_ptr<engine::ReplayPlatform> player;
    engine::Platform* gamePlatform = platform.get();
    if (!options->recordPath.empty()) {
        std::string error;
        if (!replay::BeginRecording(recording, options->assetDir, platform->DataFolder(), options->seed, 1.0 / 60.0,
                                    error)) {
            std::fprintf(stderr, "magbots: cannot record: %s\n", error.c_str());
            return 1;
        }
        recorder = std::make_unique<engine::RecordingPlatform>(*platform, recording);
        gamePlatform = recorder.get();
    } else if (!options->replayPath.empty()) {
        player = std::make_unique<engine::ReplayPlatform>(*platform, recording);
        gamePlatform = player.get();
    }

    int exitCode = 0;
    {
        engine::Engine eng(*gamePlatform, {options->assetDir, options->seed});
        game::content::InstallSystems(eng);
#ifdef MAGBOTS_WITH_WINDOW
        if (window) {
            std::string error;
            engine::GlContextInfo context;
            context.loader = &engine::SdlPlatform::GlGetProcAddress;
            context.drawableSize = [window] { return window->DrawableSize(); };
            if (!engine::RenderSystem::Install(eng, context, &error)) {
                std::fprintf(stderr, "magbots: this machine cannot draw the game: %s\n", error.c_str());
                return 1;
            }
        }
#endif
#ifdef MAGBOTS_WITH_SOUND
        if (!platform->headless()) engine::InstallSdlAudio(eng);  // no device: one info line, silent play
#endif
        game::content::Register(eng);
        // A recording or a replay must see exactly the files it started with.
        const bool recorded = recorder || player;
        if (options->watch == 1 || (options->watch < 0 && !recorded && DevelopmentBuild(eng))) {
            if (recorded)
                std::fprintf(stderr, "magbots: --watch is off while recording or replaying\n");
            else
                game::content::HotReload::Install(eng);
        }

        if (options->trace) replay::InstallGameTrace(eng, stdout);
        replay::MarkSceneActivations(eng, recorder.get(), player.get(), platform->DataFolder());

        eng.scenes().LoadScene(game::content::kBootScene);
        if (player) {
            // Exactly the recorded frames (the last may carry the recorded quit).
            eng.Run(0.0);
            while (!eng.quitRequested() && !player->finished()) eng.Tick();
        } else {
            eng.Run(options->seconds);
        }
        replay::RemoveGameTrace();
    }
    game::ResetProcessState();
    if (recorder) {
        std::string error;
        if (!replay::FinishRecording(recording, *recorder, platform->DataFolder(), options->recordPath, error)) {
            std::fprintf(stderr, "magbots: recording not written: %s\n", error.c_str());
            exitCode = 1;
        }
    }
    if (player) {
        std::string why;
        if (!replay::CheckReplayEnd(recording, *player, platform->DataFolder(), why)) {
            std::fprintf(stderr, "magbots: %s: %s\n", options->replayPath.c_str(), why.c_str());
            exitCode = 1;
        } else if (!why.empty()) {
            std::fprintf(stderr, "magbots: %s: %s\n", options->replayPath.c_str(), why.c_str());
        }
        if (ownDataDir) {
            std::error_code ec;
            std::filesystem::remove_all(options->dataDir, ec);
        }
    }
    return exitCode;
}
