#include "app/Tour.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/sim/Bot.h"
#include "app/sim/Thumb.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/Bullet.h"
#include "game/arena/LevelManager.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/arena/PowerUP.h"
#include "game/arena/PowerUpHandler.h"
#include "game/arena/Robot.h"
#include "game/arena/RobotParts.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/TutorialManager.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/content/Content.h"
#include "game/content/Systems.h"
#include "game/frame/LoadScript.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"
#include "game/ui/ButtonClick.h"
#include "game/ui/PanelManager.h"

// Under LeakSanitizer (the asan preset): Mesa's driver keeps some allocations for the life of the
// process and is unloaded before the leak check, which leaves those leaks without a name. The tour
// pins the driver (never unloaded) so they carry its name, and these suppress exactly its libraries;
// leaks in the game are still reported. Without the sanitizer nothing calls this.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\nleak:libgallium\n"
           "leak:libEGL.so\nleak:libGL.so\nleak:libGLdispatch\nleak:libdrm\n";
}

namespace magbots {

namespace {

// Game seconds the tour waits for a screen before it gives up on it.
constexpr double kScreenTimeout = 30.0;
// The longest build phase and arena fight the tour sits through (the game decides far sooner).
constexpr double kBuildTimeout = 300.0;
constexpr double kFightTimeout = 150.0;
// The level whose late stages show the magnet's larger forms (0-based: "Level 7", all eleven stages).
constexpr int kLateLevel = 6;

// A hidden window with an OpenGL 3.3 core context (OpenGL ES 3.0 when core is refused) on whatever
// video driver SDL picks (SDL_VIDEODRIVER=offscreen needs no display server).
class GlWindow {
public:
    explicit GlWindow(glm::ivec2 size) : size_(size) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        for (const bool gles : {false, true}) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            window_ = SDL_CreateWindow("magbots tour", 0, 0, size.x, size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (window_) context_ = SDL_GL_CreateContext(window_);
            if (context_) return;
            error = SDL_GetError();
            if (window_) SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
    }
    ~GlWindow() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool ok() const { return context_ != nullptr; }
    engine::GlContextInfo info() const {
        const glm::ivec2 size = size_;
        return {SDL_GL_GetProcAddress, [size] { return size; }};
    }
    std::string error;

private:
    glm::ivec2 size_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

class Tour {
public:
    Tour(engine::Engine& engine, engine::HeadlessPlatform& platform, engine::RenderSystem& render,
         const TourOptions& options)
        : eng_(engine), platform_(platform), render_(render), o_(options), thumb_(engine, platform),
          bot_(engine, thumb_, nullptr) {
        // A right thumb low on the screen, below the car the camera follows.
        thumb_.PreferRestingSpot({0.5f, 0.2f});
    }

    bool Run() {
        eng_.scenes().sceneLoaded.Subscribe([this](engine::Scene& s) {
            if (s.buildIndex() == game::content::kGameScene) {
                ++loads_;
                loadedAt_ = Now();
            }
        });
        lowHpToken_ = game::Robot::OnLowHp.Subscribe([this](bool low) {
            lowHp_ = low;
        });
        eng_.scenes().LoadScene(game::content::kBootScene);
        eng_.Run(0.0);
        const bool ok = Play();
        game::Robot::OnLowHp.Unsubscribe(lowHpToken_);
        for (const Watch& w : watches_)
            if (!w.done) std::fprintf(stderr, "magbots: screenshot tour: never reached \"%s\"\n", w.name.c_str());
        return ok && !failed_;
    }

private:
    // A picture taken once `condition` has held for `delay` game seconds (checked after every frame).
    struct Watch {
        std::string name;
        std::function<bool()> condition;
        double delay = 0.0;
        double since = -1.0;
        bool done = false;
        bool hold = false;  // the condition must hold through the delay (else the wait starts again)
    };

