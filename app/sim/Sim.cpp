#include "app/sim/Sim.h"

#include <chrono>
#include <cstdarg>
#include <filesystem>
#include <functional>

#include "app/replay/Replay.h"
#include "app/sim/Bot.h"
#include "app/sim/Invariants.h"
#include "app/sim/Thumb.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/ui/UiSystem.h"
#include "engine/platform/Recording.h"
#include "game/arena/LevelManager.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/arena/Robot.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/QuestPointer.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/ui/ButtonClick.h"
#include "game/content/Content.h"
#include "game/content/Systems.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"
#include "game/ui/PanelManager.h"
#include "game/util/Saturating.h"

namespace sim {

std::string FormatLine(const AttemptLine& l) {
    char buf[320];
    const std::string_view persona = ToString(l.persona);
    std::snprintf(buf, sizeof buf,
                  "attempt=%d level=%d persona=%.*s template=%d result=%s delivered=%d/%d build_s=%.2f arena_s=%.2f "
                  "fight_s=%.2f arrow_s=%.2f weapon=%s money=%d hash=%016llx",
                  l.attempt, l.level, static_cast<int>(persona.size()), persona.data(), l.templateNumber, l.result,
                  l.delivered, l.needed, l.buildSeconds, l.arenaSeconds, l.fightSeconds, l.arrowSeconds,
                  l.weapon.empty() ? "-" : l.weapon.c_str(), l.money, static_cast<unsigned long long>(l.hash));
    return buf;
}

bool ParseLine(std::string_view text, AttemptLine& out) {
    AttemptLine l;
    char persona[32] = {}, result[16] = {}, weapon[32] = {};
    unsigned long long hash = 0;
    int used = 0;
    const std::string line(text);
    if (std::sscanf(line.c_str(),
                    "attempt=%d level=%d persona=%31s template=%d result=%15s delivered=%d/%d build_s=%lf arena_s=%lf "
                    "fight_s=%lf arrow_s=%lf weapon=%31s money=%d hash=%llx%n",
                    &l.attempt, &l.level, persona, &l.templateNumber, result, &l.delivered, &l.needed, &l.buildSeconds,
                    &l.arenaSeconds, &l.fightSeconds, &l.arrowSeconds, weapon, &l.money, &hash, &used) != 14 ||
        static_cast<std::size_t>(used) != line.size())
        return false;
    if (!ParsePersona(persona, l.persona)) return false;
    // The result is one of the three words the lines use (kept as the static text).
    static constexpr const char* kResults[] = {"arena", "lost", "won"};
    l.result = nullptr;
    for (const char* r : kResults)
        if (std::string_view(r) == result) l.result = r;
    if (!l.result) return false;
    l.weapon = std::string_view(weapon) == "-" ? std::string() : std::string(weapon);
    l.hash = hash;
    out = std::move(l);
    return true;
}

namespace {

// Game seconds the bot waits for a screen before it calls the game stuck.
constexpr double kScreenTimeout = 30.0;
// Game seconds a build phase may last at most (the longest countdown with every time upgrade is far
// below this).
constexpr double kBuildTimeout = 900.0;
// Game seconds an arena fight may last before the bot ends it with the development buttons, and the
// seconds after the hand-over within which the arena has its enemies (or has been won empty).
constexpr double kArenaTimeout = 120.0;
constexpr double kArenaStart = game::LevelManager::kSpawnDelay + 3.0;

}  // namespace

struct SessionImpl {
    SimOptions o;
    std::FILE* out;
    std::FILE* trace;
    std::string dataDir;
    bool ownDataDir = false;
    std::unique_ptr<engine::HeadlessPlatform> platform;
    // --record: the engine plays on a recorder around the platform (the thumb still queues into it).
    engine::Recording recording;
    std::unique_ptr<engine::RecordingPlatform> recorder;
    std::function<void(const AttemptLine&)> onAttempt;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<Thumb> thumb;
    std::unique_ptr<Bot> bot;
    InvariantChecker checker;
    Snapshot snapshot;
    std::size_t loads = 0;  // game-scene activations seen
    engine::ObjectId director;  // the GameManager the checker's history belongs to
    std::string error;      // why the run could not go on

