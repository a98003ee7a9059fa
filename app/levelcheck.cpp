// levelcheck: validates the game's data assets — every level template and the build-phase assets —
// and prints one line per fault: file, JSON pointer, what was expected.
//
//   levelcheck [--assets DIR | DIR] [--levels N] [--tutorials 1,2] [--summary] [--fields] [FILE.json ...]
//
// With no FILE it checks the shipped set: templates "Levels/Level 1" .. "Level N" (N = --levels, or as
// many as are numbered without a gap), the tutorial list, the shop curves, the settings and tuning
// assets (through the game's own readers and ranges) and keys written twice in any asset. With FILEs
// it checks just those level files. Exit status: 0 clean, 1 faults found, 2 bad usage.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/content/Arena.h"
#include "game/content/Content.h"
#include "game/content/models/PartModels.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SettingsData.h"
#include "game/levels/Certificate.h"
#include "game/levels/Diagnostics.h"
#include "game/levels/LevelLoader.h"
#include "game/levels/LevelTables.h"

namespace {

using game::content::Diagnostics;

struct Options {
    std::string assetDir;  // empty: the assets installed beside the program
    int levels = 0;        // 0: as many as are numbered from 1 without a gap
    std::vector<int> tutorials{1, 2};
    bool summary = false;
    bool fields = false;
    std::vector<std::string> files;
};

// What every check sees: the engine (templates registered, resources at the asset folder) and options.
struct CheckContext {
    engine::Engine& engine;
    const Options& options;
    int levelCount = 0;
};

void PrintUsage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: levelcheck [--assets DIR | DIR] [--levels N] [--tutorials 1,2] [--summary] [--fields] "
        "[FILE.json ...]\n"
        "  checks the level templates and build-phase assets; exit 0 clean, 1 faults, 2 usage\n"
        "  --assets DIR      folder holding Resources/ (default: ../share/magbots beside the program);\n"
        "                    a folder given on its own (levelcheck assets) means the same\n"
        "  --levels N        templates 1..N must exist (default: as many as are numbered without a gap)\n"
        "  --tutorials LIST  template numbers played only in the first pass (default 1,2)\n"
        "  --summary         print parts per stage and the parts the robot needs for each level\n"
        "  --fields          print the level format's field tables (markdown) and exit\n");
}

bool ParseInt(std::string_view s, int& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--assets") {
            const char* v = next();
            if (!v || !o.assetDir.empty()) return false;
            o.assetDir = v;
        } else if (a == "--levels") {
            const char* v = next();
            if (!v || !ParseInt(v, o.levels) || o.levels < 1) return false;
        } else if (a == "--tutorials") {
            const char* v = next();
            if (!v) return false;
            o.tutorials.clear();
            std::string_view list = v;
            while (!list.empty()) {
                const auto comma = list.find(',');
                int n = 0;
                if (!ParseInt(list.substr(0, comma), n) || n < 1) return false;
                o.tutorials.push_back(n);
                list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            }
        } else if (a == "--summary") {
            o.summary = true;
        } else if (a == "--fields") {
            o.fields = true;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else if (std::error_code ec; std::filesystem::is_directory(std::filesystem::path(a), ec)) {
            // A folder names the assets to check ("levelcheck assets"), as --assets does; a folder is
            // never read as a level file. Two folders, or one beside --assets, are ambiguous.
            if (!o.assetDir.empty()) return false;
            o.assetDir = a;
        } else {
            o.files.emplace_back(a);
        }
    }
    return true;
}

std::string LevelAsset(int n) {
    return "Levels/Level " + std::to_string(n);
}

// The robot's target when a level holds fewer parts than the director's designer value: all parts of
// stages 1-4, all but one in seven of stages 5-7, half of stages 8-11.
int NeededParts(const std::array<int, game::content::kLevelStageCount>& s) {
    const int a = s[0] + s[1] + s[2] + s[3];
    const int b = s[4] + s[5] + s[6];
    const int c = s[7] + s[8] + s[9] + s[10];
    return a + b - b / 7 + c / 2;
}

void CheckLevelJson(const CheckContext& ctx, const nlohmann::json& json, const std::string& file,
                    Diagnostics& d) {
    game::content::LevelDef def;
    game::content::ReadLevel(json, file, def, d, &ctx.engine.templates());
    game::content::ValidateLevel(def, file, d);
    if (!ctx.options.summary) return;
    const auto counts = game::content::StageCounts(def);
    int total = 0;
    std::string stages;
    for (int c : counts) {
        total += c;
        stages += (stages.empty() ? "" : "/") + std::to_string(c);
    }
    std::printf("%s: %d parts, stages %s, robot needs %d%s%s\n", file.c_str(), total, stages.c_str(),
                NeededParts(counts), def.title.empty() ? "" : ", \"",
                def.title.empty() ? "" : (def.title + "\"").c_str());
}