    bool Play() {
        // The loading screen: until its bar has filled a good part, or the gate opens (with the black
        // loading style that is at 0.25 s, and the picture is meant to be dark).
        Until([] { return game::LoadScript::_loadOperation <= 0; }, 1.0);
        if (!Shot("01-boot")) return false;
        if (!Until([this] { return InGameScene(); }, kScreenTimeout)) return Fail("the game scene never came up");

        // Level 1, first attempt: the camera swings from the hologram to the car, then the menu and
        // the first-play hint with its arrows over the parts. The thumb stays off the stick, so the
        // countdown ends the attempt with nothing delivered (the lose card says so) and the retry
        // opens the shop tutorial.
        if (!Until([this] { return Now() - loadedAt_ >= 1.6; }, 5.0) || !Shot("02-intro")) return false;
        if (!WaitIntro() || !Shot("03-menu")) return false;
        if (!TapStart()) return false;
        For(1.2);
        if (!Shot("04-hint-first-play")) return false;
        if (!Until([this] { return Shown(game::PanelType::lose) || Shown(game::PanelType::win); }, kBuildTimeout))
            return Fail("the first attempt never ended");
        For(0.6);
        if (!Shot("04-lose-nothing-delivered")) return false;
        if (!Retry()) return false;

        // Level 1, second attempt: the free shop tutorial with the hand cursor (and a Time purchase's
        // bonus seconds), then the level with the carry-home hint and the goal arrow until the first
        // drop; then the car waits, so time runs out with part of the robot built and the hand-over
        // card says so. A fight lost with that robot is retried with the whole level played.
        if (!WaitIntro()) return false;
        if (!Until([] { return game::TutorialManager::Instance && game::TutorialManager::Instance->shopTutorialRunning(); },
                   8.0))
            return Fail("the shop tutorial never began");
        For(0.8);
        if (!Shot("05-shop-tutorial")) return false;
        if (!Shop() || !TapStart()) return false;
        WatchFor("07-carry-home", [] { return Carrying(6) && CarryHintShown(); }, 0.0);
        WatchFor("08-drop", [] { return game::Magnet::Instance && game::Magnet::Instance->dropping(); }, 0.45);
        driver_ = [this] {
            if (!o_.shortTour && Taken("08-drop") && !(game::Magnet::Instance && game::Magnet::Instance->dropping())) {
                thumb_.Release();
                return;
            }
            bot_.Frame();
        };
        For(2.5);
        if (!Shot("06-driving")) return false;
        if (o_.shortTour) {
            Until([this] { return Taken("08-drop"); }, 60.0);
            driver_ = nullptr;
            bot_.EndBuild();
            return Panels("09-dev", "10-settings");
        }
        // A fight lost by chance is retried as a player would, up to the third attempt.
        for (int attempt = 0;; ++attempt) {
            if (!PlayLevel(true)) return false;
            if (Shown(game::PanelType::win)) break;
            if (attempt == 2) return Fail("level 1 was not won in three attempts");
            if (!Retry() || !WaitIntro() || !Shop() || !TapStart()) return false;
            driver_ = [this] { bot_.Frame(); };
        }
        if (!Tap("Next") || !WaitIntro() || !Shot("18-menu-next-level")) return false;

        // Level 2 (no tutorial, the first magnet): the magnet full with its message.
        if (!TapStart()) return false;
        WatchFor("19-magnet-full", [] { return game::Magnet::Instance && game::Magnet::Instance->isFull(); }, 0.2);
        driver_ = [this] { bot_.Frame(); };
        Until([this] { return Taken("19-magnet-full") || BuildEnded(); }, kBuildTimeout);
        driver_ = nullptr;
        bot_.EndBuild();

        // A late level, a first attempt, placed through the save as the developer panel's level field
        // does (play still on ends quietly first): the magnet grows into its larger forms, and a robot
        // built from too few parts loses its fight.
        if (game::SA::IsGame()) game::SA::EndGame(false, 0.0f, true, false);
        game::SA::SaveData->level = kLateLevel;
        game::SA::SaveData->attemp = 0;
        game::SA::Save();
        const std::size_t before = loads_;
        game::SA::ReloadScene(game::content::kGameScene);
        if (!Until([&] { return loads_ > before && InGameScene(); }, kScreenTimeout))
            return Fail("the late level never came up");
        if (!WaitIntro() || !TapStart()) return false;
        WatchFor("20-magnet-form-2", [] { return game::Magnet::Instance && game::Magnet::Instance->inStage2Form(); }, 1.2);
        WatchFor("21-magnet-form-3", [] { return game::Magnet::Instance && game::Magnet::Instance->inStage3Form(); }, 1.2);
        driver_ = [this] { bot_.Frame(); };
        if (!PlayLevel(false)) return false;
        // The retry (or the next level): the shop with its prices; while the crane form is still to
        // come, the bot buys and plays on.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (Shown(game::PanelType::win) ? !Tap("Next") : !Retry()) return false;
            if (!WaitIntro()) return false;
            For(0.4);
            if (!Taken("24-shop") && !Shot("24-shop")) return false;
            if (Taken("21-magnet-form-3")) break;
            if (!Shop() || !TapStart()) return false;
            driver_ = [this] { bot_.Frame(); };
            if (!PlayLevel(false)) return false;
        }
        return Panels("25-dev", "26-settings");
    }