    SessionImpl(SimOptions options, std::FILE* o_) : o(std::move(options)), out(o_), trace(o.trace ? stderr : nullptr) {}

    ~SessionImpl() {
        if (trace) replay::RemoveGameTrace();
        bot.reset();
        thumb.reset();
        eng.reset();
        game::ResetProcessState();
        platform.reset();
        if (ownDataDir) {
            std::error_code ec;
            std::filesystem::remove_all(dataDir, ec);
        }
    }

    void Trace(const char* format, ...) {
        if (!trace) return;
        std::fprintf(trace, "[%9.2f] ", eng ? eng->time().unscaledTime() : 0.0);
        va_list args;
        va_start(args, format);
        std::vfprintf(trace, format, args);
        va_end(args);
        std::fputc('\n', trace);
    }

    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    bool Setup() {
        if (o.dataDir.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "magbots-sim-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) return Fail("cannot make a temporary data folder");
            dataDir = pattern;
            ownDataDir = true;
        } else {
            dataDir = o.dataDir;
        }
        game::ResetProcessState();
        engine::HeadlessPlatform::Options ho;
        ho.dataFolder = dataDir;
        ho.echoLog = o.trace;
        ho.recordVibrations = false;
        ho.frameSeconds = 1.0 / o.fps;
        platform = std::make_unique<engine::HeadlessPlatform>(ho);
        // The privacy prompt of a first start is accepted as a player would.
        platform->QueueDialogAnswer(engine::HeadlessPlatform::DialogAnswer::Positive);
        engine::Platform* gamePlatform = platform.get();
        if (!o.recordPath.empty()) {
            std::string why;
            if (!replay::BeginRecording(recording, o.assetDir, dataDir, o.seed, ho.frameSeconds, why))
                return Fail("cannot record: " + why);
            recording.player = "persona=" + std::string(ToString(o.persona));
            recorder = std::make_unique<engine::RecordingPlatform>(*platform, recording);
            gamePlatform = recorder.get();
        }
        eng = std::make_unique<engine::Engine>(*gamePlatform, engine::EngineConfig{o.assetDir, o.seed});
        game::content::InstallSystems(*eng);
        // Nothing draws headless: the UI keeps its layout and hit-testing but gathers no vertices.
        if (auto* ui = eng->FindSystem<engine::UiSystem>(); ui && o.skipDrawData) ui->gatherDrawData = false;
        game::content::Register(*eng);
        if (trace) replay::InstallGameTrace(*eng, trace);  // the lines magbots --trace prints
        replay::MarkSceneActivations(*eng, recorder.get(), nullptr, dataDir);
        eng->scenes().sceneLoaded.Subscribe([this](engine::Scene& s) {
            if (s.buildIndex() == game::content::kGameScene) ++loads;
        });
        thumb = std::make_unique<Thumb>(*eng, *platform);
        bot = std::make_unique<Bot>(*eng, *thumb, trace);
        bot->SetPersona(o.persona, o.seed);
        eng->scenes().LoadScene(game::content::kBootScene);
        eng->Run(0.0);
        return true;
    }

    engine::Scene& scene() { return eng->activeScene(); }

    // Runs frames until `done` holds, at most `timeout` game seconds; checks the invariants after
    // every frame. False on a timeout or a broken invariant.
    bool Until(const std::function<bool()>& done, double timeout, const char* what) {
        const double end = eng->time().unscaledTime() + timeout;
        while (!done()) {
            if (eng->time().unscaledTime() >= end) return Fail(std::string("timed out waiting for ") + what);
            if (eng->quitRequested()) return Fail("the game quit");
            eng->Tick();
            if (!CheckInvariants()) return false;
        }
        return true;
    }

