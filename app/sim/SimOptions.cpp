#include "app/sim/SimOptions.h"

#include <charconv>

namespace sim {

namespace {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

bool ParseSimOptions(const std::vector<std::string_view>& args, SimOptions& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string_view v;
        auto value = [&] {
            if (i + 1 >= args.size()) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--trace") {
            out.trace = true;
        } else if (arg == "--levels" || arg == "--attempts") {
            if (!value()) return false;
            int n = 0;
            if (!ParseNumber(v, n) || n < 1 || n > 100000) {
                error = std::string(arg) + " takes a whole number from 1 to 100000, not \"" + std::string(v) + "\"";
                return false;
            }
            (arg == "--levels" ? out.levels : out.attempts) = n;
        } else if (arg == "--from-level") {
            if (!value()) return false;
            if (!ParseNumber(v, out.firstLevel) || out.firstLevel < 1 || out.firstLevel > 100000) {
                error = "--from-level takes a whole number from 1 to 100000, not \"" + std::string(v) + "\"";
                return false;
            }
        } else if (arg == "--record" || arg == "--report") {
            if (!value()) return false;
            if (v.empty()) {
                error = std::string(arg) + (arg == "--record" ? " needs a file" : " needs a folder");
                return false;
            }
            (arg == "--record" ? out.recordPath : out.reportDir) = std::string(v);
        } else if (arg == "--seeds") {
            if (!value()) return false;
            if (!ParseNumber(v, out.seeds) || out.seeds < 1 || out.seeds > 1000) {
                error = "--seeds takes a whole number from 1 to 1000, not \"" + std::string(v) + "\"";
                return false;
            }
        } else if (arg == "--fps") {
            if (!value()) return false;
            if (!ParseNumber(v, out.fps) || out.fps < 10 || out.fps > 240) {
                error = "--fps takes a whole number from 10 to 240, not \"" + std::string(v) + "\"";
                return false;
            }
        } else if (arg == "--seed") {
            if (!value()) return false;
            if (!ParseNumber(v, out.seed)) {
                error = "--seed takes a whole number >= 0, not \"" + std::string(v) + "\"";
                return false;
            }
        } else if (arg == "--data-dir") {
            if (!value()) return false;
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataDir = std::string(v);
        } else if (arg == "--assets") {
            if (!value()) return false;
            out.assetDir = std::string(v);
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
    }
    if (!out.recordPath.empty() && out.firstLevel > 1) {
        error = "--record plays from the save it starts with: not with --from-level (put a save at that level "
                "into --data-dir instead, e.g. savetool write DIR/save.data level=N)";
        return false;
    }
    if (!out.recordPath.empty() && !out.reportDir.empty()) {
        error = "--record and --report exclude each other (a report plays several runs)";
        return false;
    }
    return true;
}

void PrintSimUsage(std::FILE* out) {
    std::fputs(
        "usage: magbots-sim [options]\n"
        "Plays the game headless with a bot that drives through the touch input, one line per attempt:\n"
        "  attempt=N level=N template=N result=arena|lost|won delivered=A/B build_s=S arena_s=S money=M hash=H\n"
        "  (won/lost: the game decided; arena: a scene with development WIN/LOSE buttons whose arena\n"
        "  could not decide, ended by the bot)\n"
        "  --levels N      levels to play (default 3)\n"
        "  --attempts N    attempts per level before giving up (default 3)\n"
        "  --from-level N  start at level N (1-based) with a fresh save placed there (default 1)\n"
        "  --fps N         frames per game second (default 60, as the game; fewer run faster)\n"
        "  --seed N        seed of the game's random source (default 24301)\n"
        "  --data-dir DIR  folder for the save file (default: a fresh temporary folder)\n"
        "  --assets DIR    folder holding Resources/ (default: ../share/magbots beside the program)\n"
        "  --trace         print the bot's decisions, the game's log and its trace lines (scene N at T,\n"
        "                  panel NAME on|off: the lines magbots --trace prints) to stderr\n"
        "  --record FILE   record the run's inputs (magbots --replay FILE plays it back); from level 1 or\n"
        "                  the save in --data-dir, not with --from-level\n"
        "  --report DIR    play the run once per seed and write DIR/report.md with SVG charts (balancing)\n"
        "  --seeds K       with --report: seeds N, N+1, ... N+K-1 (default 1)\n"
        "  --help          this text\n"
        "A level not won within --attempts is skipped (\"skipped level=N attempts=A\"; the save moves on\n"
        "as after a win), except in a recorded run, which stops there.\n"
        "A last line sums up the run: levels won and skipped, robots completed, game seconds per wall second.\n"
        "Exit status: 0 played, 1 an invariant of the game broke, the game could not be played or progress\n"
        "could not be saved, 2 bad usage.\n",
        out);
}

}  // namespace sim