    // From play start (the bot driving) to the end panel: the build phase, the reveal, the walk and
    // the fight. `first`: level 1's pictures (hints, fight, win); otherwise the late level's loss.
    bool PlayLevel(bool first) {
        if (!Until([] { return BuildEnded(); }, kBuildTimeout)) return Fail("the build phase never ended");
        driver_ = nullptr;
        bot_.EndBuild();
        if (first) {
            WatchFor("09-reveal", [] { return RobotRevealed(); }, 0.9);
            WatchFor("10-gate-opening", [] { return Walking(); }, 0.35);
            WatchFor("11-walk-to-arena", [] { return Walking(); }, 0.6);
            WatchFor("12-hint-arena", [] { return HintShown(); }, 0.4);
        }
        if (!Until([] { return !game::SA::IsGame() || Arena(); }, kScreenTimeout)) return Fail("the arena never began");
        if (!game::SA::IsGame()) return Fail("the level ended before its arena");
        const double arenaAt = Now();
        if (first) {
            WatchFor("13-fight", [this, arenaAt] {
                return Now() - arenaAt >= game::LevelManager::kSpawnDelay + 1.0 && ShotsFlying() >= 1 && EnemyInView();
            }, 0.0);
            WatchFor("14-limbs-broken", [this] { return LimbsBroken(); }, 0.3);
            WatchFor("15-power-up", [this] { return PlayerBoosted(); }, 0.6);
            WatchFor("16-last-enemy", [this] { return LastEnemyFalling(); }, 0.0);
        }
        if (!Taken("22-low-health") && !HasWatch("22-low-health")) {
            WatchFor("22-low-health", [this] { return LowHp(); }, 0.05);
            watches_.back().hold = true;
        }
        enemiesSeen_ = false;
        chaseUntil_ = Now() + 25.0;
        driver_ = [this] { ArenaThumb(); };
        const bool ended = Until([] { return !game::SA::IsGame(); }, kFightTimeout);
        driver_ = nullptr;
        thumb_.Release();
        if (!ended) return Fail("the fight was not decided in time");
        Until([this] { return Shown(game::PanelType::win) || Shown(game::PanelType::lose); }, 3.0);
        const bool won = Shown(game::PanelType::win);
        For(0.9);
        // Level 1's fight is the one meant to be won, the late level's the one meant to be lost; the
        // other outcome is still a real end and is kept under its own name.
        const std::string name = first ? (won ? "17-win" : "17-lose") : (won ? "23-win" : "23-lose");
        return Taken(name) || Shot(name);
    }