    bool CheckInvariants() {
        // A reloaded scene is a new attempt: what may only grow starts again from nothing.
        const game::GameManager* gm = game::GameManager::instance;
        const engine::ObjectId id = gm ? gm->id() : engine::ObjectId{};
        if (!(id == director)) {
            director = id;
            checker.BeginAttempt();
        }
        snapshot.Clear();
        if (!bot->Observe(snapshot)) return true;
        return checker.Check(snapshot);
    }

    bool Shown(game::PanelType type) {
        engine::GameObject* p = scene().Find(std::string("Panel ") + game::ToString(type), true);
        return p && p->activeSelf();
    }

    bool InGameScene() {
        return scene().buildIndex() == game::content::kGameScene && game::PanelManager::manager &&
               Shown(game::PanelType::menu);
    }

    // Waits until the named control can be tapped, then taps it.
    bool TapWhenReady(const char* name, double timeout) {
        engine::GameObject* target = nullptr;
        if (!Until(
                [&] {
                    target = scene().Find(name);
                    return target && thumb->CanTap(*target);
                },
                timeout, name))
            return false;
        Trace("tap %s", name);
        thumb->Tap(*target);
        return CheckInvariants();
    }

    int SavedLevel() const { return game::SA::SaveData ? game::SA::SaveData->level : 0; }
    int SavedMoney() const { return game::SA::SaveData ? game::SA::SaveData->money : 0; }

