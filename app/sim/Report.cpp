#include "app/sim/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>

#include "magbots/BuildInfo.h"

namespace sim {

namespace {

// Stands for "no value", which must stay distinct from 0: a level nobody won has no mean, while a
// mean of 0 would be drawn and averaged like a real figure.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Series colours: bright, flat, told apart at a glance (the game's look).
constexpr const char* kColours[] = {"#3a86ff", "#ff9f1c", "#2ec4b6", "#e71d36", "#8338ec", "#ffbe0b", "#5c6b73"};

// The format must take exactly one double, and a literal percent sign in it is written as two.
// Output longer than 63 characters is cut off.
std::string Format(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Works in a single pass over the input, so the ampersands it inserts are not escaped again. Bytes
// outside the four cases, UTF-8 sequences included, pass through unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A round step (1, 2 or 5 times a power of ten) giving about five ticks up to `top`.
double NiceStep(double top) {
    // Written as a negated comparison so that NaN takes this exit too, along with zero and
    // negative input; the logarithm below needs a positive number.
    if (!(top > 0.0)) return 1.0;
    const double raw = top / 5.0;
    // The power of ten at or below the raw step. For a top of 12.6 the raw step is 2.52 and the
    // power 1; 1 and 2 are too small, so the step becomes 5.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The tiny allowance keeps a raw step that is round already, such as 0.2, from being pushed to
    // the next size by floating-point error.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power + 1e-12) return m * power;
    return 10.0 * power;
}

// Divides by the number of real values, not by the size of the list: 2, NaN and 4 give 3. An empty
// list, or one holding only NaN, gives NaN.
double Mean(const std::vector<double>& v) {
    double sum = 0.0;
    int n = 0;
    for (double x : v)
        if (!std::isnan(x)) {
            sum += x;
            ++n;
        }
    return n ? sum / n : kNaN;
}

}  // namespace

std::string RenderSvg(const Chart& chart) {
    const double width = 720.0, height = 360.0;
    const double left = 64.0, right = 16.0, top = 44.0, bottom = 56.0;
    const double plotW = width - left - right, plotH = height - top - bottom;

    double maxY = chart.reference > 0.0 ? chart.reference : 0.0;
    for (const ChartSeries& s : chart.series)
        for (double v : s.values)
            if (!std::isnan(v)) maxY = std::max(maxY, v);
    double step = NiceStep(maxY > 0.0 ? maxY * 1.05 : 1.0);
    double yTop = std::max(step, std::ceil(maxY * 1.05 / step) * step);
    if (chart.percent && maxY <= 1.0) {
        // Shares that never pass the whole: the axis ends at 100 %.
        step = 0.2;
        yTop = 1.0;
    }
    auto yAt = [&](double v) { return top + plotH - plotH * (v / yTop); };

    std::string s;
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"360\" viewBox=\"0 0 720 360\" "
         "font-family=\"sans-serif\" font-size=\"12\">\n";
    s += "<rect width=\"720\" height=\"360\" fill=\"#ffffff\"/>\n";
    s += "<text x=\"" + Format("%.1f", left) + "\" y=\"24\" font-size=\"16\" font-weight=\"bold\" fill=\"#1d2b36\">" +
         Escape(chart.title) + "</text>\n";
    // Grid and y ticks.
    for (double v = 0.0; v <= yTop + step * 0.01; v += step) {
        const double y = yAt(v);
        s += "<line x1=\"" + Format("%.1f", left) + "\" y1=\"" + Format("%.1f", y) + "\" x2=\"" +
             Format("%.1f", left + plotW) + "\" y2=\"" + Format("%.1f", y) + "\" stroke=\"#e3e8ec\"/>\n";
        const std::string label = chart.percent ? Format("%.0f %%", v * 100.0) : Format(step < 1.0 ? "%.1f" : "%.0f", v);
        s += "<text x=\"" + Format("%.1f", left - 6.0) + "\" y=\"" + Format("%.1f", y + 4.0) +
             "\" text-anchor=\"end\" fill=\"#5c6b73\">" + label + "</text>\n";
    }
    s += "<line x1=\"" + Format("%.1f", left) + "\" y1=\"" + Format("%.1f", top + plotH) + "\" x2=\"" +
         Format("%.1f", left + plotW) + "\" y2=\"" + Format("%.1f", top + plotH) + "\" stroke=\"#1d2b36\"/>\n";
    // Axis titles.
    s += "<text x=\"" + Format("%.1f", left + plotW / 2.0) + "\" y=\"" + Format("%.1f", height - 12.0) +
         "\" text-anchor=\"middle\" fill=\"#1d2b36\">" + Escape(chart.xLabel) + "</text>\n";
    s += "<text transform=\"translate(16 " + Format("%.1f", top + plotH / 2.0) +
         ") rotate(-90)\" text-anchor=\"middle\" fill=\"#1d2b36\">" + Escape(chart.yLabel) + "</text>\n";

    const std::size_t groups = std::max<std::size_t>(chart.categories.size(), 1);
    const double groupW = plotW / static_cast<double>(groups);
    // Category labels (thinned out when crowded).
    const std::size_t every = std::max<std::size_t>(1, (chart.categories.size() + 23) / 24);
    for (std::size_t i = 0; i < chart.categories.size(); i += every) {
        const double x = left + groupW * (static_cast<double>(i) + 0.5);
        s += "<text x=\"" + Format("%.1f", x) + "\" y=\"" + Format("%.1f", top + plotH + 16.0) +
             "\" text-anchor=\"middle\" fill=\"#5c6b73\">" + Escape(chart.categories[i]) + "</text>\n";
    }
    const std::size_t n = std::max<std::size_t>(chart.series.size(), 1);
    for (std::size_t k = 0; k < chart.series.size(); ++k) {
        const ChartSeries& series = chart.series[k];
        const char* colour = kColours[k % std::size(kColours)];
        if (chart.lines) {
            std::string points;
            for (std::size_t i = 0; i < series.values.size() && i < groups; ++i) {
                if (std::isnan(series.values[i])) continue;
                const double x = left + groupW * (static_cast<double>(i) + 0.5), y = yAt(series.values[i]);
                points += Format("%.1f", x) + "," + Format("%.1f", y) + " ";
                s += "<circle cx=\"" + Format("%.1f", x) + "\" cy=\"" + Format("%.1f", y) + "\" r=\"3\" fill=\"" + colour +
                     "\"/>\n";
            }
            if (!points.empty())
                s += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
        } else {
            const double barW = groupW * 0.8 / static_cast<double>(n);
            for (std::size_t i = 0; i < series.values.size() && i < groups; ++i) {
                const double v = series.values[i];
                if (std::isnan(v)) continue;
                const double x = left + groupW * static_cast<double>(i) + groupW * 0.1 + barW * static_cast<double>(k);
                const double y = yAt(v);
                s += "<rect x=\"" + Format("%.1f", x) + "\" y=\"" + Format("%.1f", y) + "\" width=\"" +
                     Format("%.1f", std::max(1.0, barW - 1.0)) + "\" height=\"" + Format("%.1f", top + plotH - y) +
                     "\" fill=\"" + colour + "\"><title>" + Escape(series.name) + " " +
                     Escape(i < chart.categories.size() ? chart.categories[i] : "") + ": " +
                     (chart.percent ? Format("%.0f %%", v * 100.0) : Format("%.2f", v)) + "</title></rect>\n";
            }
        }
        // Legend, right-aligned in the title row.
        const double lx = width - right - 130.0 * static_cast<double>(chart.series.size() - k);
        s += "<rect x=\"" + Format("%.1f", lx) + "\" y=\"30\" width=\"10\" height=\"10\" fill=\"" + colour + "\"/>\n";
        s += "<text x=\"" + Format("%.1f", lx + 14.0) + "\" y=\"39\" fill=\"#1d2b36\">" + Escape(series.name) + "</text>\n";
    }
    if (chart.reference >= 0.0) {
        const double y = yAt(chart.reference);
        s += "<line x1=\"" + Format("%.1f", left) + "\" y1=\"" + Format("%.1f", y) + "\" x2=\"" +
             Format("%.1f", left + plotW) + "\" y2=\"" + Format("%.1f", y) +
             "\" stroke=\"#e71d36\" stroke-dasharray=\"6 4\" stroke-width=\"1.5\"/>\n";
        s += "<text x=\"" + Format("%.1f", left + plotW - 4.0) + "\" y=\"" + Format("%.1f", y - 5.0) +
             "\" text-anchor=\"end\" fill=\"#e71d36\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">" +
             Escape(chart.referenceLabel) + "</text>\n";
    }
    s += "</svg>\n";
    return s;
}

namespace {

// Replaces the file if it exists. Binary mode keeps the line ends as they are in the string on
// every platform.
bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) {
        error = path.string() + ": cannot be written";
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition so the file is closed even after a short write. Its
    // result counts as well, since buffered bytes may reach the disk only then and fail there.
    if (std::fclose(f) != 0 || !ok) {
        error = path.string() + ": write failed";
        return false;
    }
    return true;
}

// A chart with its texts and categories; series, reference and style are set after.
Chart MakeChart(std::string title, std::string xLabel, std::string yLabel, std::vector<std::string> categories) {
    Chart c;
    c.title = std::move(title);
    c.xLabel = std::move(xLabel);
    c.yLabel = std::move(yLabel);
    c.categories = std::move(categories);
    return c;
}

}  // namespace

namespace {

// What the runs of one persona came to at one level.
struct LevelSummary {
    int templateNumber = 0;
    int reached = 0;          // runs that played it
    int firstWins = 0;        // runs that won it on the first attempt
    int firstComplete = 0;    // runs whose first attempt completed the robot
    int won = 0;              // runs that won it
    double arrowSeconds = 0.0;  // goal arrow shown in the build phase, summed over the attempts
    std::vector<double> attemptsToWin;           // per winning run
    std::map<std::uint64_t, int> attemptsBySeed; // per run: attempts to win (attempt cap + 1: not won)
    std::vector<std::vector<double>> share;      // [attempt-1] -> delivered/needed per run
    std::vector<double> buildSeconds, arenaSeconds, fightSeconds;  // per attempt played
    std::vector<double> firstDelivered, needed;
};

double Median(std::vector<double> v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
    if (v.empty()) return kNaN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::string Percent(double share) { return std::isnan(share) ? "-" : Format("%.0f %%", share * 100.0); }

std::string Number(double v, const char* format = "%.1f") { return std::isnan(v) ? "-" : Format(format, v); }

}  // namespace

bool WriteReport(const ReportData& data, const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = dir + ": cannot be made: " + ec.message();
        return false;
    }
    const SimOptions& o = data.options;
    const int attemptsCap = o.attempts;

