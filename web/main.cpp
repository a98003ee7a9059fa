// magbots-web: the game as a web page (WebAssembly + WebGL2). The page (web/index.html) loads the
// navigation library, mounts the data folder from the browser's storage, sizes the canvas to the phone
// and starts this program; the browser then calls one frame at a time (requestAnimationFrame).
//
// URL parameters (read by the page and handed over as arguments):
//   ?bot=1    the simulator's bot plays the next level on screen (the game drawn as it plays, on the
//             game's fixed 1/60 s clock), the save kept in the browser's storage; when the level has
//             ended, Module.magbotsBot holds the outcome
//   &level=N  with ?bot=1: the save is first placed at level N (as the developer panel's level field
//             does), so the bot plays that level
//   ?sim=N    the simulator itself plays N levels from level 1 inside the page, headless and as fast
//             as it runs (Module.magbotsBot holds its exit code)
//   ?nav=1    plays the navigation scenario (app/navscenario) instead of the game; its record (JSON) is
//             in Module.magbotsNavScenario, to compare with the desktop build's navscenario
//   ?seed=N   the game's random seed
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/navscenario/Scenario.h"
#include "app/sim/Bot.h"
#include "app/sim/Sim.h"
#include "app/sim/SimOptions.h"
#include "app/sim/Thumb.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/audio/sdl/SdlMixerAudio.h"
#include "engine/core/Core.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/web/WebBridge.h"
#include "engine/render/RenderSystem.h"
#include "game/content/Content.h"
#include "game/content/Systems.h"
#include "game/frame/SA.h"
#include "game/ui/ButtonClick.h"
#include "game/arena/LevelManager.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/PlayerScript.h"