    // One attempt, from the game scene's menu to the reload that starts the next one. `lastAllowed`:
    // no further attempt at this level follows.
    bool PlayAttempt(AttemptLine& line, int attempt, bool lastAllowed) {
        if (!Until([&] { return InGameScene(); }, kScreenTimeout, "the game scene")) return false;
        const std::size_t loadsAtStart = loads;
        checker.BeginAttempt();
        line = {};
        line.persona = o.persona;
        line.attempt = attempt;
        line.level = game::SaturatingAdd(SavedLevel(), 1);

        // The intro ends with the tap-to-start control and the shop; then shop, then start.
        if (!Until([&] { return IntroOver(); }, kScreenTimeout, "the end of the intro")) return false;
        bot->BeginAttempt();
        if (!Shop()) return false;
        engine::GameObject* start = StartControl();
        if (!Until([&] { return (start = StartControl()) && thumb->CanTap(*start); }, kScreenTimeout,
                   "the tap-to-start control to take a tap"))
            return false;
        Trace("tap %s", start->name.c_str());
        thumb->Tap(*start);
        if (!Until([] { return game::SA::IsGame(); }, 2.0, "play to start after the tap")) return false;
        const double buildStart = eng->time().time();
        if (game::LevelSpawnManager::scr) line.templateNumber = game::LevelSpawnManager::scr->levelName;

        // Build phase, until the countdown ends or the robot is complete; then the drop finishes
        // and the robot is handed over (or the game loses the level).
        if (bot->HasBuildPhase()) {
            bool ended = false;
            if (!Until(
                    [&] {
                        if (!game::SA::IsGame() || HandedOver()) return true;
                        if (!ended && BuildEnded()) {
                            ended = true;
                            line.buildSeconds = eng->time().time() - buildStart;
                            bot->EndBuild();
                        }
                        if (!ended) bot->Frame();
                        if (const game::QuestPointer* q = game::QuestPointer::Instance;
                            !ended && q && q->arrow && q->arrow->activeInHierarchy())
                            line.arrowSeconds += eng->time().deltaTime();
                        return false;
                    },
                    kBuildTimeout, "the build phase to end"))
                return false;
            if (!ended) line.buildSeconds = eng->time().time() - buildStart;
        } else {
            Trace("no build phase in this scene");
        }
        bot->EndBuild();
        FillCounts(line);
        line.hash = bot->StateHash();
        const double arenaStart = HandedOver() ? eng->time().time() : -1.0;

        // Arena: the game decides when it can (an empty arena is won as it begins, a fight ends with
        // the last robot standing); an arena that cannot decide, and the last allowed attempt (the run
        // must go on to the next level), end with the development buttons.
        const bool complete = line.needed > 0 && line.delivered >= line.needed;
        const bool skipArena = lastAllowed && scene().Find("ForceWin");
        if (game::SA::IsGame() && !skipArena) {
            // The bot fights from the hand-over on: the enemies arrive a few seconds into the arena.
            // Without enemies by then (none could be created) the arena cannot decide.
            const double begun = eng->time().unscaledTime() + kArenaStart;
            const double end = eng->time().unscaledTime() + kArenaTimeout;
            double fightStart = -1.0;
            Until(
                [&] {
                    const double now = eng->time().unscaledTime();
                    if (fightStart < 0.0 && ArenaFighting() && game::PlayerTouchMovement::Instance &&
                        game::PlayerTouchMovement::Instance->canRobotMove)
                        fightStart = eng->time().time();
                    // The fight is decided when the last enemy or the player's robot falls.
                    const bool decided = !game::SA::IsGame() || (fightStart >= 0.0 && !ArenaFighting());
                    if (decided && fightStart >= 0.0 && line.fightSeconds == 0.0)
                        line.fightSeconds = eng->time().time() - fightStart;
                    if (!game::SA::IsGame()) return true;
                    if (now >= end || (now >= begun && !ArenaFighting())) return true;
                    bot->ArenaFrame();
                    return false;
                },
                kArenaTimeout + 1.0, "the arena fight");
            bot->EndBuild();
            error.clear();
        }
        if (game::SA::IsGame() && !scene().Find("ForceWin")) {
            // A release build has no development buttons: only the fight can end the level.
            Trace("no development buttons: the arena decides");
            if (!Until([] { return !game::SA::IsGame(); }, kArenaTimeout, "the arena to end the level")) return false;
        }
        if (game::SA::IsGame()) {
            line.result = "arena";
            // A robot short of parts counts as beaten while attempts remain, so the shop gets its turn.
            const bool win = complete || lastAllowed;
            if (!TapWhenReady(win ? "ForceWin" : "ForceLose", kScreenTimeout)) return false;
            if (!Until([] { return !game::SA::IsGame(); }, 2.0, "the level to end")) return false;
        } else {
            line.result = game::SaturatingAdd(SavedLevel(), 1) > line.level ? "won" : "lost";
        }
        if (arenaStart >= 0.0) line.arenaSeconds = eng->time().time() - arenaStart;
        line.weapon = std::string(RobotWeapon());
        const bool won = game::SaturatingAdd(SavedLevel(), 1) > line.level;
        if (!Until([&] { return Shown(won ? game::PanelType::win : game::PanelType::lose); }, kScreenTimeout,
                   won ? "the win panel" : "the lose panel"))
            return false;
        line.money = SavedMoney();
        if (!TapWhenReady(won ? "Next" : "Retry", kScreenTimeout)) return false;
        return Until([&] { return loads > loadsAtStart && InGameScene(); }, kScreenTimeout,
                     "the next attempt's scene");
    }

    // The player's robot's weapon ("" without a robot).
    std::string_view RobotWeapon() const {
        const game::GameManager* gm = game::GameManager::instance;
        const game::Robot* r = gm && gm->robot ? gm->robot->GetComponent<game::Robot>() : nullptr;
        return r ? game::ToString(r->selectedWeapon) : std::string_view();
    }

    // Enemies are alive in the arena (the fight can end by itself).
    bool ArenaFighting() const { return game::LevelManager::Instance && game::LevelManager::Instance->enemyRobot > 0; }