    // Personas in their usual order, as far as the rows have them.
    std::vector<Persona> personas;
    for (Persona p : kPersonas)
        if (std::any_of(data.rows.begin(), data.rows.end(), [p](const ReportRow& r) { return r.line.persona == p; }))
            personas.push_back(p);
    if (personas.empty()) personas.push_back(o.persona);
    const bool several = personas.size() > 1;

    std::map<std::pair<Persona, int>, LevelSummary> byPersona;
    std::map<int, int> templates;
    std::map<std::pair<Persona, std::uint64_t>, std::vector<const AttemptLine*>> runs;
    std::map<std::string, int> weaponWins, weaponLosses;
    for (const ReportRow& row : data.rows) {
        const AttemptLine& l = row.line;
        runs[{l.persona, row.seed}].push_back(&l);
        LevelSummary& s = byPersona[{l.persona, l.level}];
        if (l.templateNumber) s.templateNumber = templates[l.level] = l.templateNumber;
        const bool won = std::string_view(l.result) == "won";
        const bool complete = l.needed > 0 && l.delivered >= l.needed;
        if (l.attempt == 1) {
            ++s.reached;
            s.firstDelivered.push_back(l.delivered);
            s.needed.push_back(l.needed);
            if (won) ++s.firstWins;
            if (complete) ++s.firstComplete;
            s.attemptsBySeed[row.seed] = attemptsCap + 1;
        }
        if (won) {
            ++s.won;
            s.attemptsToWin.push_back(l.attempt);
            s.attemptsBySeed[row.seed] = l.attempt;
        }
        if (static_cast<std::size_t>(l.attempt) > s.share.size()) s.share.resize(static_cast<std::size_t>(l.attempt));
        s.share[static_cast<std::size_t>(l.attempt) - 1].push_back(l.needed > 0 ? static_cast<double>(l.delivered) / l.needed
                                                                                  : kNaN);
        s.buildSeconds.push_back(l.buildSeconds);
        s.arrowSeconds += l.arrowSeconds;
        if (l.arenaSeconds > 0.0) s.arenaSeconds.push_back(l.arenaSeconds);
        if (l.fightSeconds > 0.0) s.fightSeconds.push_back(l.fightSeconds);
        if (l.arenaSeconds > 0.0 && !l.weapon.empty()) {
            (won ? weaponWins : weaponLosses)[l.weapon] += 1;
            (won ? weaponLosses : weaponWins)[l.weapon] += 0;
        }
    }
    std::vector<int> levelNumbers;
    for (const auto& [key, s] : byPersona)
        if (std::find(levelNumbers.begin(), levelNumbers.end(), key.second) == levelNumbers.end())
            levelNumbers.push_back(key.second);
    std::sort(levelNumbers.begin(), levelNumbers.end());
    std::vector<std::string> categories;
    for (int n : levelNumbers) categories.push_back("L" + std::to_string(n));
    auto summary = [&](Persona p, int level) -> const LevelSummary* {
        const auto it = byPersona.find({p, level});
        return it == byPersona.end() ? nullptr : &it->second;
    };
    auto firstWinRate = [&](Persona p, int level) {
        const LevelSummary* s = summary(p, level);
        return s && s->reached ? static_cast<double>(s->firstWins) / s->reached : kNaN;
    };
    const auto name = [](Persona p) { return std::string(ToString(p)); };

