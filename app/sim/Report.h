// The balancing report (magbots-sim --report DIR): the bot's run played once per seed, summed up for
// designers in DIR/report.md with SVG charts: attempts per level, delivered over needed parts per
// attempt, build and arena seconds, money over the run, wins per weapon.
#pragma once

#include <string>
#include <vector>

#include "app/sim/Sim.h"
#include "app/sim/SimOptions.h"

namespace sim {

// One attempt of one run.
struct ReportRow {
    std::uint64_t seed = 0;
    AttemptLine line;
};

// The runs as the report reads them.
struct ReportData {
    SimOptions options;             // levels, attempts, first level, fps, first seed, seed count
    std::vector<ReportRow> rows;    // every attempt of every run, in play order
    std::vector<std::string> failures;  // "seed N: what went wrong" for runs that exited non-zero
};

// Writes report.md and the charts into `dir` (created). False with `error` when a file cannot be
// written. Deterministic: the same data gives the same bytes.
bool WriteReport(const ReportData& data, const std::string& dir, std::string& error);

// Plays `options.seeds` runs (seeds options.seed, options.seed + 1, ...; each from a fresh data folder)
// printing their lines to `out`, then writes the report into options.reportDir. Exit status: 0 written,
// 1 a run broke an invariant or could not be played (the report is still written) or a file failed.
int RunReport(const SimOptions& options, std::FILE* out = stdout);

// A small SVG writer for the report's charts (our own: no dependency). Exposed for the tests.
struct ChartSeries {
    std::string name;
    std::vector<double> values;  // one per category (bar chart) or per x (line chart); NaN: no value
};
struct Chart {
    std::string title, xLabel, yLabel;
    std::vector<std::string> categories;  // bar chart: one group per category; line chart: x labels
    std::vector<ChartSeries> series;
    double reference = -1.0;              // >= 0: a dashed horizontal line at this value
    std::string referenceLabel;
    bool lines = false;                   // lines and points instead of grouped bars
    bool percent = false;                 // y values are shares (0.5 = "50 %")
};
std::string RenderSvg(const Chart& chart);

}  // namespace sim
