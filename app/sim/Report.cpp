/*
 * Plays one simulation per seed, gathers a row for each attempt that Sim reports, and turns the
 * rows into five SVG charts and a Markdown text. RunReport drives this: it collects the rows
 * through a callback set on Sim, then hands them to WriteReport, which groups them by level, by
 * run and by weapon. A missing figure travels as NaN: Mean skips it and RenderSvg leaves its place
 * blank. The per-level charts take one value per level in map order, so values and categories
 * match by index. The charts are written before the report that links to them.
 */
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

// Builds the whole picture as one string, later elements painting over earlier ones: grid, axis,
// labels, then the series with their legend, and the reference line on top. The plot area is 640
// by 260 pixels, with its base at y = 304.
std::string RenderSvg(const Chart& chart) {
    const double width = 720.0, height = 360.0;
    const double left = 64.0, right = 16.0, top = 44.0, bottom = 56.0;
    const double plotW = width - left - right, plotH = height - top - bottom;

    // The reference takes part in the scale, so its dashed line stays inside the plot even when
    // all the data lies below it.
    double maxY = chart.reference > 0.0 ? chart.reference : 0.0;
    for (const ChartSeries& s : chart.series)
        for (double v : s.values)
            if (!std::isnan(v)) maxY = std::max(maxY, v);
    // Five percent of headroom goes on top before rounding up to a whole step. A maximum of 12
    // becomes 12.6, the step 5 and the axis top 15. With nothing above 0 the step is 0.2, and the
    // max below makes that the axis top, so yAt does not divide by zero.
    const double step = NiceStep(maxY > 0.0 ? maxY * 1.05 : 1.0);
    const double yTop = std::max(step, std::ceil(maxY * 1.05 / step) * step);
    // SVG's y grows downwards, so the value is subtracted from the base line: 0 lands on y = 304
    // and yTop on y = 44.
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
        // Percent charts hold fractions, so 0.5 is labelled 50 %. On the others a step below 1
        // needs a decimal, or neighbouring ticks would round to the same label.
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

    // At least one group, so a chart without categories does not divide by zero here.
    const std::size_t groups = std::max<std::size_t>(chart.categories.size(), 1);
    const double groupW = plotW / static_cast<double>(groups);
    // Category labels (thinned out when crowded).
    const std::size_t every = std::max<std::size_t>(1, (chart.categories.size() + 23) / 24);
    for (std::size_t i = 0; i < chart.categories.size(); i += every) {
        const double x = left + groupW * (static_cast<double>(i) + 0.5);
        s += "<text x=\"" + Format("%.1f", x) + "\" y=\"" + Format("%.1f", top + plotH + 16.0) +
             "\" text-anchor=\"middle\" fill=\"#5c6b73\">" + Escape(chart.categories[i]) + "</text>\n";
    }
    // Counts every series, empty ones too, so the bars of one series keep the same offset in each
    // group.
    const std::size_t n = std::max<std::size_t>(chart.series.size(), 1);
    for (std::size_t k = 0; k < chart.series.size(); ++k) {
        const ChartSeries& series = chart.series[k];
        // Colours repeat from the start after the seventh series.
        const char* colour = kColours[k % std::size(kColours)];
        if (chart.lines) {
            std::string points;
            for (std::size_t i = 0; i < series.values.size() && i < groups; ++i) {
                // The point is dropped but the line is not split: the neighbours on either side of
                // the gap are joined directly.
                if (std::isnan(series.values[i])) continue;
                const double x = left + groupW * (static_cast<double>(i) + 0.5), y = yAt(series.values[i]);
                points += Format("%.1f", x) + "," + Format("%.1f", y) + " ";
                s += "<circle cx=\"" + Format("%.1f", x) + "\" cy=\"" + Format("%.1f", y) + "\" r=\"3\" fill=\"" + colour +
                     "\"/>\n";
            }
            if (!points.empty())
                s += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
        } else {
            // The bars of a group share the middle 80 % of its width, leaving a tenth free on each
            // side. With ten categories and two series a group is 64 wide, a bar 25.6, and the
            // first bar starts 6.4 into the group.
            const double barW = groupW * 0.8 / static_cast<double>(n);
            for (std::size_t i = 0; i < series.values.size() && i < groups; ++i) {
                const double v = series.values[i];
                if (std::isnan(v)) continue;
                const double x = left + groupW * static_cast<double>(i) + groupW * 0.1 + barW * static_cast<double>(k);
                const double y = yAt(v);
                // One pixel is taken off as a gap between bars, but a crowded chart still gets
                // bars one pixel wide. The nested title element is what a browser shows as a
                // tooltip; its category lookup is guarded because a chart without categories still
                // has one group.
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
    // A negative reference means no line. Zero is drawn, on the base line, although it adds
    // nothing to the scale above.
    if (chart.reference >= 0.0) {
        const double y = yAt(chart.reference);
        s += "<line x1=\"" + Format("%.1f", left) + "\" y1=\"" + Format("%.1f", y) + "\" x2=\"" +
             Format("%.1f", left + plotW) + "\" y2=\"" + Format("%.1f", y) +
             "\" stroke=\"#e71d36\" stroke-dasharray=\"6 4\" stroke-width=\"1.5\"/>\n";
        // The white stroke is painted beneath the letters, which keeps the label readable where it
        // crosses bars.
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

// What the runs came to at one level.
struct LevelSummary {
    int level = 0;
    int templateNumber = 0;
    int reached = 0;        // runs that played it
    int won = 0;            // runs that won it
    std::vector<double> attemptsToWin;           // per winning run
    std::vector<std::vector<double>> share;      // [attempt-1] -> delivered/needed per run
    std::vector<double> buildSeconds, arenaSeconds;  // per attempt played
    std::vector<double> firstDelivered, needed;
};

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

// Returns false with the reason in error at the first directory or file that cannot be made.
// Charts written before that point stay on disk.
bool WriteReport(const ReportData& data, const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The error code is tested rather than the return value, which is also false when the
    // directory already exists.
    if (ec) {
        error = dir + ": cannot be made: " + ec.message();
        return false;
    }
    const SimOptions& o = data.options;
    const int attemptsCap = o.attempts;

    // Ordered maps, so levels and seeds come out ascending whatever the order of the rows. The
    // runs hold pointers into data.rows, which stays unchanged for the whole call.
    std::map<int, LevelSummary> levels;
    std::map<std::uint64_t, std::vector<const AttemptLine*>> runs;
    std::map<std::string, int> weaponWins, weaponLosses;
    for (const ReportRow& row : data.rows) {
        const AttemptLine& l = row.line;
        runs[row.seed].push_back(&l);
        LevelSummary& s = levels[l.level];
        s.level = l.level;
        // A template number of 0 means unknown and must not overwrite one that an earlier row
        // supplied.
        if (l.templateNumber) s.templateNumber = l.templateNumber;
        // Each run has one first attempt per level, so counting those counts runs and not
        // attempts.
        if (l.attempt == 1) {
            ++s.reached;
            s.firstDelivered.push_back(l.delivered);
            s.needed.push_back(l.needed);
        }
        const bool won = std::string_view(l.result) == "won";
        if (won) {
            ++s.won;
            s.attemptsToWin.push_back(l.attempt);
        }
        // Attempt numbers start at 1 and are stored one lower. The list grows to the highest
        // attempt seen, so a level won at once by every run holds a single entry.
        if (static_cast<std::size_t>(l.attempt) > s.share.size()) s.share.resize(static_cast<std::size_t>(l.attempt));
        // The cast avoids integer division: 30 of 40 gives 0.75, not 0. With nothing needed there
        // is no ratio, and NaN keeps the row out of the mean.
        s.share[static_cast<std::size_t>(l.attempt) - 1].push_back(l.needed > 0 ? static_cast<double>(l.delivered) / l.needed
                                                                                  : kNaN);
        s.buildSeconds.push_back(l.buildSeconds);
        // Attempts without arena time are left out; counted as zeros they would pull the mean
        // down.
        if (l.arenaSeconds > 0.0) s.arenaSeconds.push_back(l.arenaSeconds);
        if (l.arenaSeconds > 0.0 && !l.weapon.empty()) {
            std::string w(l.weapon);
            (won ? weaponWins : weaponLosses)[w] += 1;
            (won ? weaponLosses : weaponWins)[w] += 0;
        }
    }

    std::vector<std::string> categories;
    for (const auto& [n, s] : levels) categories.push_back("L" + std::to_string(n));

    // Attempts per level.
    Chart attempts = MakeChart("Attempts to win a level", "level", "attempts (mean of the runs that won)", categories);
    {
        ChartSeries mean{"mean", {}}, worst{"most", {}};
        for (const auto& [n, s] : levels) {
            mean.values.push_back(Mean(s.attemptsToWin));
            // max_element on an empty list returns its end, which must not be dereferenced, so a
            // level without wins gets NaN.
            worst.values.push_back(s.attemptsToWin.empty() ? kNaN
                                                           : *std::max_element(s.attemptsToWin.begin(), s.attemptsToWin.end()));
        }
        attempts.series = {mean, worst};
        attempts.reference = attemptsCap;
        attempts.referenceLabel = "cap: " + std::to_string(attemptsCap) + " attempts";
    }
    // Delivered over needed per attempt number.
    Chart share = MakeChart("Delivered over needed parts", "level", "delivered / needed (mean of the runs)", categories);
    share.percent = true;
    share.reference = 1.0;
    share.referenceLabel = "robot complete";
    for (int a = 1; a <= attemptsCap; ++a) {
        ChartSeries s{"attempt " + std::to_string(a), {}};
        bool any = false;
        for (const auto& [n, lv] : levels) {
            // A level where no run got as far as this attempt has no entry for it; it still gets a
            // NaN so that later levels keep their position.
            const double m = static_cast<std::size_t>(a) <= lv.share.size() ? Mean(lv.share[static_cast<std::size_t>(a) - 1]) : kNaN;
            any = any || !std::isnan(m);
            s.values.push_back(m);
        }
        // An attempt number with no ratio at any level would only add an empty legend entry.
        if (any) share.series.push_back(s);
    }
    // Build and arena seconds.
    Chart seconds = MakeChart("Build and arena seconds per attempt", "level", "game seconds (mean)", categories);
    {
        ChartSeries build{"build phase", {}}, arena{"arena", {}};
        for (const auto& [n, s] : levels) {
            build.values.push_back(Mean(s.buildSeconds));
            arena.values.push_back(Mean(s.arenaSeconds));
        }
        seconds.series = {build, arena};
    }
    // Money after each attempt of each run.
    Chart money = MakeChart("Money over the run", "attempt of the run", "money after the attempt", {});
    money.lines = true;
    {
        // The longest run sets the number of categories; shorter runs simply end earlier along the
        // axis.
        std::size_t longest = 0;
        for (const auto& [seed, lines] : runs) longest = std::max(longest, lines.size());
        for (std::size_t i = 0; i < longest; ++i) money.categories.push_back(std::to_string(i + 1));
        for (const auto& [seed, lines] : runs) {
            ChartSeries s{"seed " + std::to_string(seed), {}};
            for (const AttemptLine* l : lines) s.values.push_back(l->money);
            money.series.push_back(s);
        }
        // Five legend entries start at x = 54; a sixth would start at -76, outside the picture.
        // The runs kept are those with the lowest seeds.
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

    const std::pair<const char*, const Chart*> charts[] = {{"attempts.svg", &attempts},
                                                           {"delivered.svg", &share},
                                                           {"seconds.svg", &seconds},
                                                           {"money.svg", &money},
                                                           {"weapons.svg", &weapons}};
    // The names here must match the image links in the text below.
    for (const auto& [name, chart] : charts)
        if (!WriteText(fs::path(dir) / name, RenderSvg(*chart), error)) return false;

    // The text: what was played, the per-level table, the charts, observations, every run's lines.
    std::string md;
    md += "# Balancing report\n\n";
    // The last seed is the first plus the count minus one, the same seeds RunReport plays: three
    // runs from seed 7 read 7..9.
    md += "The simulator's bot played " + std::to_string(data.options.seeds) + " run" + (data.options.seeds == 1 ? "" : "s") +
          " of " + std::to_string(o.levels) + " level" + (o.levels == 1 ? "" : "s") + " from level " +
          std::to_string(o.firstLevel) + ", at most " + std::to_string(attemptsCap) + " attempts per level, seeds " +
          std::to_string(o.seed) + ".." + std::to_string(o.seed + static_cast<std::uint64_t>(data.options.seeds) - 1) + ", " +
          std::to_string(o.fps) + " frames per game second, magbots " + MAGBOTS_VERSION + ".\n";
    md += "A level not won within the attempts is skipped: the run goes on at the next level with the money and "
          "upgrades a win would leave.\n";
    // Repeats the options the figures depend on; the starting level is named only when it is not
    // the first.
    md += "Regenerate with `magbots-sim --report DIR --levels " + std::to_string(o.levels) + " --attempts " +
          std::to_string(attemptsCap) + " --seeds " + std::to_string(data.options.seeds) + " --seed " + std::to_string(o.seed) +
          (o.firstLevel > 1 ? " --from-level " + std::to_string(o.firstLevel) : std::string()) + "`.\n\n";
    if (!data.failures.empty()) {
        md += "**Runs that failed** (an invariant broke or the game got stuck; their attempts so far are counted):\n\n";
        for (const std::string& f : data.failures) md += "- " + f + "\n";
        md += "\n";
    }
    md += "## Per level\n\n";
    md += "| level | template | runs reached | won | attempts to win (mean) | first attempt delivered / needed | "
          "build s (mean) | arena s (mean) |\n";
    md += "|---|---|---|---|---|---|---|---|\n";
    for (const auto& [n, s] : levels) {
        // NaN when no run won the level, which the table shows as a dash.
        const double meanAttempts = Mean(s.attemptsToWin);
        md += "| " + std::to_string(n) + " | " + (s.templateNumber ? std::to_string(s.templateNumber) : "?") + " | " +
              std::to_string(s.reached) + " | " + std::to_string(s.won) + " | " +
              (std::isnan(meanAttempts) ? "-" : Format("%.2f", meanAttempts)) + " | " +
              Format("%.1f", Mean(s.firstDelivered)) + " / " + Format("%.0f", Mean(s.needed)) + " | " +
              Format("%.1f", Mean(s.buildSeconds)) + " | " +
              (s.arenaSeconds.empty() ? "-" : Format("%.1f", Mean(s.arenaSeconds))) + " |\n";
    }
    md += "\n## Charts\n\n";
    md += "![Attempts to win a level](attempts.svg)\n\n"
          "Mean and most attempts the winning runs needed; the dashed line is the attempt cap. A level whose bar "
          "sits at the cap (or has none: not won) is too hard for the shop curves at that point.\n\n";
    md += "![Delivered over needed parts](delivered.svg)\n\n"
          "Parts delivered over the robot's needed parts, per attempt number. Above the dashed line the robot "
          "is complete; the step between attempts is what the shop's upgrades bought.\n\n";
    md += "![Build and arena seconds](seconds.svg)\n\n"
          "Game seconds of the build phase (tap to start until the countdown ends or the robot is complete) and "
          "of the arena (hand-over until the level ends).\n\n";
    md += "![Money over the run](money.svg)\n\n"
          "Money in the save after every attempt of each run (first five runs drawn).\n\n";
    md += "![Arena results per weapon](weapons.svg)\n\n"
          "Arena attempts by the weapon the robot held when the level ended, won and lost.\n\n";

    md += "## What stands out\n\n";
    // Counts the remarks made, so that the closing sentence appears only when no level gave one.
    int notes = 0;
    for (const auto& [n, s] : levels) {
        if (s.won < s.reached) {
            md += "- Level " + std::to_string(n) + ": " + std::to_string(s.reached - s.won) + " of " +
                  std::to_string(s.reached) + " runs did not win it within " + std::to_string(attemptsCap) + " attempts.\n";
            ++notes;
        }
        // The mean of each run's own ratio, not total delivered over total needed. A mean of 0.25
        // is reported as 25 %; NaN, when no ratio exists, gives no remark.
        const double first = Mean(s.share.empty() ? std::vector<double>{} : s.share[0]);
        if (!std::isnan(first) && first < 0.5) {
            md += "- Level " + std::to_string(n) + ": the first attempt delivers only " + Format("%.0f", first * 100.0) +
                  " % of the needed parts.\n";
            ++notes;
        }
        // Wins that took the last permitted attempt. The values are whole numbers kept as doubles,
        // so the small margin cannot let in a lower attempt.
        const int edge = static_cast<int>(std::count_if(s.attemptsToWin.begin(), s.attemptsToWin.end(),
                                                        [&](double a) { return a >= attemptsCap - 0.01; }));
        // With a cap of 1 every win uses all attempts, so the remark would say nothing. With a cap
        // of 3 and wins after 2, 3 and 3 attempts, edge is 2 and the branch below reports 2 of 3.
        if (attemptsCap > 1 && edge > 0 && edge == static_cast<int>(s.attemptsToWin.size())) {
            md += "- Level " + std::to_string(n) + ": every winning run needed all " + std::to_string(attemptsCap) +
                  " attempts.\n";
            ++notes;
        } else if (attemptsCap > 1 && edge > 0) {
            md += "- Level " + std::to_string(n) + ": " + std::to_string(edge) + " of " +
                  std::to_string(s.attemptsToWin.size()) + " winning runs needed all " + std::to_string(attemptsCap) +
                  " attempts (on the edge).\n";
            ++notes;
        }
    }
    if (notes == 0)
        md += "- Every level reached was won with attempts to spare, and every first attempt delivers at least half "
              "of the needed parts.\n";
    md += "\n## Every attempt\n\n";
    md += "| seed | attempt | level | template | result | delivered / needed | build s | arena s | weapon | money |\n";
    md += "|---|---|---|---|---|---|---|---|---|---|\n";
    // Lists the rows in the order they were played, including runs left out of the money chart.
    for (const ReportRow& row : data.rows) {
        const AttemptLine& l = row.line;
        md += "| " + std::to_string(row.seed) + " | " + std::to_string(l.attempt) + " | " + std::to_string(l.level) + " | " +
              std::to_string(l.templateNumber) + " | " + l.result + " | " + std::to_string(l.delivered) + " / " +
              std::to_string(l.needed) + " | " + Format("%.2f", l.buildSeconds) + " | " +
              (l.arenaSeconds > 0.0 ? Format("%.2f", l.arenaSeconds) : "-") + " | " +
              (l.weapon.empty() ? "-" : std::string(l.weapon)) + " | " + std::to_string(l.money) + " |\n";
    }
    // Written last, once the five charts it shows are on disk.
    return WriteText(fs::path(dir) / "report.md", md, error);
}

// Plays the seeds one after another and writes one report over all of them. Returns 0 only if
// every run ended with 0 and the report was written.
int RunReport(const SimOptions& options, std::FILE* out) {
    ReportData data;
    data.options = options;
    int status = 0;
    for (int k = 0; k < options.seeds; ++k) {
        // A fresh copy per seed, so the changes below do not reach the caller's options, whose
        // reportDir is still needed at the end.
        SimOptions run = options;
        run.seed = options.seed + static_cast<std::uint64_t>(k);
        run.reportDir.clear();
        run.dataDir.clear();  // every run from a fresh save
        std::fprintf(out, "report: seed %llu\n", static_cast<unsigned long long>(run.seed));
        // Puts the seed's line out before the run begins, so progress is visible during a long
        // run.
        std::fflush(out);
        Sim sim(run, out);
        // Must be set before Run. The rows are reached by reference, as data outlives each Sim,
        // while the seed is captured by value and stored with every line.
        sim.onAttempt = [&data, seed = run.seed](const AttemptLine& line) { data.rows.push_back({seed, line}); };
        const int rc = sim.Run();
        // A failed run does not stop the others. The attempts it had already reported stay in the
        // rows, and the report is still written, but the exit status becomes 1.
        if (rc != 0) {
            data.failures.push_back("seed " + std::to_string(run.seed) + ": magbots-sim exited with " + std::to_string(rc) +
                                    " (its message is on stderr)");
            status = 1;
        }
    }
    std::string error;
    if (!WriteReport(data, options.reportDir, error)) {
        std::fprintf(stderr, "magbots-sim: report not written: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "report: %s/report.md (%zu attempts, %d runs)\n", options.reportDir.c_str(), data.rows.size(),
                 options.seeds);
    return status;
}

}  // namespace sim