    // First-attempt win rate by level, one line per persona.
    Chart winRate = MakeChart("First-attempt win rate", "level", "share of the runs won on the first attempt", categories);
    winRate.lines = true;
    winRate.percent = true;
    for (Persona p : personas) {
        ChartSeries series{name(p), {}};
        for (int n : levelNumbers) series.values.push_back(firstWinRate(p, n));
        winRate.series.push_back(series);
    }
    // Attempts per level, per persona.
    Chart attempts = MakeChart("Attempts to win a level", "level", "attempts (mean of the runs that won)", categories);
    for (Persona p : personas) {
        ChartSeries series{name(p), {}};
        for (int n : levelNumbers) {
            const LevelSummary* s = summary(p, n);
            series.values.push_back(s ? Mean(s->attemptsToWin) : kNaN);
        }
        attempts.series.push_back(series);
    }
    attempts.reference = attemptsCap;
    attempts.referenceLabel = "cap: " + std::to_string(attemptsCap) + " attempts";
    // Fight length, per persona.
    Chart fight = MakeChart("Fight length", "level", "game seconds from the enemies' arrival (median)", categories);
    for (Persona p : personas) {
        ChartSeries series{name(p), {}};
        for (int n : levelNumbers) {
            const LevelSummary* s = summary(p, n);
            series.values.push_back(s ? Median(s->fightSeconds) : kNaN);
        }
        fight.series.push_back(series);
    }
    // Delivered over needed per attempt number (the first persona's runs).
    Chart share = MakeChart("Delivered over needed parts", "level", "delivered / needed (mean of the runs)", categories);
    share.percent = true;
    share.reference = 1.0;
    share.referenceLabel = "robot complete";
    for (int a = 1; a <= attemptsCap; ++a) {
        ChartSeries series{"attempt " + std::to_string(a), {}};
        bool any = false;
        for (int n : levelNumbers) {
            const LevelSummary* lv = summary(personas.front(), n);
            const double m = lv && static_cast<std::size_t>(a) <= lv->share.size()
                                 ? Mean(lv->share[static_cast<std::size_t>(a) - 1])
                                 : kNaN;
            any = any || !std::isnan(m);
            series.values.push_back(m);
        }
        if (any) share.series.push_back(series);
    }
    // Build and arena seconds (every persona's attempts together).
    Chart seconds = MakeChart("Build and arena seconds per attempt", "level", "game seconds (mean)", categories);
    {
        ChartSeries build{"build phase", {}}, arena{"arena", {}};
        for (int n : levelNumbers) {
            std::vector<double> b, a;
            for (Persona p : personas)
                if (const LevelSummary* s = summary(p, n)) {
                    b.insert(b.end(), s->buildSeconds.begin(), s->buildSeconds.end());
                    a.insert(a.end(), s->arenaSeconds.begin(), s->arenaSeconds.end());
                }
            build.values.push_back(Mean(b));
            arena.values.push_back(Mean(a));
        }
        seconds.series = {build, arena};
    }
    // Money after each attempt of each run (the first persona's runs).
    Chart money = MakeChart("Money over the run", "attempt of the run", "money after the attempt", {});
    money.lines = true;
    {
        std::size_t longest = 0;
        for (const auto& [key, lines] : runs)
            if (key.first == personas.front()) longest = std::max(longest, lines.size());
        for (std::size_t i = 0; i < longest; ++i) money.categories.push_back(std::to_string(i + 1));
        for (const auto& [key, lines] : runs) {
            if (key.first != personas.front()) continue;
            ChartSeries series{"seed " + std::to_string(key.second), {}};
            for (const AttemptLine* l : lines) series.values.push_back(l->money);
            money.series.push_back(series);
        }
        if (money.series.size() > 5) money.series.resize(5);  // legend room; the table lists every run
    }
    // Wins per weapon.
    Chart weapons = MakeChart("Arena results per weapon", "the robot's weapon when the level ended", "attempts", {});
    {
        ChartSeries wins{"won", {}}, losses{"lost", {}};
        for (const auto& [w, count] : weaponWins) {
            weapons.categories.push_back(w);
            wins.values.push_back(count);
            losses.values.push_back(weaponLosses[w]);
        }
        weapons.series = {wins, losses};
    }

