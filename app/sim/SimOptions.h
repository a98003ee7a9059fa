// Command line of magbots-sim: how many levels and attempts the bot plays, the seed, the data folder
// and tracing. Parsing is separate from the program so the usage errors can be tested.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim/BotPersona.h"

namespace sim {

struct SimOptions {
    int levels = 3;           // levels to play (a level ends when it is won), >= 1
    int attempts = 3;         // cap of attempts per level, >= 1; a level not won by then ends the run
    bool moveOn = false;      // the last level, not won within the attempts, is skipped too (the save moves on)
    int firstLevel = 1;       // 1-based level the run starts at (a fresh save placed there)
    std::uint64_t seed = 0x5EEDu;
    std::string dataDir;      // empty: a fresh temporary folder, removed at the end
    std::string assetDir;     // folder holding Resources/
    int fps = 60;             // headless frames per game second (the game's own rate is 60), 10..240
    bool trace = false;       // print the bot's decisions and the game's log
    bool skipDrawData = true; // headless UI gathers no vertices (the steady-frame tests keep them)
    bool help = false;
    std::string recordPath;   // non-empty: record the run's inputs (magbots --replay plays it back)
    std::string reportDir;    // non-empty: play the run once per seed and write the balancing report there
    int seeds = 1;            // runs of the report: seeds seed, seed+1, ..., >= 1
    Persona persona = Persona::skilled;  // the player model the bot plays as
    std::vector<Persona> personas;       // with --report: each plays every seed (empty: just `persona`)
    std::vector<std::string> mergeFiles; // with --report: earlier runs' output to sum up instead of playing
};

// Fills `out` from the arguments after the program name. False with a message in `error` for an
// unknown option, a missing value or a value out of range (the program then exits with 2).
bool ParseSimOptions(const std::vector<std::string_view>& args, SimOptions& out, std::string& error);

void PrintSimUsage(std::FILE* out);

}  // namespace sim