// ---- the checks ------------------------------------------------------------------------------------

// Templates 1..levelCount, each readable and valid; numbering without gaps; a cycle left after the
// tutorial levels.
void CheckLevels(const CheckContext& ctx, Diagnostics& d) {
    const engine::Resources& res = ctx.engine.resources();
    for (int n = 1; n <= ctx.levelCount; ++n) {
        const std::string asset = LevelAsset(n), file = asset + ".json";
        std::string error;
        auto json = res.LoadJson(asset, &error);
        if (!json) {
            d.Error(file, "",
                    res.Exists(asset) ? error
                                      : "missing: expected templates 1.." + std::to_string(ctx.levelCount) +
                                            " without a gap");
            continue;
        }
        CheckLevelJson(ctx, *json, file, d);
    }
    // A numbered file past a gap is never played.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(res.root()) / "Levels";
    static const std::regex numbered(R"(Level (\d+)\.json)");
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::smatch m;
        const std::string name = entry.path().filename().string();
        if (!std::regex_match(name, m, numbered)) continue;
        const int n = std::stoi(m[1].str());
        if (n > ctx.levelCount)
            d.Error("Levels/" + name, "",
                    "never played: templates are played 1.." + std::to_string(ctx.levelCount) +
                        " and Level " + std::to_string(ctx.levelCount + 1) + " is missing");
    }
    std::set<int> tutorials(ctx.options.tutorials.begin(), ctx.options.tutorials.end());
    for (int t : tutorials)
        if (t > ctx.levelCount)
            d.Error("Levels", "",
                    "tutorial level " + std::to_string(t) + " is not among the templates 1.." +
                        std::to_string(ctx.levelCount));
    int cycle = 0;
    for (int n = 1; n <= ctx.levelCount; ++n) cycle += tutorials.count(n) ? 0 : 1;
    if (cycle == 0)
        d.Error("Levels", "",
                "every template is a tutorial level: expected at least one template to cycle through after "
                "the first "
                "pass");
}

// Every part visual a level can name is a registered template carrying its stage (eleven stages, at
// least one visual each).
void CheckPartVisuals(const CheckContext& ctx, Diagnostics& d) {
    for (int s = 0; s < game::content::kLevelStageCount; ++s) {
        const auto& names = game::content::PartVisuals(s);
        if (names.empty())
            d.Error("Part/" + std::to_string(s + 1), "", "expected at least one part visual for the stage");
        for (const std::string& name : names)
            if (!ctx.engine.templates().Has(name)) d.Error(name, "", "expected a registered part visual template");
    }
}

// The shop's price and gain curves (keys present, levels in order): the director's reader decides.
void CheckShop(const CheckContext& ctx, Diagnostics& d) {
    game::ValidateShopCurves(ctx.engine.resources(), d);
}

// Adds the reader messages "<file>: <pointer>: <what>" of the game's own asset readers as errors.
void AddReaderMessages(const std::vector<std::string>& messages, Diagnostics& d) {
    for (const std::string& m : messages) {
        const auto colon = m.find(": ");
        if (colon == std::string::npos)
            d.Error(m, "", "fault");
        else
            d.Error(m.substr(0, colon), "", m.substr(colon + 2));
    }
}

// The settings asset, through the reader the game uses at boot (the ranges of
// game/levels/DataLimits.h): every message here the game logs too, and then plays the shipped value.
// (The weapon and power-up tuning is checked with the arena, which reads it.)
void CheckSettings(const CheckContext& ctx, Diagnostics& d) {
    const std::string file = "SettingsData.json";
    std::string error;
    const auto json = ctx.engine.resources().LoadJson("SettingsData", &error);
    if (!json) {
        d.Error(file, "", error);
        return;
    }
    game::SettingsData settings;
    std::vector<std::string> errors;
    game::SettingsDataFromJson(*json, file, settings, errors);
    AddReaderMessages(errors, d);
}