    const std::pair<const char*, const Chart*> charts[] = {{"winrate.svg", &winRate}, {"attempts.svg", &attempts},
                                                           {"fight.svg", &fight},     {"delivered.svg", &share},
                                                           {"seconds.svg", &seconds}, {"money.svg", &money},
                                                           {"weapons.svg", &weapons}};
    for (const auto& [file, chart] : charts)
        if (!WriteText(fs::path(dir) / file, RenderSvg(*chart), error)) return false;

    // The text: what was played, the curve, the tables, the charts, observations, every attempt.
    std::string personaList;
    for (Persona p : personas) personaList += (personaList.empty() ? "" : ",") + name(p);
    std::string md;
    md += "# Balancing report\n\n";
    md += "The simulator's bot played " + std::to_string(o.seeds) + " run" + (o.seeds == 1 ? "" : "s") + " per persona (" +
          personaList + ") of " + std::to_string(o.levels) + " level" + (o.levels == 1 ? "" : "s") + " from level " +
          std::to_string(o.firstLevel) + ", at most " + std::to_string(attemptsCap) + " attempts per level, seeds " +
          std::to_string(o.seed) + ".." + std::to_string(o.seed + static_cast<std::uint64_t>(o.seeds) - 1) + ", " +
          std::to_string(o.fps) + " frames per game second, magbots " + MAGBOTS_VERSION + ".\n";
    md += "Every level starts from the save a win of the level before leaves (its reward paid, upgrades reset); a "
          "level not won within the attempts is passed over the same way.\n";
    md += "Regenerate with `scripts/report` (parallel runs, one per level, seed and persona) or `magbots-sim --report "
          "DIR --personas " + personaList + " --levels " + std::to_string(o.levels) + " --attempts " +
          std::to_string(attemptsCap) + " --seeds " + std::to_string(o.seeds) + " --seed " + std::to_string(o.seed) +
          (o.firstLevel > 1 ? " --from-level " + std::to_string(o.firstLevel) : std::string()) + "`.\n\n";
    md += "Personas: **skilled** plans its deliveries against the countdown, backs away from a second enemy while it "
          "outranges it, circles its target while other enemies are about (their shots miss), and takes "
          "power-ups, heals and better weapons near it; **novice** reads the first "
          "card for 5 s, reacts 0.4 s late, steers with up to 25 degrees of wobble, goes home only with a full "
          "magnet (or a red countdown), walks straight at the nearest enemy and picks up only what lies on that "
          "way; **idle-arena** builds as the novice and never touches the stick in the arena.\n\n";
    if (!data.failures.empty()) {
        md += "**Runs that failed** (an invariant broke or the game got stuck; their attempts so far are counted):\n\n";
        for (const std::string& f : data.failures) md += "- " + f + "\n";
        md += "\n";
    }

