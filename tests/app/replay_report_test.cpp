// The balancing report: the per-level sums, the observations and every attempt in report.md, one SVG
// per chart with a bar per value, the same bytes for the same data; the options that ask for it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/sim/Report.h"
#include "app/sim/Sim.h"
#include "app/sim/SimOptions.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

sim::ReportRow Row(std::uint64_t seed, int level, int attempt, const char* result, int delivered, int needed,
                   double arena, std::string_view weapon, int money) {
    sim::ReportRow r;
    r.seed = seed;
    r.line.level = level;
    r.line.templateNumber = level;
    r.line.attempt = attempt;
    r.line.result = result;
    r.line.delivered = delivered;
    r.line.needed = needed;
    r.line.buildSeconds = 30.0;
    r.line.arenaSeconds = arena;
    r.line.fightSeconds = arena;
    r.line.weapon = weapon;
    r.line.money = money;
    return r;
}

// Two seeds: level 1 won at once by both; level 2 won on attempt 3 by seed 1 and never by seed 2.
sim::ReportData Data() {
    sim::ReportData d;
    d.options.levels = 2;
    d.options.attempts = 3;
    d.options.seed = 1;
    d.options.seeds = 2;
    d.rows = {Row(1, 1, 1, "won", 30, 30, 8.0, "minigun", 200),
              Row(1, 2, 1, "lost", 20, 50, 0.0, "", 260),
              Row(1, 2, 2, "lost", 40, 50, 0.0, "", 300),
              Row(1, 2, 3, "won", 52, 50, 12.0, "kick", 600),
              Row(2, 1, 1, "won", 31, 30, 10.0, "minigun", 200),
              Row(2, 2, 1, "lost", 10, 50, 0.0, "", 220),
              Row(2, 2, 2, "lost", 30, 50, 6.0, "kick", 250),
              Row(2, 2, 3, "lost", 45, 50, 0.0, "", 270)};
    return d;
}

TEST(Report, SumsTheRunsPerLevelAndListsEveryAttempt) {
    const fs::path dir = fs::temp_directory_path() / "magbots-report-test";
    fs::remove_all(dir);
    std::string error;
    ASSERT_TRUE(sim::WriteReport(Data(), dir.string(), error)) << error;
    const std::string md = Read(dir / "report.md");
    // level | template | persona | reached | won first | won | attempts to win (mean / most) | first
    // delivered / needed | robot complete first | fight (median) | build
    EXPECT_NE(md.find("| 1 | 1 | skilled | 2 | 2 | 2 | 1.00 / 1 | 30.5 / 30 | 2 of 2 | 9.0 | 30.0 |"), std::string::npos)
        << md;
    EXPECT_NE(md.find("| 2 | 2 | skilled | 2 | 0 | 1 | 3.00 / 3 | 15.0 / 50 | 0 of 2 | 9.0 | 30.0 |"), std::string::npos)
        << md;
    EXPECT_NE(md.find("- Level 2: 1 of 2 runs did not win it within 3 attempts."), std::string::npos);
    EXPECT_NE(md.find("- Level 2: the first attempt delivers only 30 % of the needed parts."), std::string::npos);
    EXPECT_NE(md.find("- Level 2: every winning run needed all 3 attempts."), std::string::npos);
    EXPECT_EQ(md.find("- Level 1:"), std::string::npos);
    // A third run that wins level 2 at once: one of two winners needed every attempt.
    sim::ReportData more = Data();
    more.rows.push_back(Row(3, 1, 1, "won", 30, 30, 9.0, "minigun", 200));
    more.rows.push_back(Row(3, 2, 1, "won", 50, 50, 9.0, "minigun", 400));
    const fs::path third = fs::temp_directory_path() / "magbots-report-test-3";
    ASSERT_TRUE(sim::WriteReport(more, third.string(), error)) << error;
    EXPECT_NE(Read(third / "report.md").find("- Level 2: 1 of 2 winning runs needed all 3 attempts (on the edge)."),
              std::string::npos);
    fs::remove_all(third);
    EXPECT_EQ(Count(md, "\n| skilled | "), 8u);  // every attempt
    // One persona: no curve and no skill gap to tell.
    EXPECT_EQ(md.find("## Skill gap"), std::string::npos);
    EXPECT_EQ(md.find("## Difficulty curve"), std::string::npos);
    for (const char* chart : {"winrate.svg", "attempts.svg", "fight.svg", "delivered.svg", "seconds.svg", "money.svg",
                              "weapons.svg"}) {
        SCOPED_TRACE(chart);
        EXPECT_NE(md.find(std::string("](") + chart + ")"), std::string::npos);
        const std::string svg = Read(dir / chart);
        EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
        EXPECT_EQ(Count(svg, "<svg"), 1u);
        EXPECT_NE(svg.find("</svg>\n"), std::string::npos);
        EXPECT_EQ(svg.find("nan"), std::string::npos);
    }
    // Delivered over needed: attempt 1 at both levels, attempts 2 and 3 at level 2 only.
    EXPECT_EQ(Count(Read(dir / "delivered.svg"), "<title>"), 4u);
    EXPECT_NE(Read(dir / "delivered.svg").find("attempt 3 L2: 97 %"), std::string::npos);  // (52 + 45) / 2 / 50
    // Weapons: minigun won twice; kick won once and lost once.
    const std::string weapons = Read(dir / "weapons.svg");
    EXPECT_NE(weapons.find("won minigun: 2.00"), std::string::npos) << weapons;
    EXPECT_NE(weapons.find("lost kick: 1.00"), std::string::npos);
    // Money: one line per seed through every attempt.
    EXPECT_EQ(Count(Read(dir / "money.svg"), "<polyline"), 2u);
    EXPECT_EQ(Count(Read(dir / "money.svg"), "<circle"), 8u);

    // The same data gives the same bytes.
    const fs::path again = fs::temp_directory_path() / "magbots-report-test-2";
    fs::remove_all(again);
    ASSERT_TRUE(sim::WriteReport(Data(), again.string(), error));
    for (const char* f : {"report.md", "attempts.svg", "money.svg"}) EXPECT_EQ(Read(dir / f), Read(again / f)) << f;
    fs::remove_all(dir);
    fs::remove_all(again);
}

