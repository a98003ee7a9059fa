// levelgen: writes level templates from the designer's rules and keeps only those the simulator's
// players certify at their place in the level order (see docs/levels.md, "Generated levels").
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/levelgen/Certify.h"
#include "app/levelgen/Generator.h"
#include "engine/core/Core.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/content/Content.h"
#include "game/frame/ProcessState.h"
#include "game/levels/Certificate.h"
#include "game/levels/LevelLoader.h"

namespace fs = std::filesystem;
using game::content::Diagnostics;

namespace {

struct Options {
    std::uint64_t seed = 1;
    int count = 1;
    int fromLevel = 13;
    std::string out;
    std::string rules = "app/levelgen/rules.json";
    std::string assets;
    std::string sim;
    int seeds = 3;
    int attempts = 8;
    int candidates = 16;
    int jobs = 0;  // 0: every core
    bool certifyOnly = false;
    bool noCertify = false;  // write the first candidate that passes the level check, unplayed
};

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: levelgen --seed N --count K --from-level L --out DIR [options]\n"
        "Writes Level L .. Level L+K-1 into DIR, each with its certificate (Level N.cert.json): candidates\n"
        "from the rules are played by magbots-sim's players (skilled, novice, idle-arena) at their place in\n"
        "the level order, from the save each arrives there with, and kept only when they meet the curve.\n"
        "  --rules FILE      the generator's rules (default app/levelgen/rules.json)\n"
        "  --assets DIR      the game's assets (default: ../share/magbots beside the program); levels\n"
        "                    before L come from DIR when it holds them, else from the assets\n"
        "  --seeds S         game seeds 1..S each player plays (default 3)\n"
        "  --attempts A      attempts per level and player (default 8)\n"
        "  --candidates C    candidates per level before giving up (default 16)\n"
        "  --jobs J          simulator processes at once (default: every core)\n"
        "  --sim PATH        magbots-sim (default: beside this program)\n"
        "  --certify         certify the templates already in DIR instead of generating them\n"
        "  --no-certify      write the first candidate that passes the level check, without playing it\n"
        "Exit 0 every level certified, 1 a level could not be certified (its best candidate is written,\n"
        "marked \"certified\": false), 2 bad usage or tools missing.\n",
        to);
}

template <class T>
bool Number(std::string_view s, T& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string_view v;
        bool ok = true;
        if (a == "--certify")
            o.certifyOnly = true;
        else if (a == "--no-certify")
            o.noCertify = true;
        else if (a == "--seed")
            ok = value(v) && Number(v, o.seed);
        else if (a == "--count")
            ok = value(v) && Number(v, o.count) && o.count >= 1 && o.count <= 100;
        else if (a == "--from-level")
            ok = value(v) && Number(v, o.fromLevel) && o.fromLevel >= 2 && o.fromLevel <= 1000;
        else if (a == "--seeds")
            ok = value(v) && Number(v, o.seeds) && o.seeds >= 1 && o.seeds <= 50;
        else if (a == "--attempts")
            ok = value(v) && Number(v, o.attempts) && o.attempts >= 1 && o.attempts <= 50;
        else if (a == "--candidates")
            ok = value(v) && Number(v, o.candidates) && o.candidates >= 1 && o.candidates <= 1000;
        else if (a == "--jobs")
            ok = value(v) && Number(v, o.jobs) && o.jobs >= 1 && o.jobs <= 256;
        else if (a == "--out")
            ok = value(v), o.out = std::string(v);
        else if (a == "--rules")
            ok = value(v), o.rules = std::string(v);
        else if (a == "--assets")
            ok = value(v), o.assets = std::string(v);
        else if (a == "--sim")
            ok = value(v), o.sim = std::string(v);
        else {
            std::fprintf(stderr, "levelgen: unknown option %s\n", argv[i]);
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "levelgen: %s needs a valid value\n", argv[i]);
            return false;
        }
    }
    if (o.out.empty()) {
        std::fprintf(stderr, "levelgen: --out DIR is required\n");
        return false;
    }
    return true;
}