    const auto has = [&](Persona p) { return std::find(personas.begin(), personas.end(), p) != personas.end(); };
    if (has(Persona::skilled) && has(Persona::novice) && has(Persona::idleArena)) {
        // The difficulty curve the levels are tuned to, each goal with what these runs measured.
        struct Goal {
            std::string what, measured;
            bool holds;
        };
        std::vector<Goal> goals;
        double idleFrom3 = 0.0, minGap = 1.0;
        int minGapLevel = 0, worstIdleLevel = 0;
        int skilledMost = 0, skilledNotWon = 0, skilledFirst = 0, skilledReached = 0;
        int noviceMost = 0, noviceNotWon = 0, noviceWorstStep = -100, noviceWorstStepLevel = 0;
        int noviceCompleteFrom4 = 0, noviceReachedFrom4 = 0;
        double arrowLevels = 0;
        std::vector<double> fights;
        for (int n : levelNumbers) {
            const double idle = firstWinRate(Persona::idleArena, n), skilled = firstWinRate(Persona::skilled, n);
            if (n >= 3 && !std::isnan(idle) && idle >= idleFrom3) {
                idleFrom3 = idle;
                worstIdleLevel = n;
            }
            if (!std::isnan(idle) && !std::isnan(skilled) && skilled - idle < minGap) {
                minGap = skilled - idle;
                minGapLevel = n;
            }
            if (const LevelSummary* s = summary(Persona::skilled, n)) {
                for (const auto& [seed, a] : s->attemptsBySeed) {
                    skilledMost = std::max(skilledMost, a);
                    if (a > attemptsCap) ++skilledNotWon;
                }
                skilledFirst += s->firstWins;
                skilledReached += s->reached;
                fights.insert(fights.end(), s->fightSeconds.begin(), s->fightSeconds.end());
                if (s->arrowSeconds > 0.0) ++arrowLevels;
            }
            if (const LevelSummary* s = summary(Persona::novice, n)) {
                const LevelSummary* before = summary(Persona::novice, n - 1);
                for (const auto& [seed, a] : s->attemptsBySeed) {
                    noviceMost = std::max(noviceMost, a);
                    if (a > attemptsCap) ++noviceNotWon;
                    if (before && before->attemptsBySeed.count(seed)) {
                        const int step = a - before->attemptsBySeed.at(seed);
                        if (step > noviceWorstStep) {
                            noviceWorstStep = step;
                            noviceWorstStepLevel = n;
                        }
                    }
                }
                if (n >= 4) {
                    noviceCompleteFrom4 += s->firstComplete;
                    noviceReachedFrom4 += s->reached;
                }
            }
        }
        const double novice1 = firstWinRate(Persona::novice, 1), novice2 = firstWinRate(Persona::novice, 2);
        const double fightMedian = Median(fights);
        const double fightMin = fights.empty() ? kNaN : *std::min_element(fights.begin(), fights.end());
        const double fightMax = fights.empty() ? kNaN : *std::max_element(fights.begin(), fights.end());
        const double skilledFirstShare = skilledReached ? static_cast<double>(skilledFirst) / skilledReached : kNaN;
        const double noviceCompleteShare =
            noviceReachedFrom4 ? static_cast<double>(noviceCompleteFrom4) / noviceReachedFrom4 : kNaN;
        const std::string cap = " (" + std::to_string(attemptsCap + 1) + ": not won within " + std::to_string(attemptsCap) + ")";
        goals.push_back({"From level 3 on, idle-arena wins at most 20 % of its first attempts",
                         "at most " + Percent(idleFrom3) + (worstIdleLevel ? " (level " + std::to_string(worstIdleLevel) + ")" : ""),
                         idleFrom3 <= 0.2 + 1e-9});
        goals.push_back({"On every level skilled wins at least 50 points more first attempts than idle-arena",
                         "smallest gap " + Format("%.0f", minGap * 100.0) + " points (level " + std::to_string(minGapLevel) + ")",
                         minGap >= 0.5 - 1e-9});
        goals.push_back({"Skilled wins every level within 3 attempts",
                         "most attempts " + std::to_string(skilledMost) + (skilledNotWon ? cap : ""), skilledMost <= 3});
        goals.push_back({"Skilled wins at least 60 % of the levels on the first attempt", Percent(skilledFirstShare),
                         skilledFirstShare >= 0.6 - 1e-9});
        goals.push_back({"Novice wins levels 1 and 2 on the first attempt",
                         "level 1: " + Percent(novice1) + ", level 2: " + Percent(novice2),
                         novice1 >= 1.0 - 1e-9 && novice2 >= 1.0 - 1e-9});
        goals.push_back({"Novice wins every level within 6 attempts",
                         "most attempts " + std::to_string(noviceMost) + (noviceNotWon ? cap : ""), noviceMost <= 6});
        goals.push_back({"Novice never needs more than 2 attempts more than at the level before",
                         "largest step " + std::to_string(noviceWorstStep) +
                             (noviceWorstStepLevel ? " (level " + std::to_string(noviceWorstStepLevel) + ")" : ""),
                         noviceWorstStep <= 2});
        goals.push_back({"Skilled fights last a median of 15 to 45 s, none under 8 s, none over 90 s",
                         "median " + Number(fightMedian) + " s, shortest " + Number(fightMin) + " s, longest " +
                             Number(fightMax) + " s",
                         fightMedian >= 15.0 && fightMedian <= 45.0 && fightMin >= 8.0 && fightMax <= 90.0});
        goals.push_back({"From level 4 on, novice completes the robot on its first attempt in at most half the runs",
                         Percent(noviceCompleteShare), noviceCompleteShare <= 0.5 + 1e-9});
        goals.push_back({"Some levels spread parts beyond the goal arrow's reach, so the arrow shows",
                         Format("%.0f", arrowLevels) + " levels show it to skilled", arrowLevels > 0});
        md += "## Difficulty curve\n\n";
        md += "| goal | measured | holds |\n|---|---|---|\n";
        for (const Goal& g : goals) md += "| " + g.what + " | " + g.measured + " | " + (g.holds ? "yes" : "**no**") + " |\n";
        md += "\n";
    }