namespace {

constexpr const char* kAssets = "/assets";

// The bot on screen: the engine plays on a headless platform (fixed clock, the bot's thumb as its
// touch input) while the page's canvas gives the GL context it draws into. One stage per frame.
struct WatchedBot {
    enum class Stage { Menu, Build, Arena, Ending, Done };
    explicit WatchedBot(const engine::HeadlessPlatform::Options& o) : platform(o) {}
    engine::HeadlessPlatform platform;
    std::unique_ptr<sim::Thumb> thumb;
    std::unique_ptr<sim::Bot> bot;
    Stage stage = Stage::Menu;
    int level = 0;  // the level played (1-based)
    int placeAt = 0;  // > 0: place the save at this level first
    bool buildEnded = false;
};

// Lives for the page's whole life: the browser calls Frame() until the tab closes.
struct Game {
    std::unique_ptr<engine::SdlPlatform> platform;
    std::unique_ptr<WatchedBot> watched;
    std::unique_ptr<engine::Engine> engine;
    bool soundStarted = false;
    bool inGameScene = false;
    long frames = 0;
};
Game* g_game = nullptr;

EM_JS(int, magbots_web_sound_allowed, (), { return Module.magbotsSoundAllowed ? 1 : 0; });
EM_JS(void, magbots_web_first_frame, (), { if (Module.magbotsOnFirstFrame) Module.magbotsOnFirstFrame(); });
EM_JS(void, magbots_web_game_scene, (), { if (Module.magbotsOnGameScene) Module.magbotsOnGameScene(); });
EM_JS(void, magbots_web_bot_done, (int code, double gameSeconds, double wallSeconds), {
    Module.magbotsBot = { done: true, code: code, gameSeconds: gameSeconds, wallSeconds: wallSeconds };
});
EM_JS(void, magbots_web_nav_scenario, (const char* json), { Module.magbotsNavScenario = UTF8ToString(json); });
EM_JS(void, magbots_web_watched_done, (int level, int won, double gameSeconds), {
    Module.magbotsBot = { done: true, code: won ? 0 : 1, level: level, won: !!won, gameSeconds: gameSeconds };
});

engine::GameObject* StartControl() {
    const game::GameManager* gm = game::GameManager::instance;
    if (!gm || !gm->tapTostart) return nullptr;
    engine::GameObject& group = *gm->tapTostart;
    if (!group.activeInHierarchy()) return nullptr;
    if (group.GetComponent<game::ButtonClick>()) return &group;
    if (auto* b = group.GetComponentInChildren<game::ButtonClick>()) return &b->gameObject();
    return &group;
}

// One frame of the watched bot, in the order the simulator plays an attempt.
void BotFrame(Game& g) {
    WatchedBot& w = *g.watched;
    engine::Engine& eng = *g.engine;
    const game::GameManager* gm = game::GameManager::instance;
    using Stage = WatchedBot::Stage;
    switch (w.stage) {
        case Stage::Menu:
            if (w.placeAt > 0 && StartControl() && game::SA::SaveData) {
                game::SA::SaveData->level = w.placeAt - 1;
                w.placeAt = 0;
                game::SA::Save();
                game::SA::ReloadScene(game::content::kGameScene);
                break;
            }
            if (engine::GameObject* start = StartControl(); start && w.thumb->CanTap(*start)) {
                w.level = (game::SA::SaveData ? game::SA::SaveData->level : 0) + 1;
                w.bot->BeginAttempt();
                w.thumb->Tap(*start);  // runs its two frames
                w.stage = Stage::Build;
                return;
            }
            break;
        case Stage::Build:
            if (!game::SA::IsGame() || (gm && gm->isArena)) {
                w.bot->EndBuild();
                w.stage = Stage::Arena;
                break;
            }
            if (!w.buildEnded && gm && (gm->robotComplete || (game::LevelTimer::Instance && game::LevelTimer::Instance->timesup))) {
                w.buildEnded = true;
                w.bot->EndBuild();
            }
            if (!w.buildEnded) w.bot->Frame();
            break;
        case Stage::Arena:
            if (!game::SA::IsGame()) {
                w.bot->EndBuild();
                w.stage = Stage::Ending;
                break;
            }
            w.bot->ArenaFrame();
            break;
        case Stage::Ending: {
            const int saved = game::SA::SaveData ? game::SA::SaveData->level : 0;
            w.stage = Stage::Done;
            magbots_web_watched_done(w.level, saved + 1 > w.level ? 1 : 0, eng.time().unscaledTime());
            break;
        }
        case Stage::Done: break;
    }
    eng.Tick();
}

void Frame() {
    Game& g = *g_game;
    // Browsers start sound only after a tap: the page sets the flag on the first touch or click.
    if (!g.soundStarted && magbots_web_sound_allowed()) {
        g.soundStarted = true;
        engine::InstallSdlAudio(*g.engine);
    }
    if (g.watched) BotFrame(g);
    else g.engine->Tick();
    if (++g.frames == 1) magbots_web_first_frame();
    if (!g.inGameScene && g.engine->activeScene().buildIndex() == game::content::kGameScene) {
        g.inGameScene = true;
        magbots_web_game_scene();  // the first frame drawn of the game scene
    }
}

std::uint64_t ParseSeed(const char* text, std::uint64_t fallback) {
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    return end && *end == '\0' ? v : fallback;
}

int RunSim(int levels, std::uint64_t seed) {
    sim::SimOptions o;
    o.levels = levels;
    o.attempts = 5;
    o.seed = seed;
    o.dataDir = engine::kWebDataFolder;
    o.assetDir = kAssets;
    sim::Sim run(o, stdout);
    const int code = run.Run();
    engine::PersistDataFolder();
    magbots_web_bot_done(code, run.gameSeconds(), run.wallSeconds());
    return code;
}

}  // namespace

// For the page and its check: the level the loaded save has reached (levels won), -1 before a save is
// loaded.
extern "C" EMSCRIPTEN_KEEPALIVE int magbots_saved_level() {
    return game::SA::SaveData ? game::SA::SaveData->level : -1;
}

// The player's vehicle position (x, y, z into out); 0 when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE int magbots_car_position(float* out) {
    const game::PlayerScript* player = game::PlayerScript::Instance;
    if (!player) return 0;
    const glm::vec3 p = player->transform().position();
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return 1;
}