// One seed per persona over three levels: skilled wins everything at once in 20 s fights; the novice
// wins levels 1 and 3 at once and level 2 on attempt 4; the idle player loses every first attempt but
// level 1's.
sim::ReportData Personas() {
    sim::ReportData d;
    d.options.levels = 3;
    d.options.attempts = 6;
    d.options.seed = 1;
    d.options.seeds = 1;
    auto row = [](sim::Persona p, int level, int attempt, const char* result, int delivered, double fight) {
        sim::ReportRow r = Row(1, level, attempt, result, delivered, 40, fight, "minigun", 100);
        r.line.persona = p;
        return r;
    };
    using P = sim::Persona;
    d.rows = {row(P::skilled, 1, 1, "won", 40, 20.0),   row(P::skilled, 2, 1, "won", 40, 20.0),
              row(P::skilled, 3, 1, "won", 40, 20.0),   row(P::novice, 1, 1, "won", 30, 30.0),
              row(P::novice, 2, 1, "lost", 30, 9.0),    row(P::novice, 2, 2, "lost", 35, 9.0),
              row(P::novice, 2, 3, "lost", 38, 9.0),    row(P::novice, 2, 4, "won", 40, 30.0),
              row(P::novice, 3, 1, "won", 30, 30.0),    row(P::idleArena, 1, 1, "won", 30, 40.0),
              row(P::idleArena, 2, 1, "lost", 30, 5.0), row(P::idleArena, 2, 2, "won", 40, 5.0),
              row(P::idleArena, 3, 1, "lost", 30, 5.0), row(P::idleArena, 3, 2, "won", 40, 5.0)};
    return d;
}

TEST(Report, PersonasGetTheCurveTheSkillGapAndALinePerPersona) {
    const fs::path dir = fs::temp_directory_path() / "magbots-report-personas";
    fs::remove_all(dir);
    std::string error;
    ASSERT_TRUE(sim::WriteReport(Personas(), dir.string(), error)) << error;
    const std::string md = Read(dir / "report.md");
    // level | skilled | idle-arena | gap
    EXPECT_NE(md.find("| 1 | 100 % | 100 % | +0 |"), std::string::npos) << md;
    EXPECT_NE(md.find("| 3 | 100 % | 0 % | +100 |"), std::string::npos) << md;
    struct Goal {
        const char* row;  // the goal's row, measured figure and verdict
    };
    const Goal goals[] = {
        {"| From level 3 on, idle-arena wins at most 20 % of its first attempts | at most 0 % (level 3) | yes |"},
        {"| On every level skilled wins at least 50 points more first attempts than idle-arena | smallest gap 0 "
         "points (level 1) | **no** |"},
        {"| Skilled wins every level within 3 attempts | most attempts 1 | yes |"},
        {"| Novice wins levels 1 and 2 on the first attempt | level 1: 100 %, level 2: 0 % | **no** |"},
        {"| Novice never needs more than 2 attempts more than at the level before | largest step 3 (level 2) | **no** |"},
        {"| Skilled fights last a median of 15 to 45 s, none under 8 s, none over 90 s | median 20.0 s, shortest "
         "20.0 s, longest 20.0 s | yes |"},
    };
    for (const Goal& g : goals) EXPECT_NE(md.find(g.row), std::string::npos) << g.row << "\n" << md;
    EXPECT_NE(md.find("| 2 | 2 | novice | 1 | 0 | 1 | 4.00 / 4 | 30.0 / 40 | 0 of 1 | 9.0 | 30.0 |"), std::string::npos)
        << md;
    // The win-rate chart: a line per persona, a point per level.
    const std::string rate = Read(dir / "winrate.svg");
    EXPECT_EQ(Count(rate, "<polyline"), 3u);
    EXPECT_EQ(Count(rate, "<circle"), 9u);
    for (const char* p : {">skilled<", ">novice<", ">idle-arena<"}) EXPECT_NE(rate.find(p), std::string::npos) << p;
    fs::remove_all(dir);
}