    if (has(Persona::skilled) && has(Persona::idleArena)) {
        md += "## Skill gap\n\n";
        md += "First-attempt win rate of skilled minus that of idle-arena: how much the arena rewards playing it.\n\n";
        md += "| level | skilled | idle-arena | gap (points) |\n|---|---|---|---|\n";
        for (int n : levelNumbers) {
            const double s = firstWinRate(Persona::skilled, n), i = firstWinRate(Persona::idleArena, n);
            md += "| " + std::to_string(n) + " | " + Percent(s) + " | " + Percent(i) + " | " +
                  (std::isnan(s) || std::isnan(i) ? "-" : Format("%+.0f", (s - i) * 100.0)) + " |\n";
        }
        md += "\n";
    }

    md += "## Per level and persona\n\n";
    md += "| level | template | persona | runs | won first attempt | won | attempts to win (mean / most) | "
          "first attempt delivered / needed | robot complete first attempt | fight s (median) | build s (mean) |\n";
    md += "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (int n : levelNumbers)
        for (Persona p : personas) {
            const LevelSummary* s = summary(p, n);
            if (!s) continue;
            const double meanAttempts = Mean(s->attemptsToWin);
            const double most = s->attemptsToWin.empty() ? kNaN : *std::max_element(s->attemptsToWin.begin(), s->attemptsToWin.end());
            md += "| " + std::to_string(n) + " | " + (templates.count(n) ? std::to_string(templates[n]) : "?") + " | " +
                  name(p) + " | " + std::to_string(s->reached) + " | " + std::to_string(s->firstWins) + " | " +
                  std::to_string(s->won) + " | " + Number(meanAttempts, "%.2f") + " / " + Number(most, "%.0f") + " | " +
                  Format("%.1f", Mean(s->firstDelivered)) + " / " + Format("%.0f", Mean(s->needed)) + " | " +
                  std::to_string(s->firstComplete) + " of " + std::to_string(s->reached) + " | " +
                  Number(Median(s->fightSeconds)) + " | " + Format("%.1f", Mean(s->buildSeconds)) + " |\n";
        }
    md += "\n## Charts\n\n";
    md += "![First-attempt win rate](winrate.svg)\n\n"
          "Share of the runs that won the level on the first attempt, one line per persona. Where the idle player's "
          "line meets the skilled one, the arena decides without the player.\n\n";
    md += "![Attempts to win a level](attempts.svg)\n\n"
          "Mean attempts the winning runs needed, per persona; the dashed line is the attempt cap. A level whose bar "
          "sits at the cap (or has none: not won) is too hard for the shop curves at that point.\n\n";
    md += "![Fight length](fight.svg)\n\n"
          "Median game seconds from the moment the robot may move with enemies in the arena until the fight is "
          "decided, per persona.\n\n";
    md += "![Delivered over needed parts](delivered.svg)\n\n"
          "Parts delivered over the robot's needed parts per attempt number, " + name(personas.front()) +
          "'s runs. Above the dashed line the robot is complete; the step between attempts is what the shop's "
          "upgrades bought.\n\n";
    md += "![Build and arena seconds](seconds.svg)\n\n"
          "Game seconds of the build phase (tap to start until the countdown ends or the robot is complete) and "
          "of the arena (hand-over until the level ends), every persona's attempts.\n\n";
    md += "![Money over the run](money.svg)\n\n"
          "Money in the save after every attempt of each run of " + name(personas.front()) + " (first five runs drawn).\n\n";
    md += "![Arena results per weapon](weapons.svg)\n\n"
          "Arena attempts by the weapon the robot held when the level ended, won and lost.\n\n";