// Keys written twice in one object: the parse keeps the last silently, so the first is dead text.
void WarnDuplicateKeys(const std::string& text, const std::string& file, Diagnostics& d) {
    for (const std::string& pointer : engine::Resources::DuplicateKeys(text))
        d.Warning(file, pointer, "the key appears twice in its object: only the last one counts");
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every JSON asset of the resources folder, for keys written twice.
void CheckDuplicateKeys(const CheckContext& ctx, Diagnostics& d) {
    const std::filesystem::path root(ctx.engine.resources().root());
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        WarnDuplicateKeys(ReadText(f.string()), std::filesystem::relative(f, root, ec).generic_string(), d);
}

struct Check {
    const char* name;
    std::function<void(const CheckContext&, Diagnostics&)> run;
};

// Every check of the shipped set, in the order their messages print. New asset checks (the arena's
// spawn points, platforms, ranking rows, patrol points ...) join this list: one function each,
// taking the context and adding one diagnostic per fault.
const std::vector<Check>& Checks() {
    static const std::vector<Check> checks = {
        {"levels", CheckLevels},
        {"parts", CheckPartVisuals},
        {"shop", CheckShop},
        {"settings", CheckSettings},
        {"duplicate keys", CheckDuplicateKeys},
        {"certificates",
         [](const CheckContext& ctx, Diagnostics& d) { game::content::CheckCertificates(ctx.engine.resources(), d); }},
        // [check:arena] arena checks join here
        {"arena",
         [](const CheckContext& ctx, Diagnostics& d) { game::content::ValidateShippedArena(ctx.engine, d); }},
    };
    return checks;
}

int CountLevels(const engine::Resources& res) {
    int n = 0;
    while (res.Exists(LevelAsset(n + 1))) ++n;
    return n;
}

void PrintFields() {
    using namespace game::content;
    std::printf(
        "## Level\n\n%s\n## ground\n\n%s\n## Template node\n\n%s\n## \"set\" of a Part\n\n%s\n"
        "## \"set\" of a DropArea\n\n%s\n## cluster\n\n%s\n## trail\n\n%s\n## pile\n\n%s",
        FieldsMarkdown(LevelFields()).c_str(), FieldsMarkdown(GroundFields()).c_str(),
        FieldsMarkdown(NodeFields()).c_str(), FieldsMarkdown(PartFields()).c_str(),
        FieldsMarkdown(DropAreaFields()).c_str(), FieldsMarkdown(ClusterFields()).c_str(),
        FieldsMarkdown(TrailFields()).c_str(), FieldsMarkdown(PileFields()).c_str());
    std::printf("\n## Part visuals\n\n");
    for (int s = 0; s < kLevelStageCount; ++s) {
        std::string names;
        for (const std::string& v : PartVisuals(s)) names += (names.empty() ? "`" : ", `") + v + "`";
        std::printf("- stage %d (%s, radius %.2f): %s\n", s + 1, std::string(PartFamily(s)).c_str(),
                    PartRadius(s), names.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        PrintUsage(stderr);
        return 2;
    }
    if (options.fields) {
        PrintFields();
        return 0;
    }
    std::string error;
    options.assetDir = engine::LocateGameAssets(options.assetDir, argc > 0 ? argv[0] : nullptr, error);
    if (options.assetDir.empty()) {
        std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
        return 2;
    }
    Diagnostics diagnostics;
    {
        engine::HeadlessPlatform platform;
        // The checks report through diagnostics; the engine's own log lines are not the report.
        engine::Log::Capture quiet;
        engine::Engine eng(platform, {options.assetDir, 1});
        game::content::Register(eng);
        CheckContext ctx{eng, options, options.levels > 0 ? options.levels : CountLevels(eng.resources())};
        if (!options.files.empty()) {
            for (const std::string& path : options.files) {
                std::ifstream in(path, std::ios::binary);
                if (!in) {
                    diagnostics.Error(path, "", "cannot be read");
                    continue;
                }
                std::stringstream text;
                text << in.rdbuf();
                std::string error;
                auto json = engine::Resources::ParseJson(text.str(), path, &error);
                if (!json) {
                    diagnostics.Error(path, "", error);
                    continue;
                }
                CheckLevelJson(ctx, *json, path, diagnostics);
                WarnDuplicateKeys(text.str(), path, diagnostics);
            }
        } else {
            if (ctx.levelCount == 0)
                diagnostics.Error("Levels/Level 1.json", "", "missing: expected at least one template");
            for (const Check& check : Checks()) check.run(ctx, diagnostics);
        }
    }
    game::ResetProcessState();
    for (const auto& item : diagnostics.items) std::printf("%s\n", item.ToString().c_str());
    if (diagnostics.HasErrors()) {
        std::printf("levelcheck: %zu fault(s), %zu warning(s)\n", diagnostics.ErrorCount(),
                    diagnostics.WarningCount());
        return 1;
    }
    std::printf("levelcheck: clean (%zu warning(s))\n", diagnostics.WarningCount());
    return 0;
}