TEST(Report, MergesRunsPlayedApart) {
    // Two runs' outputs, as scripts/report collects them from parallel processes.
    const fs::path dir = fs::temp_directory_path() / "magbots-report-merge";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const sim::ReportData d = Personas();
    std::vector<std::string> files;
    for (sim::Persona p : sim::kPersonas) {
        const fs::path f = dir / (std::string(sim::ToString(p)) + ".out");
        std::ofstream out(f);
        out << "run seed=1 persona=" << sim::ToString(p) << " from_level=1 levels=3 attempts=6 fps=60\n";
        for (const sim::ReportRow& r : d.rows)
            if (r.line.persona == p) out << sim::FormatLine(r.line) << "\n";
        if (p != sim::Persona::idleArena) out << "summary levels=3 won=3\n";  // the idle run broke off
        files.push_back(f.string());
    }
    files.push_back((dir / "missing.out").string());
    sim::SimOptions o;
    o.reportDir = (dir / "report").string();
    o.mergeFiles = files;
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(sim::RunReport(o, log), 1);  // written, with the failed runs named
    std::fclose(log);
    const std::string md = Read(dir / "report" / "report.md");
    EXPECT_NE(md.find("idle-arena.out: the run did not finish"), std::string::npos) << md;
    EXPECT_NE(md.find("missing.out: cannot be read"), std::string::npos) << md;
    EXPECT_NE(md.find("at most 6 attempts per level"), std::string::npos) << md;
    // The same tables as the report written straight from the rows.
    const fs::path direct = dir / "direct";
    std::string error;
    sim::ReportData straight = Personas();
    straight.options.fps = 60;
    ASSERT_TRUE(sim::WriteReport(straight, direct.string(), error)) << error;
    const std::string want = Read(direct / "report.md");
    const std::string table = "## Per level and persona";
    ASSERT_NE(want.find(table), std::string::npos);
    EXPECT_EQ(md.substr(md.find(table)), want.substr(want.find(table)));
    fs::remove_all(dir);
}

TEST(Report, ChartsEscapeTheirTextsAndSkipMissingValues) {
    sim::Chart c;
    c.title = "Parts <&> \"stages\"";
    c.categories = {"a", "b", "c"};
    c.series = {{"s", {1.0, std::nan(""), 3.0}}};
    const std::string svg = sim::RenderSvg(c);
    EXPECT_NE(svg.find("Parts &lt;&amp;&gt; &quot;stages&quot;"), std::string::npos);
    EXPECT_EQ(Count(svg, "<title>"), 2u);
    // All values missing or zero: still a chart with an axis, no division by zero.
    sim::Chart empty;
    empty.series = {{"s", {}}};
    const std::string blank = sim::RenderSvg(empty);
    EXPECT_NE(blank.find("</svg>"), std::string::npos);
    EXPECT_EQ(blank.find("nan"), std::string::npos);
    EXPECT_EQ(blank.find("inf"), std::string::npos);
}

TEST(Report, OptionsForRecordingAndReporting) {
    struct Case {
        std::vector<std::string_view> args;
        bool ok;
        const char* says;
    };
    const Case cases[] = {
        {{"--report", "out", "--seeds", "4"}, true, ""},
        {{"--seeds", "0"}, false, "--seeds takes a whole number from 1 to 1000"},
        {{"--report"}, false, "--report needs a value"},
        {{"--record", "r.rec", "--from-level", "3"}, false, "not with --from-level"},
        {{"--record", "r.rec", "--report", "out"}, false, "exclude each other"},
        {{"--record", ""}, false, "--record needs a file"},
        {{"--persona", "expert"}, false, "--persona takes skilled, novice or idle-arena"},
        {{"--personas", "skilled,,novice"}, false, "--personas takes a comma-separated list"},
        {{"--merge", "a.out"}, false, "it needs --report DIR"},
        {{"--merge"}, false, "--merge needs at least one file"},
    };
    sim::SimOptions o;
    std::string error;
    ASSERT_TRUE(sim::ParseSimOptions({"--report", "out", "--persona", "novice", "--personas", "idle-arena,skilled,idle-arena",
                                      "--merge", "a.out", "b.out"},
                                     o, error))
        << error;
    EXPECT_EQ(o.persona, sim::Persona::novice);
    EXPECT_EQ(o.personas, (std::vector<sim::Persona>{sim::Persona::idleArena, sim::Persona::skilled}));
    EXPECT_EQ(o.mergeFiles, (std::vector<std::string>{"a.out", "b.out"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        sim::SimOptions o;
        std::string error;
        EXPECT_EQ(sim::ParseSimOptions(c.args, o, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(o.reportDir, "out");
            EXPECT_EQ(o.seeds, 4);
        } else {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

}  // namespace
