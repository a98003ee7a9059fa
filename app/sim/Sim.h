// The simulator: boots the real scenes on the headless platform and lets the bot play attempts, level
// after level, printing one key=value line per attempt and checking the invariants every frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <functional>
#include <string>
#include <string_view>

#include "app/sim/SimOptions.h"

namespace engine {
class Engine;
class HeadlessPlatform;
}  // namespace engine

namespace sim {

// What one attempt came to.
struct AttemptLine {
    int attempt = 0;       // 1 = the run's first attempt at this level
    int level = 0;         // 1-based
    int templateNumber = 0;  // the level template played ("Levels/Level N"); 0 = unknown
    const char* result = "lost";  // "arena", "lost" or "won"
    int delivered = 0, needed = 0;
    double buildSeconds = 0.0;    // game seconds from the tap to start to the end of the build phase
    int money = 0;                // SaveData.money once the attempt has ended
    std::uint64_t hash = 0;       // digest of the state when the build phase ended (golden runs)
    double arenaSeconds = 0.0;    // game seconds from the hand-over to the end of the level (0: no arena)
    // Game seconds from the enemies' arrival to the fight's end (the last enemy or the player's robot
    // fell; 0: no fight was decided).
    double fightSeconds = 0.0;
    double arrowSeconds = 0.0;    // game seconds the goal arrow showed during the build phase
    std::string weapon;           // the robot's weapon when the level ended ("" without a robot)
    Persona persona = Persona::skilled;
};

// Formats the attempt's line (no newline).
std::string FormatLine(const AttemptLine& line);
// Reads a line FormatLine wrote back; false for any other line.
bool ParseLine(std::string_view text, AttemptLine& out);

struct SessionImpl;
class Bot;

// The pieces of a run for benchmarks and tests: boot, jump to a level, drive build-phase frames.
class Session {
public:
    explicit Session(SimOptions options, std::FILE* out = stdout);
    ~Session();
    // Boots to the game scene's menu.
    bool Boot();
    // Jumps to the level with that 0-based index (through the save record and a reload), waits for
    // the intro and taps to start.
    bool StartLevel(int levelIndex);
    // One build-phase frame: the bot's input, the frame, the invariant checks. False once the build
    // phase is over or an invariant broke (see error()).
    bool BuildFrame();
    bool BuildOver() const;
    const std::string& error() const;

    engine::Engine& engine();
    engine::HeadlessPlatform& platform();
    Bot& bot();

private:
    std::unique_ptr<SessionImpl> impl_;
};

class Sim {
public:
    explicit Sim(SimOptions options, std::FILE* out = stdout);
    ~Sim();
    // Plays the run; returns the exit status (0 played, 1 an invariant broke or the game could not be
    // played).
    int Run();

    double gameSeconds() const { return gameSeconds_; }
    // Called with every attempt's line as it is printed (the balancing report collects them).
    std::function<void(const AttemptLine&)> onAttempt;
    double wallSeconds() const { return wallSeconds_; }

private:
    SimOptions options_;
    std::FILE* out_;
    double gameSeconds_ = 0.0, wallSeconds_ = 0.0;
};

}  // namespace sim