    // In the arena the robot fights by itself; the thumb steers it to the nearest power-up for a while
    // so a boost runs in the pictures.
    void ArenaThumb() {
        game::GameManager* gm = game::GameManager::instance;
        game::PlayerTouchMovement* touch = game::PlayerTouchMovement::Instance;
        engine::GameObject* robot = gm ? gm->robot.get() : nullptr;
        if (!robot || !touch || !touch->canRobotMove || Now() > chaseUntil_ || OwnBoost(*robot)) {
            thumb_.Release();
            return;
        }
        std::vector<game::PowerUP*> ups;
        eng_.activeScene().FindObjectsOfType<game::PowerUP>(ups);
        const glm::vec3 me = robot->transform().position();
        glm::vec2 best(0.0f);
        float bestD = 1e9f;
        for (game::PowerUP* p : ups) {
            if (!p->gameObject().activeInHierarchy() || p->powerUP == game::PowerUPs::health) continue;
            const glm::vec3 d = p->transform().position() - me;
            const float len = glm::length(glm::vec2(d.x, d.z));
            if (len < bestD) {
                bestD = len;
                best = glm::vec2(d.x, d.z);
            }
        }
        if (bestD > 1e8f || bestD < 0.05f) {
            thumb_.Release();
            return;
        }
        const float travel = touch->JoystickSize.x * 0.5f * 0.9f;
        if (!thumb_.down()) {
            glm::vec2 at;
            if (!thumb_.FreeSpot(at)) return;
            thumb_.Press(at);
        }
        // Stick x is world x, stick up is world +z.
        thumb_.MoveTo(thumb_.pressedAt() + best / bestD * travel);
    }

    bool OwnBoost(const engine::GameObject& robot) const {
        const auto* h = robot.GetComponent<game::PowerUpHandler>();
        return h && h->activeBoosts() > 0;
    }