    md += "## What stands out\n\n";
    int notes = 0;
    for (int n : levelNumbers)
        for (Persona p : personas) {
            const LevelSummary* s = summary(p, n);
            if (!s) continue;
            const std::string who = "Level " + std::to_string(n) + (several ? " (" + name(p) + ")" : "");
            if (s->won < s->reached) {
                md += "- " + who + ": " + std::to_string(s->reached - s->won) + " of " + std::to_string(s->reached) +
                      " runs did not win it within " + std::to_string(attemptsCap) + " attempts.\n";
                ++notes;
            }
            const double first = Mean(s->share.empty() ? std::vector<double>{} : s->share[0]);
            if (!std::isnan(first) && first < 0.5) {
                md += "- " + who + ": the first attempt delivers only " + Format("%.0f", first * 100.0) +
                      " % of the needed parts.\n";
                ++notes;
            }
            const int edge = static_cast<int>(std::count_if(s->attemptsToWin.begin(), s->attemptsToWin.end(),
                                                            [&](double a) { return a >= attemptsCap - 0.01; }));
            if (attemptsCap > 1 && edge > 0 && edge == static_cast<int>(s->attemptsToWin.size())) {
                md += "- " + who + ": every winning run needed all " + std::to_string(attemptsCap) + " attempts.\n";
                ++notes;
            } else if (attemptsCap > 1 && edge > 0) {
                md += "- " + who + ": " + std::to_string(edge) + " of " + std::to_string(s->attemptsToWin.size()) +
                      " winning runs needed all " + std::to_string(attemptsCap) + " attempts (on the edge).\n";
                ++notes;
            }
        }
    if (notes == 0)
        md += "- Every level reached was won within the attempts, and every first attempt delivers at least half "
              "of the needed parts.\n";
    md += "\n## Every attempt\n\n";
    md += "| persona | seed | attempt | level | template | result | delivered / needed | build s | arena s | fight s | "
          "weapon | money |\n";
    md += "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const ReportRow& row : data.rows) {
        const AttemptLine& l = row.line;
        md += "| " + name(l.persona) + " | " + std::to_string(row.seed) + " | " + std::to_string(l.attempt) + " | " +
              std::to_string(l.level) + " | " + std::to_string(l.templateNumber) + " | " + l.result + " | " +
              std::to_string(l.delivered) + " / " + std::to_string(l.needed) + " | " + Format("%.2f", l.buildSeconds) +
              " | " + (l.arenaSeconds > 0.0 ? Format("%.2f", l.arenaSeconds) : "-") + " | " +
              (l.fightSeconds > 0.0 ? Format("%.2f", l.fightSeconds) : "-") + " | " +
              (l.weapon.empty() ? "-" : l.weapon) + " | " + std::to_string(l.money) + " |\n";
    }
    return WriteText(fs::path(dir) / "report.md", md, error);
}