    // The build phase has handed the robot over to the arena.
    bool HandedOver() const { return game::GameManager::instance && game::GameManager::instance->isArena; }
    // The countdown ran out or the robot is complete (the last drop may still run).
    bool BuildEnded() const {
        const game::GameManager* gm = game::GameManager::instance;
        const game::LevelTimer* t = game::LevelTimer::Instance;
        return (gm && gm->robotComplete) || (t && t->timesup);
    }

    void FillCounts(AttemptLine& line) const {
        if (const game::GameManager* gm = game::GameManager::instance) {
            line.delivered = gm->collectedParts;
            line.needed = gm->TotalNeededParts;
        }
    }

    // The tap-to-start control once the intro has shown it: the director's group (or the button in
    // it), else the menu's full-screen control; null while hidden.
    engine::GameObject* StartControl() {
        const game::GameManager* gm = game::GameManager::instance;
        if (gm && gm->tapTostart) {
            engine::GameObject& group = *gm->tapTostart;
            if (!group.activeInHierarchy()) return nullptr;
            if (group.GetComponent<game::ButtonClick>()) return &group;
            if (auto* b = group.GetComponentInChildren<game::ButtonClick>()) return &b->gameObject();
            return &group;
        }
        engine::GameObject* tap = scene().Find("TapToStart");
        return tap && tap->activeInHierarchy() ? tap : nullptr;
    }

    // The intro has shown the tap-to-start control or the shop.
    bool IntroOver() {
        if (StartControl()) return true;
        const game::GameManager* gm = game::GameManager::instance;
        if (!gm) return false;
        for (const engine::Ref<game::UpgradeManager>& u : gm->upgrades)
            if (u && u->gameObject().activeInHierarchy()) return true;
        return false;
    }

    // Taps the cheapest useful upgrade while one is affordable; each purchase must take the price.
    bool Shop() {
        // Let the buttons' pop-in finish before the first tap.
        const double settle = eng->time().unscaledTime() + 0.8;
        if (!Until([&] { return eng->time().unscaledTime() >= settle; }, 1.0, "the shop")) return false;
        for (int purchases = 0; purchases < 50; ++purchases) {
            game::UpgradeManager* u = bot->ChooseUpgrade();
            if (!u) return true;
            const int before = SavedMoney();
            const int cost = u->buyCost;
            const char* kind = game::ToString(u->upgradeType);
            Trace("buy %s level %d for %d (money %d)", kind, u->level + 2, cost, before);
            const int levelBefore = u->level;
            engine::Ref<game::UpgradeManager> bought(*u);
            thumb->Tap(u->button->gameObject());
            if (!Until([&] { return SavedMoney() != before || (bought && bought->level != levelBefore); }, 1.0,
                       "a purchase to take effect")) {
                error.clear();
                Trace("the %s button took no money", kind);
                return true;
            }
            // Wait for the button to spring back before the next tap.
            const double next = eng->time().unscaledTime() + 0.3;
            if (!Until([&] { return eng->time().unscaledTime() >= next; }, 1.0, "the shop")) return false;
        }
        return true;
    }

    // Places the save at the next level as a win would (money, upgrades and attempts reset, the
    // level's reward paid) and reloads the game scene.
    bool SkipLevel() {
        if (!game::SA::SaveData) return Fail("no save record to skip a level");
        const std::size_t before = loads;
        // As FinishLevel leaves a won level: per-level values reset, the level's reward paid.
        const int reward = game::GameManager::instance ? game::GameManager::instance->goldByLevel : 200;
        game::SA::ReloadData();
        game::SA::SaveData->money = game::SaturatingMul(reward, game::SaturatingAdd(game::SA::SaveData->level, 1));
        game::SA::SaveData->level = game::SaturatingAdd(game::SA::SaveData->level, 1);
        game::SA::Save();
        game::SA::ReloadScene(game::content::kGameScene);
        return Until([&] { return loads > before && InGameScene(); }, kScreenTimeout, "the next level's scene");
    }

