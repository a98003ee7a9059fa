#include "app/sim/SimOptions.h"

#include <algorithm>
#include <charconv>

namespace sim {

namespace {

// Succeeds only when the number fills the whole text: "12x" parses as 12 but stops before the end,
// so it is refused. A leading blank or plus sign and a number too large for T fail as well.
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
                error = std::string(arg) + " takes a whole number from 1 to 100000, not \"" + std::string(v) +
                        "\"";
                return false;
            }
            (arg == "--levels" ? out.levels : out.attempts) = n;
        } else if (arg == "--move-on") {
            out.moveOn = true;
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
        } else if (arg == "--persona") {
            if (!value()) return false;
            if (!ParsePersona(v, out.persona)) {
                error = "--persona takes skilled, novice or idle-arena, not \"" + std::string(v) + "\"";
                return false;
            }
        } else if (arg == "--personas") {
            if (!value()) return false;
            out.personas.clear();
            std::string_view rest = v;
            while (true) {
                const std::size_t comma = rest.find(',');
                const std::string_view name = rest.substr(0, comma);
                Persona p{};
                if (!ParsePersona(name, p)) {
                    error =
                        "--personas takes a comma-separated list of skilled, novice and idle-arena, not \"" +
                        std::string(v) + "\"";
                    return false;
                }
                if (std::find(out.personas.begin(), out.personas.end(), p) == out.personas.end())
                    out.personas.push_back(p);
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        } else if (arg == "--merge") {
            // Every following argument is a file of an earlier run's output.
            while (i + 1 < args.size()) out.mergeFiles.emplace_back(args[++i]);
            if (out.mergeFiles.empty()) {
                error = "--merge needs at least one file";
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
        error =
            "--record plays from the save it starts with: not with --from-level (put a save at that level "
            "into --data-dir instead, e.g. savetool write DIR/save.data level=N)";
        return false;
    }
    if (!out.mergeFiles.empty() && out.reportDir.empty()) {
        error = "--merge sums runs up into a report: it needs --report DIR";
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
        "  attempt=N level=N persona=P template=N result=arena|lost|won delivered=A/B build_s=S arena_s=S\n"
        "  fight_s=S arrow_s=S weapon=W money=M hash=H\n"
        "  (won/lost: the game decided; arena: a scene with development WIN/LOSE buttons whose arena\n"
        "  could not decide, ended by the bot)\n"
        "  --levels N      levels to play (default 3)\n"
        "  --attempts N    attempts per level before giving up (default 3)\n"
        "  --from-level N  start at level N (1-based) with a fresh save placed there as a win of the level\n"
        "                  before leaves it, its reward paid (default 1)\n"
        "  --move-on       skip the run's last level too when it is not won, so the save stands at the\n"
        "                  level after it (levelgen chains runs level by level)\n"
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
        "  --persona P     the player the bot plays as: skilled (default; plans, kites, takes pick-ups),\n"
        "                  novice (reads the first card, reacts late, steers roughly, never kites) or\n"
        "                  idle-arena (builds as the novice, never touches the stick in the arena)\n"
        "  --personas LIST with --report: every seed once per persona, e.g. skilled,novice,idle-arena\n"
        "  --merge FILE... with --report: sum up the output of earlier runs (one file per run, each\n"
        "                  starting with its run line) instead of playing; must come last\n"
        "  --help          this text\n"
        "A level not won within --attempts is skipped (\"skipped level=N attempts=A\"; the save moves on\n"
        "as after a win), except in a recorded run, which stops there.\n"
        "A last line sums up the run: levels won and skipped, robots completed, game seconds per wall second.\n"
        "Exit status: 0 played, 1 an invariant of the game broke, the game could not be played or progress\n"
        "could not be saved, 2 bad usage.\n",
        out);
}

}  // namespace sim