namespace {

// Reads the output of one run (its "run" line, its attempt lines and its summary) into `data`. False
// with `why` when the file cannot be read or holds no run line.
bool ReadRun(const std::string& path, ReportData& data, std::uint64_t& seed, bool& finished, std::string& why) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = path + ": cannot be read";
        return false;
    }
    bool sawRun = false;
    finished = false;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, f)) {
        std::string_view line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        unsigned long long s = 0;
        char persona[32] = {};
        int from = 0, levels = 0, attempts = 0, fps = 0;
        if (std::sscanf(std::string(line).c_str(), "run seed=%llu persona=%31s from_level=%d levels=%d attempts=%d fps=%d", &s,
                        persona, &from, &levels, &attempts, &fps) == 6) {
            sawRun = true;
            seed = s;
            SimOptions& o = data.options;
            o.attempts = std::max(o.attempts, attempts);
            o.fps = fps;
            continue;
        }
        AttemptLine l;
        if (ParseLine(line, l)) {
            if (!sawRun) break;
            data.rows.push_back({seed, std::move(l)});
            continue;
        }
        if (line.rfind("summary ", 0) == 0) finished = true;
    }
    std::fclose(f);
    if (!sawRun) {
        why = path + ": no run line (not the output of magbots-sim)";
        return false;
    }
    return true;
}

}  // namespace

int RunReport(const SimOptions& options, std::FILE* out) {
    ReportData data;
    data.options = options;
    int status = 0;
    if (!options.mergeFiles.empty()) {
        // Runs played apart (scripts/report plays one per level, seed and persona in parallel).
        data.options.attempts = 1;
        std::vector<std::uint64_t> seeds;
        for (const std::string& file : options.mergeFiles) {
            std::uint64_t seed = 0;
            bool finished = false;
            std::string why;
            if (!ReadRun(file, data, seed, finished, why)) {
                data.failures.push_back(why);
                status = 1;
                continue;
            }
            if (!finished) {
                data.failures.push_back(file + ": the run did not finish (its message is in the log beside it)");
                status = 1;
            }
            if (std::find(seeds.begin(), seeds.end(), seed) == seeds.end()) seeds.push_back(seed);
        }
        // Play order: persona, seed, level, attempt.
        std::stable_sort(data.rows.begin(), data.rows.end(), [](const ReportRow& a, const ReportRow& b) {
            if (a.line.persona != b.line.persona) return a.line.persona < b.line.persona;
            if (a.seed != b.seed) return a.seed < b.seed;
            if (a.line.level != b.line.level) return a.line.level < b.line.level;
            return a.line.attempt < b.line.attempt;
        });
        int first = 0, last = 0;
        for (const ReportRow& r : data.rows) {
            first = first ? std::min(first, r.line.level) : r.line.level;
            last = std::max(last, r.line.level);
        }
        data.options.firstLevel = std::max(first, 1);
        data.options.levels = std::max(last - data.options.firstLevel + 1, 1);
        data.options.seeds = std::max<int>(static_cast<int>(seeds.size()), 1);
        data.options.seed = seeds.empty() ? options.seed : *std::min_element(seeds.begin(), seeds.end());
    } else {
        const std::vector<Persona> personas = options.personas.empty() ? std::vector<Persona>{options.persona} : options.personas;
        for (Persona persona : personas)
            for (int k = 0; k < options.seeds; ++k) {
                SimOptions run = options;
                run.persona = persona;
                run.seed = options.seed + static_cast<std::uint64_t>(k);
                run.reportDir.clear();
                run.dataDir.clear();  // every run from a fresh save
                std::fprintf(out, "report: %.*s seed %llu\n", static_cast<int>(ToString(persona).size()),
                             ToString(persona).data(), static_cast<unsigned long long>(run.seed));
                std::fflush(out);
                Sim sim(run, out);
                sim.onAttempt = [&data, seed = run.seed](const AttemptLine& line) { data.rows.push_back({seed, line}); };
                const int rc = sim.Run();
                if (rc != 0) {
                    data.failures.push_back(std::string(ToString(persona)) + " seed " + std::to_string(run.seed) +
                                            ": magbots-sim exited with " + std::to_string(rc) + " (its message is on stderr)");
                    status = 1;
                }
            }
    }
    std::string error;
    if (!WriteReport(data, options.reportDir, error)) {
        std::fprintf(stderr, "magbots-sim: report not written: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "report: %s/report.md (%zu attempts, %d runs)\n", options.reportDir.c_str(), data.rows.size(),
                 data.options.seeds);
    return status;
}

}  // namespace sim