    // --- What the game shows -------------------------------------------------------------------------
    static bool BuildEnded() {
        const game::GameManager* gm = game::GameManager::instance;
        const game::LevelTimer* t = game::LevelTimer::Instance;
        return !game::SA::IsGame() || (gm && gm->robotComplete) || (t && t->timesup);
    }
    // The magnet holds at least `n` parts and is not unloading them.
    static bool Carrying(int n) {
        const game::Magnet* m = game::Magnet::Instance;
        return m && m->collectedAmount >= n && !m->dropping();
    }
    static bool CarryHintShown() {
        const game::TutorialManager* tm = game::TutorialManager::Instance;
        return tm && tm->tutorial3 && tm->tutorial3->activeInHierarchy();
    }
    static bool Arena() { return game::GameManager::instance && game::GameManager::instance->isArena; }
    static bool Walking() { return game::GameManager::instance && game::GameManager::instance->robotWalking(); }
    static bool RobotRevealed() {
        const game::GameManager* gm = game::GameManager::instance;
        return gm && gm->robotStand && gm->robotStand->activeInHierarchy() && !gm->robotWalking() && !gm->isArena;
    }
    static bool HintShown() {
        const game::TutorialManager* tm = game::TutorialManager::Instance;
        return tm && tm->tutorialArena && tm->tutorialArena->activeInHierarchy();
    }
    static int EnemiesAlive() {
        const game::LevelManager* lm = game::LevelManager::Instance;
        if (!lm) return 0;
        int n = 0;
        for (const auto& r : lm->enemyRobots)
            if (const engine::GameObject* go = r.get())
                if (const auto* robot = go->GetComponent<game::Robot>(); robot && !robot->died) ++n;
        return n;
    }
    // Some robot in the arena has lost an arm or body piece.
    bool LimbsBroken() const {
        if (!Arena()) return false;
        std::vector<game::RobotParts*> parts;
        eng_.activeScene().FindObjectsOfType<game::RobotParts>(parts);
        for (const game::RobotParts* p : parts)
            if ((p->destroyed > 0 || p->destroyedBody > 0) && InView(p->gameObject())) return true;
        return false;
    }
    // The object stands in the clear middle of the picture (not under the top or bottom HUD).
    bool InView(const engine::GameObject& go) const {
        const engine::Camera* cam = render_.mainCamera();
        if (!cam) return false;
        const glm::vec3 p = cam->WorldToScreenPoint(go.transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::vec2 size(o_.size);
        return p.z > 0.0f && p.x > 0.22f * size.x && p.x < 0.78f * size.x && p.y > 0.28f * size.y && p.y < 0.62f * size.y;
    }
    // A living enemy near the player's robot is in view with it.
    bool EnemyInView() const {
        const game::LevelManager* lm = game::LevelManager::Instance;
        const game::GameManager* gm = game::GameManager::instance;
        if (!lm || !gm || !gm->robot || !InView(*gm->robot)) return false;
        const glm::vec3 me = gm->robot->transform().position();
        for (const auto& r : lm->enemyRobots)
            if (const engine::GameObject* go = r.get())
                if (const auto* robot = go->GetComponent<game::Robot>(); robot && !robot->died &&
                    glm::length(go->transform().position() - me) < 8.0f && InView(*go))
                    return true;
        return false;
    }
    // The player's robot runs a boost it picked up.
    bool PlayerBoosted() const {
        const game::GameManager* gm = game::GameManager::instance;
        return Arena() && gm && gm->robot && OwnBoost(*gm->robot);
    }
    // World units from the player's robot to the nearest living enemy (huge when none).
    static float NearestEnemy() {
        const game::LevelManager* lm = game::LevelManager::Instance;
        const game::GameManager* gm = game::GameManager::instance;
        float best = 1e9f;
        if (!lm || !gm || !gm->robot) return best;
        const glm::vec3 me = gm->robot->transform().position();
        for (const auto& r : lm->enemyRobots)
            if (const engine::GameObject* go = r.get())
                if (const auto* robot = go->GetComponent<game::Robot>(); robot && !robot->died)
                    best = std::min(best, glm::length(go->transform().position() - me));
        return best;
    }
    // Projectiles in the air.
    int ShotsFlying() const {
        std::vector<game::Bullet*> bullets;
        eng_.activeScene().FindObjectsOfType<game::Bullet>(bullets);
        return static_cast<int>(bullets.size());
    }
    // The overlay warns of low health while the player's robot still fights.
    bool LowHp() const {
        const game::GameManager* gm = game::GameManager::instance;
        const auto* me = gm && gm->robot ? gm->robot->GetComponent<game::Robot>() : nullptr;
        return Arena() && lowHp_ && game::SA::IsGame() && me && !me->died;
    }
    // The enemy that was the last one standing has just died (the player's robot still up).
    bool LastEnemyFalling() {
        const int alive = EnemiesAlive();
        if (alive > 0) enemiesSeen_ = true;
        const game::GameManager* gm = game::GameManager::instance;
        const auto* me = gm && gm->robot ? gm->robot->GetComponent<game::Robot>() : nullptr;
        return enemiesSeen_ && alive == 0 && me && !me->died;
    }

    bool Shown(game::PanelType type) const {
        const engine::Scene* s = &eng_.activeScene();
        engine::GameObject* p = s->Find(std::string("Panel ") + game::ToString(type), true);
        return p && p->activeInHierarchy();
    }
    bool InGameScene() const {
        const engine::Scene& s = eng_.activeScene();
        return s.buildIndex() == game::content::kGameScene && game::PanelManager::manager && Shown(game::PanelType::menu);
    }

    // The tap-to-start control once the intro has shown it.
    engine::GameObject* StartControl() const {
        const game::GameManager* gm = game::GameManager::instance;
        if (!gm || !gm->tapTostart) return nullptr;
        engine::GameObject& group = *gm->tapTostart;
        if (!group.activeInHierarchy()) return nullptr;
        if (group.GetComponent<game::ButtonClick>()) return &group;
        if (auto* b = group.GetComponentInChildren<game::ButtonClick>()) return &b->gameObject();
        return &group;
    }
    bool IntroOver() const {
        if (StartControl()) return true;
        const game::GameManager* gm = game::GameManager::instance;
        if (!gm) return false;
        for (const auto& u : gm->upgrades)
            if (u && u->gameObject().activeInHierarchy()) return true;
        return false;
    }

    // --- Acting ----------------------------------------------------------------------------------------
    bool WaitIntro() {
        if (!Until([this] { return InGameScene() && IntroOver(); }, kScreenTimeout)) return Fail("the intro never ended");
        bot_.BeginAttempt();
        For(0.8);  // the shop's buttons pop in
        return true;
    }
    bool TapStart() {
        engine::GameObject* start = nullptr;
        if (!Until([&] { return (start = StartControl()) && thumb_.CanTap(*start); }, kScreenTimeout))
            return Fail("the tap-to-start control took no tap");
        thumb_.Tap(*start);
        if (!Until([] { return game::SA::IsGame(); }, 2.0)) return Fail("play did not start after the tap");
        bot_.BeginAttempt();
        return true;
    }
    bool Tap(const char* name) {
        engine::GameObject* target = nullptr;
        if (!Until([&] { return (target = eng_.activeScene().Find(name)) && thumb_.CanTap(*target); }, kScreenTimeout)) {
            glm::vec2 at(0.0f);
            if (target) thumb_.CentreOf(*target, at);
            return Fail(std::string("could not tap ") + name + (target ? " (under " + thumb_.WhatIsAt(at) + ")" : " (missing)") +
                        (Shown(game::PanelType::win) ? ", win panel up" : "") + (Shown(game::PanelType::lose) ? ", lose panel up" : ""));
        }
        thumb_.Tap(*target);
        return true;
    }
    bool Retry() {
        const std::size_t before = loads_;
        if (!Tap("Retry")) return false;
        if (!Until([&] { return loads_ > before && InGameScene(); }, kScreenTimeout))
            return Fail("retry did not reload the game scene");
        return true;
    }
    // The bot's purchases: the tutorial's free buttons in turn, or what it finds worth the money.
    bool Shop() {
        for (int purchases = 0; purchases < 10; ++purchases) {
            game::UpgradeManager* u = bot_.ChooseUpgrade();
            if (!u) return true;
            engine::Ref<game::UpgradeManager> bought(*u);
            const int levelBefore = u->level;
            const bool time = u->upgradeType == game::UpgradeTypes::Time;
            thumb_.Tap(u->button->gameObject());
            if (!Until([&] { return !bought || bought->level != levelBefore; }, 1.0)) return true;
            For(0.35);
            if (time && !Taken("05-time-bonus") && !Shot("05-time-bonus")) return false;
        }
        return true;
    }
    bool Panels(const char* dev, const char* settings) {
        game::PanelManager::manager->DevPanel();
        For(0.6);
        if (!Shot(dev)) return false;
        game::PanelManager::manager->SettingsPanel();
        For(0.6);
        return Shot(settings);
    }

    // --- Frames and pictures ---------------------------------------------------------------------------
    double Now() const { return eng_.time().unscaledTime(); }
    void Tick() {
        if (driver_) driver_();
        eng_.Tick();
        const double now = Now();
        for (Watch& w : watches_) {
            if (w.done) continue;
            if (w.since < 0.0 && w.condition()) w.since = now;
            else if (w.hold && w.since >= 0.0 && !w.condition()) w.since = -1.0;
            if (w.since >= 0.0 && now - w.since >= w.delay - 1e-9) {
                w.done = true;
                if (!Shot(w.name)) failed_ = true;
            }
        }
    }
    void For(double seconds) {
        const double end = Now() + seconds;
        while (!eng_.quitRequested() && Now() < end - 1e-9) Tick();
    }
    bool Until(const std::function<bool()>& condition, double timeout) {
        const double end = Now() + timeout;
        while (!eng_.quitRequested() && Now() < end) {
            if (condition()) return true;
            Tick();
        }
        return condition();
    }
    void WatchFor(std::string name, std::function<bool()> condition, double delay) {
        watches_.push_back({std::move(name), std::move(condition), delay});
    }
    bool HasWatch(const std::string& name) const {
        for (const Watch& w : watches_)
            if (w.name == name) return true;
        return false;
    }
    bool Taken(const std::string& name) const {
        for (const Watch& w : watches_)
            if (w.name == name) return w.done;
        for (const std::string& s : taken_)
            if (s == name) return true;
        return false;
    }
    bool Shot(const std::string& name) {
        const std::string path = o_.folder + "/" + name + ".png";
        if (!render_.Screenshot(path)) return Fail("could not write " + path);
        taken_.push_back(name);
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        return true;
    }
    bool Fail(const std::string& why) {
        std::fprintf(stderr, "magbots: screenshot tour: %s (at %.2f s%s)\n", why.c_str(), Now(), eng_.quitRequested() ? ", quit requested" : "");
        return false;
    }

    engine::Engine& eng_;
    engine::HeadlessPlatform& platform_;
    engine::RenderSystem& render_;
    const TourOptions& o_;
    sim::Thumb thumb_;
    sim::Bot bot_;
    std::function<void()> driver_;  // input for the next frame (the bot, the arena thumb) or none
    std::vector<Watch> watches_;
    std::vector<std::string> taken_;
    std::size_t loads_ = 0;  // game-scene activations seen (a reload may reuse the old scene's address)
    double loadedAt_ = 0.0;
    bool lowHp_ = false;  // the player's robot is low on health (Robot.OnLowHp)
    bool enemiesSeen_ = false;
    double chaseUntil_ = 0.0;
    bool failed_ = false;
    engine::EventToken lowHpToken_;
};

}  // namespace

int RunTour(const TourOptions& o) {
    std::error_code ec;
    std::filesystem::create_directories(o.folder, ec);
    if (ec) {
        std::fprintf(stderr, "magbots: screenshot tour: cannot make %s: %s\n", o.folder.c_str(), ec.message().c_str());
        return 1;
    }
    // A fresh save: the tour begins where a new player begins.
    std::string dataDir = o.dataDir;
    bool ownData = false;
    if (dataDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "magbots-tour-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "magbots: screenshot tour: cannot make a temporary data folder\n");
            return 1;
        }
        dataDir = pattern;
        ownData = true;
    }
    for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libGLX_mesa.so.0"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    GlWindow gl(o.size);
    if (!gl.ok()) {
        std::fprintf(stderr, "magbots: screenshot tour: no GL context: %s\n", gl.error.c_str());
        return 1;
    }
    int status = 1;
    {
        game::ResetProcessState();
        engine::HeadlessPlatform::Options ho;
        ho.dataFolder = dataDir;
        ho.screenSize = o.size;
        const glm::ivec4 safe = o.safeArea ? engine::SafeRectFromInsets(o.size, *o.safeArea)
                                           : glm::ivec4(0, 0, o.size.x, o.size.y);
        ho.safeArea = {static_cast<float>(safe.x), static_cast<float>(safe.y), static_cast<float>(safe.z),
                       static_cast<float>(safe.w)};
        ho.recordVibrations = false;
        ho.echoLog = std::getenv("MAGBOTS_TOUR_LOG") != nullptr;  // the game's log on stderr, for a tour that stalls
        engine::HeadlessPlatform platform(ho);
        // The privacy prompt of a first start is accepted as a player would.
        platform.QueueDialogAnswer(engine::HeadlessPlatform::DialogAnswer::Positive);
        engine::Engine eng(platform, {o.assetDir, o.seed});
        game::content::InstallSystems(eng);
        std::string error;
        engine::RenderSystem* render = engine::RenderSystem::Install(eng, gl.info(), &error);
        if (!render) {
            std::fprintf(stderr, "magbots: screenshot tour: this machine cannot draw the game: %s\n", error.c_str());
        } else {
            // Only the pictures are drawn; the frames between them run the game alone.
            render->drawEveryFrame = false;
            game::content::Register(eng);
            status = Tour(eng, platform, *render, o).Run() ? 0 : 1;
        }
    }
    game::ResetProcessState();
    if (ownData) std::filesystem::remove_all(dataDir, ec);
    return status;
}

}  // namespace magbots