bool WriteFile(const fs::path& p, const std::string& text) {
    const fs::path tmp = p.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

std::string LevelFile(int n) {
    return "Level " + std::to_string(n) + ".json";
}

class Generator {
public:
    Generator(const Options& o, engine::Engine& eng, const levelgen::Rules& rules)
        : o_(o), eng_(eng), rules_(rules) {}

    bool Prepare(std::string& error);
    int Run();

private:
    // The template of level n the players meet before the one being made: the output folder's, else
    // the shipped one.
    fs::path Template(int n) const {
        const fs::path mine = fs::path(o_.out) / LevelFile(n);
        return fs::exists(mine) ? mine : fs::path(o_.assets) / "Resources" / "Levels" / LevelFile(n);
    }
    // An assets folder holding templates 1..level-1 and `candidate` as template `level`.
    fs::path View(const std::string& name, int level, const std::string* candidate);
    bool Validate(const std::string& text, int level, Diagnostics& d);
    // `fromLevel` > 0: a fresh save placed at that level (a player whose last run could not end).
    levelgen::Job SimJob(const fs::path& view, const fs::path& data, int levels, const std::string& persona,
                         int seed, int fromLevel = 0) const;
    bool Arrive(int level);

    const Options& o_;
    engine::Engine& eng_;
    const levelgen::Rules& rules_;
    fs::path work_;
    // Per persona and seed: the data folder holding the save it arrives at the next level with.
    std::vector<fs::path> arrivals_;
    // Per player: its last run ended undecided (an arena fight that never ends exits magbots-sim with 1),
    // so its save did not move on; it starts the next level from a fresh save placed there, as a skip
    // would leave it.
    std::vector<bool> stuck_;
    double previousNovice_ = 0.0;
    int jobs_ = 1;
};

bool Generator::Prepare(std::string& error) {
    std::string pattern = (fs::temp_directory_path() / "levelgen-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a work folder under " + fs::temp_directory_path().string();
        return false;
    }
    work_ = pattern;
    jobs_ = o_.jobs > 0 ? o_.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::error_code ec;
    fs::create_directories(o_.out, ec);
    if (ec) {
        error = "cannot make " + o_.out + ": " + ec.message();
        return false;
    }
    return true;
}

fs::path Generator::View(const std::string& name, int level, const std::string* candidate) {
    const fs::path view = work_ / name;
    std::error_code ec;
    fs::remove_all(view, ec);
    fs::create_directories(view / "Resources" / "Levels");
    for (const auto& e : fs::directory_iterator(o_.assets))
        if (e.path().filename() != "Resources")
            fs::create_symlink(fs::absolute(e.path()), view / e.path().filename(), ec);
    for (const auto& e : fs::directory_iterator(fs::path(o_.assets) / "Resources"))
        if (e.path().filename() != "Levels")
            fs::create_symlink(fs::absolute(e.path()), view / "Resources" / e.path().filename(), ec);
    for (int n = 1; n < level; ++n)
        fs::create_symlink(fs::absolute(Template(n)), view / "Resources" / "Levels" / LevelFile(n), ec);
    if (candidate) WriteFile(view / "Resources" / "Levels" / LevelFile(level), *candidate);
    return view;
}

bool Generator::Validate(const std::string& text, int level, Diagnostics& d) {
    const std::string file = "Levels/" + LevelFile(level);
    std::string error;
    const auto json = engine::Resources::ParseJson(text, file, &error);
    if (!json) {
        d.Error(file, "", error);
        return false;
    }
    game::content::LevelDef def;
    game::content::ReadLevel(*json, file, def, d, &eng_.templates());
    game::content::ValidateLevel(def, file, d);
    return !d.HasErrors();
}

levelgen::Job Generator::SimJob(const fs::path& view, const fs::path& data, int levels,
                                const std::string& persona, int seed, int fromLevel) const {
    levelgen::Job job;
    job.args = {o_.sim,
                "--assets",
                view.string(),
                "--data-dir",
                data.string(),
                "--levels",
                std::to_string(levels),
                "--attempts",
                std::to_string(o_.attempts),
                "--seed",
                std::to_string(seed),
                "--persona",
                persona,
                "--move-on"};
    if (fromLevel > 0) job.args.insert(job.args.end(), {"--from-level", std::to_string(fromLevel)});
    return job;
}

// Each player plays the levels before `level` from a fresh save: where it stands when it gets there. A
// level a player cannot win within the attempts is skipped, as magbots-sim skips it (--move-on: the save
// moves on as after a win), so every player arrives.
bool Generator::Arrive(int level) {
    const fs::path view = View("arrive", level, nullptr);
    std::vector<levelgen::Job> jobs;
    arrivals_.clear();
    stuck_.clear();
    for (const std::string& persona : levelgen::kPersonas)
        for (int s = 1; s <= o_.seeds; ++s) {
            const fs::path data = work_ / ("arrive-" + persona + "-" + std::to_string(s));
            fs::create_directories(data);
            arrivals_.push_back(data);
            jobs.push_back(SimJob(view, data, level - 1, persona, s));
        }
    levelgen::RunJobs(jobs, jobs_);
    std::vector<levelgen::Play> before;
    std::size_t k = 0;
    for (const std::string& persona : levelgen::kPersonas)
        for (int s = 1; s <= o_.seeds; ++s, ++k) {
            const bool played = jobs[k].output.find("attempt=") != std::string::npos;
            if (jobs[k].status == 1 && played) {
                std::fprintf(
                    stderr,
                    "levelgen: %s (seed %d) stopped undecided before level %d; it starts there anew\n",
                    persona.c_str(), s, level);
                stuck_.push_back(true);
            } else if (jobs[k].status != 0) {
                std::fprintf(stderr,
                             "levelgen: magbots-sim failed (exit %d) playing levels 1..%d as %s: %s\n",
                             jobs[k].status, level - 1, persona.c_str(), jobs[k].args[0].c_str());
                return false;
            } else {
                stuck_.push_back(false);
            }
            before.push_back(levelgen::ParsePlay(jobs[k].output, level - 1, persona, s));
        }
    previousNovice_ = levelgen::MeanAttempts(before, "novice", o_.attempts);
    return true;
}

int Generator::Run() {
    int failures = 0;
    if (!o_.noCertify && !Arrive(o_.fromLevel)) return 2;
    for (int level = o_.fromLevel; level < o_.fromLevel + o_.count; ++level) {
        const fs::path target = fs::path(o_.out) / LevelFile(level);
        struct Candidate {
            std::string text;
            std::uint64_t seed = 0;
            levelgen::Verdict verdict;
            std::vector<levelgen::Play> plays;
            std::vector<fs::path> data;
            std::vector<bool> undecided;
            int metCount = -1;
        };
        Candidate best;
        bool kept = false;
        const int players = static_cast<int>(levelgen::kPersonas.size()) * o_.seeds;
        const int batch = o_.certifyOnly ? 1 : std::max(1, jobs_ / players);
        const int candidateCount = o_.certifyOnly ? 1 : o_.candidates;
        for (int first = 0; first < candidateCount && !kept; first += batch) {
            std::vector<Candidate> candidates;
            std::vector<levelgen::Job> jobs;
            for (int c = first; c < std::min(candidateCount, first + batch); ++c) {
                Candidate cand;
                cand.seed = o_.seed * 1000ull + static_cast<std::uint64_t>(c);
                if (o_.certifyOnly) {
                    if (!game::content::ReadFileBytes(target, cand.text)) {
                        std::fprintf(stderr, "levelgen: %s cannot be read\n", target.string().c_str());
                        return 2;
                    }
                } else {
                    cand.text = levelgen::GenerateLevel(rules_, level, cand.seed);
                }
                Diagnostics d;
                if (!Validate(cand.text, level, d)) {
                    std::fprintf(stderr, "levelgen: level %d candidate %d refused by the level check:\n%s\n",
                                 level, c, d.ToString().c_str());
                    if (o_.certifyOnly) return 1;
                    continue;
                }
                if (o_.noCertify) {
                    WriteFile(target, cand.text);
                    std::printf("levelgen: wrote %s (not played)\n", target.string().c_str());
                    kept = true;
                    break;
                }
                const std::string name = "L" + std::to_string(level) + "-cand-" + std::to_string(c);
                const fs::path view = View(name, level, &cand.text);
                std::size_t k = 0;
                for (const std::string& persona : levelgen::kPersonas)
                    for (int s = 1; s <= o_.seeds; ++s, ++k) {
                        const fs::path data = work_ / (name + "-" + persona + "-" + std::to_string(s));
                        std::error_code ec;
                        fs::remove_all(data, ec);
                        if (stuck_[k])
                            fs::create_directories(data, ec);
                        else
                            fs::copy(arrivals_[k], data, fs::copy_options::recursive, ec);
                        cand.data.push_back(data);
                        jobs.push_back(SimJob(view, data, 1, persona, s, stuck_[k] ? level : 0));
                    }
                candidates.push_back(std::move(cand));
            }
            if (kept) break;
            levelgen::RunJobs(jobs, jobs_);
            std::size_t j = 0;
            for (Candidate& cand : candidates) {
                bool ran = true;
                for (const std::string& persona : levelgen::kPersonas)
                    for (int s = 1; s <= o_.seeds; ++s, ++j) {
                        // Exit 1 after attempts of the level: an arena that never ended; not won.
                        const bool undecided = jobs[j].status == 1;
                        ran = ran && (jobs[j].status == 0 || undecided);
                        cand.undecided.push_back(undecided);
                        cand.plays.push_back(levelgen::ParsePlay(jobs[j].output, level, persona, s));
                        // A save that is not where the player arrived plays some other level.
                        if (jobs[j].output.find(" level=" + std::to_string(level) + " ") ==
                            std::string::npos) {
                            std::fprintf(stderr,
                                         "levelgen: magbots-sim played no attempt of level %d as %s\n", level,
                                         persona.c_str());
                            ran = false;
                        }
                    }
                if (!ran) {
                    std::fprintf(stderr, "levelgen: magbots-sim failed on a candidate of level %d\n", level);
                    return 2;
                }
                cand.verdict = levelgen::Judge(level, cand.plays, previousNovice_);
                cand.metCount = 0;
                int judged = 0;
                for (const auto& t : cand.verdict.targets)
                    if (!t.contains("reported")) ++judged, cand.metCount += t["met"].get<bool>() ? 1 : 0;
                std::printf("levelgen: level %d candidate seed %llu: %s (%d of %d targets)\n", level,
                            static_cast<unsigned long long>(cand.seed),
                            cand.verdict.met ? "certified" : "refused", cand.metCount, judged);
                if (!kept && (cand.verdict.met || cand.metCount > best.metCount)) {
                    kept = cand.verdict.met;
                    best = std::move(cand);
                }
            }
        }
        if (o_.noCertify) {
            if (!kept)
                std::fprintf(stderr, "levelgen: no candidate of level %d passed the level check\n", level);
            failures += kept ? 0 : 1;
            continue;
        }
        if (best.text.empty()) {
            std::fprintf(stderr, "levelgen: no candidate of level %d passed the level check\n", level);
            return 1;
        }
        if (!kept) ++failures;
        // The certificate: which bytes were played, by whom, on which seeds, and how it went.
        nlohmann::json cert;
        cert["template"] = LevelFile(level);
        cert["hash"] = game::content::TemplateHash(best.text);
        cert["level"] = level;
        cert["generatorSeed"] = best.seed;
        cert["seeds"] = nlohmann::json::array();
        for (int s = 1; s <= o_.seeds; ++s) cert["seeds"].push_back(s);
        cert["attempts"] = o_.attempts;
        cert["certified"] = best.verdict.met;
        int stalled = 0;
        for (bool u : best.undecided) stalled += u ? 1 : 0;
        // Runs whose arena fight never ended (the simulator gives up after 120 s): counted as not won.
        cert["undecidedRuns"] = stalled;
        cert["targets"] = best.verdict.targets;
        nlohmann::json results = nlohmann::json::object();
        for (const levelgen::Play& p : best.plays) {
            nlohmann::json& row = results[p.persona];
            row["attemptsToWin"].push_back(p.attemptsToWin);
            row["robotCompleteFirstAttempt"].push_back(p.robotCompleteFirst);
            row["winningFightSeconds"].push_back(p.winFight);
        }
        cert["players"] = results;
        if (!WriteFile(target, best.text) ||
            !WriteFile(fs::path(o_.out) / ("Level " + std::to_string(level) + ".cert.json"),
                       cert.dump(2) + "\n")) {
            std::fprintf(stderr, "levelgen: cannot write into %s\n", o_.out.c_str());
            return 2;
        }
        std::printf("levelgen: wrote %s (%s)\n", target.string().c_str(),
                    kept ? "certified" : "NOT certified");
        // Where each player stands after this level: the next level's arrival.
        arrivals_ = best.data;
        stuck_ = best.undecided;
        int undecided = 0;
        for (bool u : best.undecided) undecided += u ? 1 : 0;
        if (undecided)
            std::printf("levelgen: level %d: %d run(s) ended with an arena fight that never ended\n", level,
                        undecided);
        previousNovice_ = levelgen::MeanAttempts(best.plays, "novice", o_.attempts);
    }
    std::error_code ec;
    fs::remove_all(work_, ec);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // One line per candidate as it is judged, also when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options o;
    if (!Parse(argc, argv, o)) {
        PrintUsage(stderr);
        return 2;
    }
    std::string error;
    o.assets = engine::LocateGameAssets(o.assets, argv[0], error);
    if (o.assets.empty()) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
    }
    if (o.sim.empty()) o.sim = (engine::ProgramFolder(argv[0]) / "magbots-sim").string();
    if (!fs::exists(o.sim)) {
        std::fprintf(stderr, "levelgen: magbots-sim not found at %s (--sim PATH)\n", o.sim.c_str());
        return 2;
    }
    levelgen::Rules rules;
    {
        std::string text;
        if (!game::content::ReadFileBytes(o.rules, text)) {
            std::fprintf(stderr, "levelgen: rules %s cannot be read (--rules FILE)\n", o.rules.c_str());
            return 2;
        }
        const auto json = engine::Resources::ParseJson(text, o.rules, &error);
        Diagnostics d;
        if (!json || !levelgen::ReadRules(*json, o.rules, rules, d)) {
            std::fprintf(stderr, "levelgen: %s\n", json ? d.ToString().c_str() : error.c_str());
            return 2;
        }
    }
    int rc = 0;
    {
        engine::HeadlessPlatform platform;
        engine::Log::Capture quiet;
        engine::Engine eng(platform, {o.assets, 1});
        game::content::Register(eng);
        Generator gen(o, eng, rules);
        if (!gen.Prepare(error)) {
            std::fprintf(stderr, "levelgen: %s\n", error.c_str());
            return 2;
        }
        rc = gen.Run();
    }
    game::ResetProcessState();
    return rc;
}