// What the page's check waits for, as bits: 16 the game scene is up, 1 its tap-to-start control is
// shown, 2 a level is being played, 4 the arena phase has begun, 8 enemies are fighting in it. 0 before
// the game scene.
extern "C" EMSCRIPTEN_KEEPALIVE int magbots_state() {
    const game::GameManager* gm = game::GameManager::instance;
    if (!gm) return 0;
    int bits = 16;
    if (gm->tapTostart && gm->tapTostart->activeInHierarchy()) bits |= 1;
    if (game::SA::IsGame()) bits |= 2;
    if (gm->isArena) bits |= 4;
    if (game::LevelManager::Instance && game::LevelManager::Instance->enemyRobot > 0) bits |= 8;
    return bits;
}

int main(int argc, char** argv) {
    // Arguments from the page: width height safe-left safe-top safe-right safe-bottom seed bot sim nav level
    const int width = argc > 1 ? std::atoi(argv[1]) : 390;
    const int height = argc > 2 ? std::atoi(argv[2]) : 845;
    engine::SafeAreaInsets insets;
    if (argc > 6) insets = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    const std::uint64_t seed = ParseSeed(argc > 7 ? argv[7] : nullptr, 0x5EEDu);
    const bool watchBot = argc > 8 && std::atoi(argv[8]) > 0;
    const int simLevels = argc > 9 ? std::atoi(argv[9]) : 0;
    if (simLevels > 0) return RunSim(simLevels, seed);
    if (argc > 10 && std::atoi(argv[10]) > 0) {
        magbots_web_nav_scenario(navscenario::Run(kAssets).c_str());
        return 0;
    }

    engine::SdlOptions options;
    options.size = {width, height};
    options.safeArea = insets;
    options.title = "Magbots";
    options.dataDir = engine::kWebDataFolder;
    options.pauseWhenUnfocused = false;  // a phone page has the focus while shown; hiding pauses it
    std::string error;
    auto platform = engine::SdlPlatform::Create(options, error);
    if (!platform) {
        std::fprintf(stderr, "magbots: cannot open the game canvas: %s\n", error.c_str());
        return 1;
    }
    g_game = new Game;
    g_game->platform = std::move(platform);
    engine::Platform* gamePlatform = g_game->platform.get();
    if (watchBot) {
        engine::HeadlessPlatform::Options ho;
        ho.dataFolder = engine::kWebDataFolder;
        ho.screenSize = g_game->platform->ScreenSize();
        ho.safeArea = g_game->platform->GetSafeArea();
        ho.recordVibrations = false;
        g_game->watched = std::make_unique<WatchedBot>(ho);
        g_game->watched->placeAt = argc > 11 ? std::atoi(argv[11]) : 0;
        gamePlatform = &g_game->watched->platform;
    }
    g_game->engine = std::make_unique<engine::Engine>(*gamePlatform, engine::EngineConfig{kAssets, seed});
    engine::Engine& eng = *g_game->engine;
    game::content::InstallSystems(eng);
    engine::GlContextInfo context;
    context.loader = &engine::SdlPlatform::GlGetProcAddress;
    engine::SdlPlatform* window = g_game->platform.get();
    context.drawableSize = [window] { return window->DrawableSize(); };
    if (!engine::RenderSystem::Install(eng, context, &error)) {
        std::fprintf(stderr, "magbots: this browser cannot draw the game: %s\n", error.c_str());
        return 1;
    }
    game::content::Register(eng);
    if (g_game->watched) {
        // The thumb finds the UI system installed above.
        WatchedBot& w = *g_game->watched;
        w.thumb = std::make_unique<sim::Thumb>(eng, w.platform);
        w.bot = std::make_unique<sim::Bot>(eng, *w.thumb, nullptr);
    }
    eng.scenes().LoadScene(game::content::kBootScene);
    eng.Run(0.0);
    // The browser drives the frames from here; main returns and the runtime stays up.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