    int Run(double& gameSeconds, double& wallSeconds) {
        const auto wallStart = std::chrono::steady_clock::now();
        if (!Setup()) {
            std::fprintf(stderr, "magbots-sim: %s\n", error.c_str());
            return 1;
        }
        if (o.firstLevel > 1) {
            // A save placed at the level, as the developer panel's level field would.
            if (!Until([&] { return InGameScene() && StartControl(); }, kScreenTimeout, "the game scene") ||
                !game::SA::SaveData) {
                std::fprintf(stderr, "magbots-sim: %s\n", error.c_str());
                return 1;
            }
            // The save as a win of the level before leaves it: money and upgrades reset, its reward paid.
            const int reward = game::GameManager::instance ? game::GameManager::instance->goldByLevel : 200;
            game::SA::ReloadData();
            game::SA::SaveData->money = reward * (o.firstLevel - 1);
            game::SA::SaveData->level = o.firstLevel - 1;
            game::SA::Save();
            game::SA::ReloadScene(game::content::kGameScene);
            const std::size_t before = loads;
            Until([&] { return loads > before; }, kScreenTimeout, "the level's scene");
        }
        // Which run this is, so that runs played apart can be summed up into one report.
        std::fprintf(out, "run seed=%llu persona=%.*s from_level=%d levels=%d attempts=%d fps=%d\n",
                     static_cast<unsigned long long>(o.seed), static_cast<int>(ToString(o.persona).size()),
                     ToString(o.persona).data(), o.firstLevel, o.levels, o.attempts, o.fps);
        std::fflush(out);
        int status = 0, levelsWon = 0, levelsSkipped = 0, completed = 0, attemptsPlayed = 0;
        for (int level = 0; level < o.levels && status == 0; ++level) {
            bool won = false;
            for (int a = 0; a < o.attempts; ++a) {
                AttemptLine line;
                const int levelBefore = SavedLevel();
                if (!PlayAttempt(line, a + 1, a + 1 == o.attempts)) {
                    status = 1;
                    break;
                }
                ++attemptsPlayed;
                std::fprintf(out, "%s\n", FormatLine(line).c_str());
                std::fflush(out);
                if (onAttempt) onAttempt(line);
                if (line.needed > 0 && line.delivered >= line.needed) ++completed;
                if (SavedLevel() > levelBefore) {
                    won = true;
                    break;
                }
            }
            if (status != 0) break;
            if (won) {
                ++levelsWon;
                continue;
            }
            // A level the bot cannot win in its attempts is skipped, so a run still covers the levels
            // after it: the save is placed at the next level with the level's money and upgrades reset,
            // as a win leaves them. A recording must hold everything that changed the game, so a
            // recorded run stops here instead.
            if (level + 1 >= o.levels && !o.moveOn) break;
            if (recorder || !SkipLevel()) break;
            ++levelsSkipped;
            std::fprintf(out, "skipped level=%d attempts=%d\n", SavedLevel(), o.attempts);
            std::fflush(out);
        }
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        gameSeconds = eng ? eng->time().unscaledTime() : 0.0;
        // Read before a recording's end resets the process state.
        const game::SA::SaveState saves = game::SA::saveState;
        if (recorder) {
            // The game saves on its way out: the recording ends once the engine is gone.
            replay::RemoveGameTrace();
            bot.reset();
            thumb.reset();
            eng.reset();
            game::ResetProcessState();
            std::string why;
            if (!replay::FinishRecording(recording, *recorder, dataDir, o.recordPath, why)) {
                std::fprintf(stderr, "magbots-sim: recording not written: %s\n", why.c_str());
                status = 1;
            }
        }
        if (checker.failed()) {
            std::fprintf(stderr, "magbots-sim: invariant broken: %s\n", checker.failure().c_str());
            status = 1;
        } else if (!error.empty()) {
            std::fprintf(stderr, "magbots-sim: %s\n", error.c_str());
            status = 1;
        }
        // Progress that did not reach the disk is a failed run, whatever the bot achieved.
        if (saves.failures > 0) {
            std::fprintf(stderr, "magbots-sim: progress not saved: %d saves failed, the last: %s\n", saves.failures,
                         saves.lastError.c_str());
            status = 1;
        }
        std::fprintf(out,
                     "summary levels=%d won=%d skipped=%d attempts=%d robots_completed=%d game_s=%.1f wall_s=%.2f "
                     "speed=%.0fx\n",
                     o.levels, levelsWon, levelsSkipped, attemptsPlayed, completed, gameSeconds, wallSeconds,
                     wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0);
        std::fflush(out);
        return status;
    }
};

Sim::Sim(SimOptions options, std::FILE* out) : options_(std::move(options)), out_(out) {}
Sim::~Sim() = default;

int Sim::Run() {
    SessionImpl impl(options_, out_);
    impl.onAttempt = onAttempt;
    return impl.Run(gameSeconds_, wallSeconds_);
}

Session::Session(SimOptions options, std::FILE* out) : impl_(std::make_unique<SessionImpl>(std::move(options), out)) {}
Session::~Session() = default;

bool Session::Boot() {
    SessionImpl& s = *impl_;
    return s.Setup() && s.Until([&] { return s.InGameScene() && s.StartControl(); }, kScreenTimeout, "the game scene");
}

bool Session::StartLevel(int levelIndex) {
    SessionImpl& s = *impl_;
    if (!game::SA::SaveData) return s.Fail("no save record");
    // Play that is still on ends first (quietly, without a panel), as a reload from a panel would.
    if (game::SA::IsGame()) game::SA::EndGame(false, 0.0f, true, false);
    s.bot->EndBuild();
    game::SA::SaveData->level = levelIndex;
    game::SA::Save();
    const std::size_t before = s.loads;
    game::SA::ReloadScene(game::content::kGameScene);
    if (!s.Until([&] { return s.loads > before && s.InGameScene(); }, kScreenTimeout, "the level's scene")) return false;
    s.checker.BeginAttempt();
    if (!s.Until([&] { return s.IntroOver(); }, kScreenTimeout, "the end of the intro") || !s.Shop()) return false;
    engine::GameObject* start = nullptr;
    if (!s.Until([&] { return (start = s.StartControl()) && s.thumb->CanTap(*start); }, kScreenTimeout,
                 "the tap-to-start control")) {
        const game::GameManager* gm = game::GameManager::instance;
        s.Trace("start control %s (director %s, group %s, time scale %.2f, paused %d); under the screen's centre: %s",
                start ? "shown" : "hidden", gm ? "up" : "missing", gm && gm->tapTostart ? "set" : "unset",
                s.eng->time().timeScale, s.eng->paused() ? 1 : 0,
                s.thumb->WhatIsAt(glm::vec2(s.platform->ScreenSize()) * 0.5f).c_str());
        return false;
    }
    s.bot->BeginAttempt();
    s.thumb->Tap(*start);
    return s.Until([] { return game::SA::IsGame(); }, 2.0, "play to start after the tap");
}

bool Session::BuildFrame() {
    SessionImpl& s = *impl_;
    if (!game::SA::IsGame() || s.BuildEnded()) return false;
    s.bot->Frame();
    s.eng->Tick();
    return s.CheckInvariants();
}

bool Session::BuildOver() const { return !game::SA::IsGame() || impl_->BuildEnded(); }
engine::Engine& Session::engine() { return *impl_->eng; }
engine::HeadlessPlatform& Session::platform() { return *impl_->platform; }
Bot& Session::bot() { return *impl_->bot; }
const std::string& Session::error() const {
    return impl_->checker.failed() ? impl_->checker.failure() : impl_->error;
}

}  // namespace sim
