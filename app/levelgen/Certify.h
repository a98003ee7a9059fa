// Certifying a level template: the simulator's players (skilled, novice, idle-arena) play it at its
// place in the level order, from the save each of them arrives there with, over several seeds; the
// template is kept only when the results meet the difficulty curve for that place.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelgen {

inline const std::vector<std::string> kPersonas{"skilled", "novice", "idle-arena"};

// One persona's play of one level on one seed.
struct Play {
    std::string persona;
    int seed = 0;
    int attemptsToWin = 0;            // 0: not won within the attempts
    bool robotCompleteFirst = false;  // the first attempt delivered every part the robot needs
    float winFight = 0.0f;            // arena seconds of the winning attempt
    std::vector<float> fights;        // arena seconds of each attempt that reached the arena
};

struct Verdict {
    bool met = true;
    // {"target", "value", "met"} per target; {"reported": true} marks figures that do not decide
    nlohmann::json targets = nlohmann::json::array();
};

// The curve at `level` (1-based) for the plays of that level; `previousNovice` is the novice's mean
// attempts to win on the level before (0 when unknown).
Verdict Judge(int level, const std::vector<Play>& plays, double previousNovice);

// Mean attempts to win of a persona's plays (a play not won counts as attempts + 1).
double MeanAttempts(const std::vector<Play>& plays, const std::string& persona, int attempts);

// Reads magbots-sim's attempt lines of level `level` into a play.
Play ParsePlay(const std::string& simOutput, int level, const std::string& persona, int seed);

struct Job {
    std::vector<std::string> args;  // argv, the program first
    std::string output;             // its standard output when done
    int status = -1;                // exit status (-1: did not run)
};

// Runs the jobs, at most `parallel` at a time.
void RunJobs(std::vector<Job>& jobs, int parallel);

}  // namespace levelgen
