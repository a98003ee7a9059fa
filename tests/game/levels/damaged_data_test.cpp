// Damaged designer data: every reader bounds what it accepts (nesting, counts, names' lengths, the
// range of every number) with a message naming the file, the JSON pointer and the range, and the game
// then goes on with the shipped value. One table per reader; each row is a damaged file once tried.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/platform/Recording.h"
#include "game/arena/SO_PowerUP.h"
#include "game/arena/SO_Weapon.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/content/Arena.h"
#include "game/frame/SettingsData.h"
#include "game/levels/DataLimits.h"
#include "game/levels/FieldTable.h"
#include "game/levels/LevelLoader.h"

namespace {

namespace fs = std::filesystem;
using game::content::Diagnostics;
using game::content::LevelDef;
using nlohmann::json;

std::string Nested(int depth, std::string_view inner = "0") {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(depth), ']');
}

// A folder of its own under the temporary folder, removed with the object.
struct TempFolder {
    fs::path root;
    explicit TempFolder(const std::string& name) : root(fs::temp_directory_path() / name) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Write(const std::string& file, const std::string& text) const {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file, std::ios::binary) << text;
    }
};

// The markers a playable level needs, as node entries.
std::string Markers() {
    return R"({"template": "RobotPositioner", "at": [0, 0, 10]},
              {"template": "DropArea", "at": [0, 0, 7]},
              {"template": "PlayerSpawner", "at": [0, 0, 3]})";
}

std::string LevelWith(const std::string& nodes, const std::string& extra = "") {
    return R"({"ground": {"shape": "rect", "size": [30, 30]}, "xClamp": [-12, 12], "zClamp": [-12, 12],)" +
           extra + R"( "nodes": [)" + nodes + "]}";
}

std::string Repeat(const std::string& entry, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + entry;
    return s;
}

// ---- nesting ------------------------------------------------------------------------------------

TEST(DamagedData, DeepNestingIsRefusedByTheParseEveryAssetGoesThrough) {
    struct Case {
        const char* file;
        std::string text;
    };
    const Case cases[] = {
        {"Levels/Level 1.json", R"({"seed": )" + Nested(100000) + R"(, "nodes": []})"},
        {"SettingsData.json", R"({"otherSettings": {"fadeTime": )" + Nested(100000) + "}}"},
        {"SO_Weapon.json", Nested(100000)},
        {"SO_PowerUP.json", R"({"shieldLength": )" + Nested(20000, "{\"a\": 1}") + "}"},
        {"Shop/Time.json", R"({"cost": )" + Nested(100000) + "}"},
        {"Arena.json", R"({"opponentNames": )" + Nested(engine::kMaxJsonDepth) + "}"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::Resources::ParseJson(c.text, c.file, &error).has_value()) << c.file;
        EXPECT_EQ(error,
                  std::string(c.file) + ": not valid JSON (arrays and objects nested more than 64 deep)")
            << c.file;
    }
    // Up to the limit a value parses (and is then refused by the reader's types, with an excerpt).
    const auto atLimit = engine::Resources::ParseJson(
        R"({"seed": )" + Nested(engine::kMaxJsonDepth - 1) + "}", "Levels/Level 1.json");
    ASSERT_TRUE(atLimit.has_value());
    LevelDef level;
    Diagnostics d;
    EXPECT_FALSE(game::content::ReadLevel(*atLimit, "Levels/Level 1.json", level, d));
    EXPECT_TRUE(d.Contains("/seed", "expected an integer in 0..1000000, got [[[[")) << d.ToString();
}

TEST(DamagedData, MessagesShowOnlyAShortExcerptOfAValue) {
    json wide = json::array();
    for (int i = 0; i < 200000; ++i) wide.push_back(i);
    json deep = 0;
    for (int i = 0; i < 60; ++i) deep = json::array({deep});
    const json cases[] = {wide, deep, json(std::string(100000, 'x')), json{{std::string(100000, 'k'), wide}}};
    for (const json& v : cases) {
        const std::string shown = game::content::fieldtable::Shown(v);
        EXPECT_LE(shown.size(), game::content::fieldtable::kShownLength) << shown;
        EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    }
    EXPECT_EQ(game::content::fieldtable::Shown(json::parse(R"([1, {"a": "b"}])")), R"([1,{"a":"b"}])");
}

// ---- counts and names of a level ------------------------------------------------------------------

TEST(DamagedData, LevelCountsAndNamesHaveLimitsTheReaderEnforces) {
    const std::string part = R"({"template": "Part", "at": [1, 0, 0]})";
    const std::string cluster = R"({"cluster": {"count": 300, "radius": 5}})";
    struct Case {
        const char* what;
        std::string text;
        std::string pointer;
        const char* fragment;
    };
    const Case cases[] = {
        {"900,000 parts in 3,000 clusters", LevelWith(Markers() + "," + Repeat(cluster, 3000)), "/nodes",
         "expected at most 2000 entries, got 3003"},
        {"201 generators", LevelWith(Markers() + "," + Repeat(R"({"cluster": {"count": 1}})", 201)),
         "/nodes/203/cluster", "expected at most 200 generators"},
        {"2,100 parts from generators", LevelWith(Markers() + "," + Repeat(cluster, 7)), "/nodes/9/cluster",
         "expected at most 2000 parts in a level, this entry makes 2100"},
        {"1,900 hand-written parts and a cluster of 200",
         LevelWith(Markers() + "," + Repeat(part, 1900) + R"(, {"cluster": {"count": 200}})"),
         "/nodes/1903/cluster", "this entry makes 2100"},
        {"a node name of 65 characters",
         LevelWith(R"({"template": "Part", "name": ")" + std::string(65, 'n') + R"("})"), "/nodes/0/name",
         "expected a string of at most 64 characters, got 65"},
        {"a template name of 100,000 characters",
         LevelWith(R"({"template": ")" + std::string(100000, 'T') + R"("})"), "/nodes/0/template",
         "expected a string of at most 64 characters, got 100000"},
        {"a variant of 1,000 characters",
         LevelWith(R"({"cluster": {"variant": ")" + std::string(1000, 'v') + R"("}})"),
         "/nodes/0/cluster/variant", "at most 64 characters"},
        {"a title of 201 characters", LevelWith(part, R"( "title": ")" + std::string(201, 't') + R"(",)"),
         "/title", "at most 200 characters"},
    };
    for (const Case& c : cases) {
        const json j = json::parse(c.text);
        LevelDef level;
        Diagnostics d;
        EXPECT_FALSE(game::content::ReadLevel(j, "Levels/Level 1.json", level, d)) << c.what;
        EXPECT_TRUE(d.Contains(c.pointer, c.fragment)) << c.what << "\n" << d.ToString().substr(0, 2000);
        EXPECT_LE(level.nodes.size(), game::limits::kMaxLevelParts + 3) << c.what;
        for (const auto& item : d.items) EXPECT_LT(item.ToString().size(), 400u) << c.what;
    }
}

// ---- numbers of the tuning and settings assets ----------------------------------------------------

TEST(DamagedData, TuningAndSettingsNumbersOutOfRangeKeepTheShippedValue) {
    using game::SO_PowerUP;
    using game::SO_Weapon;
    const SO_Weapon w0 = SO_Weapon::Defaults();
    const SO_PowerUP p0 = SO_PowerUP::Defaults();
    const game::SettingsData s0;
    struct Case {
        const char* file;
        const char* text;
        const char* message;  // the start of one message: "<file>: <pointer>: expected ... <range>"
        std::function<bool(const std::string& text, std::vector<std::string>& errors)> keepsDefault;
    };
    auto weapon = [&](auto check) {
        return [&, check](const std::string& text, std::vector<std::string>& errors) {
            const SO_Weapon w = SO_Weapon::FromJson(json::parse(text), "SO_Weapon.json", errors);
            return check(w);
        };
    };
    auto power = [&](auto check) {
        return [&, check](const std::string& text, std::vector<std::string>& errors) {
            const SO_PowerUP p = SO_PowerUP::FromJson(json::parse(text), "SO_PowerUP.json", errors);
            return check(p);
        };
    };
    auto settings = [&](auto check) {
        return [&, check](const std::string& text, std::vector<std::string>& errors) {
            game::SettingsData s;
            game::SettingsDataFromJson(json::parse(text), "SettingsData.json", s, errors);
            return check(s);
        };
    };
    auto sameWeapon = [&](const SO_Weapon& w) {
        return w.mgDamage == w0.mgDamage && w.mgFRate == w0.mgFRate && w.ftDamage == w0.ftDamage &&
               w.lgDamage == w0.lgDamage && w.kickDamage == w0.kickDamage && w.dogDamage == w0.dogDamage &&
               w.punchDamage == w0.punchDamage && w.punchFRate == w0.punchFRate;
    };
    const std::string longText(5000, 'p');
    const std::string longDescription =
        R"({"releaseSettings": {"privacyPolicyDescription": ")" + longText + R"("}})";
    const Case cases[] = {
        {"SO_Weapon.json", "[]", "SO_Weapon.json: expected an object, got []", weapon(sameWeapon)},
        {"SO_Weapon.json", R"({"mgDamage": "18"})", "SO_Weapon.json: /mgDamage: expected a number in 1..1000",
         weapon(sameWeapon)},
        {"SO_Weapon.json",
         R"({"mgDamage": 0, "ftDamage": 0, "lgDamage": 0, "kickDamage": 0, "dogDamage": 0, "punchDamage": 0})",
         "SO_Weapon.json: /punchDamage: expected a number in 1..1000 (health per hit), got 0",
         weapon(sameWeapon)},
        {"SO_Weapon.json", R"({"mgFRate": 1e39})",
         "SO_Weapon.json: /mgFRate: expected a number in 0.1..10 (seconds)", weapon(sameWeapon)},
        {"SO_Weapon.json", R"({"mgFRate": 0})", "SO_Weapon.json: /mgFRate: expected a number in 0.1..10",
         weapon(sameWeapon)},
        {"SO_Weapon.json", R"({"mgDamage": 18, "mgDamages": 18})",
         "SO_Weapon.json: /mgDamages: unknown field", weapon(sameWeapon)},
        {"SO_PowerUP.json", R"({"shieldLength": 1e39, "damageBoostLength": 1e39, "rateLength": 1e39})",
         "SO_PowerUP.json: /rateLength: expected a number in 0..60 (seconds)",
         power([&](const SO_PowerUP& p) {
             return p.shieldLength == p0.shieldLength && p.damageBoostLength == p0.damageBoostLength &&
                    p.rateLength == p0.rateLength;
         })},
        {"SO_PowerUP.json", R"({"shieldPower": 0, "rateMultiplication": -2})",
         "SO_PowerUP.json: /shieldPower: expected a number in 0.1..10", power([&](const SO_PowerUP& p) {
             return p.shieldPower == p0.shieldPower && p.rateMultiplication == p0.rateMultiplication;
         })},
        {"SO_PowerUP.json", R"({"HpHealPercantage": 101})",
         "SO_PowerUP.json: /HpHealPercantage: expected an integer in 0..100",
         power([&](const SO_PowerUP& p) { return p.HpHealPercantage == p0.HpHealPercantage; })},
        {"SettingsData.json", R"({"otherSettings": {"fadeTime": 1e30}})",
         "SettingsData.json: /otherSettings/fadeTime: expected a number in 0..5 (seconds), got 1e+30",
         settings([&](const game::SettingsData& s) {
             return s.otherSettings.fadeTime == s0.otherSettings.fadeTime;
         })},
        {"SettingsData.json", R"({"otherSettings": {"imageFadeInTime": -1}})",
         "SettingsData.json: /otherSettings/imageFadeInTime: expected a number in 0..5 (seconds)",
         settings([&](const game::SettingsData& s) {
             return s.otherSettings.imageFadeInTime == s0.otherSettings.imageFadeInTime;
         })},
        {"SettingsData.json", longDescription.c_str(),
         "SettingsData.json: /releaseSettings/privacyPolicyDescription: expected a text of at most 4000",
         settings([&](const game::SettingsData& s) {
             return s.releaseSettings.privacyPolicyDescription == s0.releaseSettings.privacyPolicyDescription;
         })},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_TRUE(c.keepsDefault(c.text, errors)) << c.text;
        bool found = false;
        for (const std::string& e : errors) found = found || e.rfind(c.message, 0) == 0;
        std::string all;
        for (const std::string& e : errors) all += e + "\n";
        EXPECT_TRUE(found) << c.text << "\n" << all;
    }
}

// ---- the shop's curves -----------------------------------------------------------------------------

std::vector<float> Sample(const engine::AnimationCurve& c) {
    std::vector<float> v;
    for (int level = 0; level <= 20; ++level) v.push_back(c.Evaluate(static_cast<float>(level)));
    return v;
}

TEST(DamagedData, ShopCurvesTheCheckRefusesAreReplacedByTheShippedOnes) {
    using game::UpgradeTypes;
    struct Case {
        UpgradeTypes type;
        const char* text;
        const char* pointer;
        const char* fragment;
    };
    const Case cases[] = {
        {UpgradeTypes::Capacity,
         R"({"cost": [[0, 20], [1, 30], [2, 45]], "gain": [[0, 0], [1, 1e30], [2, 1e30]]})", "/gain/1",
         "expected a gain in 0..500 (parts), got 1e+30"},
        {UpgradeTypes::Time, R"({"cost": [[0, 15], [1, 25], [2, 40]], "gain": [[0, 0], [1, -30], [2, -30]]})",
         "/gain/1", "expected a gain in 0..600 (seconds), got -30"},
        {UpgradeTypes::Power, R"({"cost": [[0, 50], [1, 1e30], [2, 80]], "gain": [[0, 0], [2, 20]]})",
         "/cost/1", "expected a price in 0..1000000 (coins)"},
        {UpgradeTypes::Power, R"({"cost": [[0, 50], [1e9, 80]], "gain": [[0, 0], [2, 20]]})", "/cost/1",
         "expected a key time in 0..1000"},
        // Keys in range, but the smooth curve overshoots below zero between them.
        {UpgradeTypes::Time,
         R"({"cost": [[0, 0], [0.999, 0], [1.001, 1000000], [3, 1000000]], "gain": [[0, 0], [3, 1]]})",
         "/cost", "expected a price in 0..1000000"},
        {UpgradeTypes::Capacity,
         R"({"cost": [[0, 20], [1, 30], [2, 45]], "gain": [[0, 0], [2, 6]], "gian": []})", "/gian",
         "unknown field"},
    };
    for (const Case& c : cases) {
        TempFolder folder("magbots-damaged-shop");
        folder.Write(game::ShopCurvePath(c.type) + ".json", c.text);
        const engine::Resources resources(folder.root.string());
        Diagnostics d;
        engine::AnimationCurve cost, gain, shippedCost, shippedGain;
        EXPECT_FALSE(game::LoadShopCurvesOrDefaults(resources, c.type, cost, gain, d)) << c.text;
        EXPECT_TRUE(d.Contains(c.pointer, c.fragment)) << c.text << "\n" << d.ToString();
        EXPECT_TRUE(d.Contains("", "sells the shipped prices and gains")) << d.ToString();
        game::DefaultShopCurves(c.type, shippedCost, shippedGain);
        EXPECT_EQ(Sample(cost), Sample(shippedCost)) << c.text;
        EXPECT_EQ(Sample(gain), Sample(shippedGain)) << c.text;
        // levelcheck's check refuses the same file with the same message.
        Diagnostics check;
        EXPECT_FALSE(game::ValidateShopCurves(resources, check));
        EXPECT_TRUE(check.Contains(c.pointer, c.fragment)) << check.ToString();
    }
}

TEST(DamagedData, TheShopsBuiltInCurvesAreTheShippedFiles) {
    const engine::Resources resources(std::string(MAGBOTS_ASSET_DIR) + "/Resources");
    for (auto type : {game::UpgradeTypes::Time, game::UpgradeTypes::Capacity, game::UpgradeTypes::Power}) {
        Diagnostics d;
        engine::AnimationCurve cost, gain, builtCost, builtGain;
        ASSERT_TRUE(game::LoadShopCurvesOrDefaults(resources, type, cost, gain, d)) << d.ToString();
        game::DefaultShopCurves(type, builtCost, builtGain);
        EXPECT_EQ(Sample(cost), Sample(builtCost)) << game::ToString(type);
        EXPECT_EQ(Sample(gain), Sample(builtGain)) << game::ToString(type);
        EXPECT_TRUE(game::CheckShopCurves(type, builtCost, builtGain, "built-in", d)) << d.ToString();
    }
}

// ---- missing level templates ------------------------------------------------------------------------

TEST(DamagedData, WithoutALoadableTemplateTheProgramsStopWithAMessage) {
    const std::string good = LevelWith(Markers() + R"(, {"template": "Part", "at": [1, 0, 0]})");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name under Levels/, text
        std::vector<int> playable;
        const char* why;  // empty: CheckPlayableLevels passes
    };
    const Case cases[] = {
        {"no templates at all", {}, {}, "holds no \"Level N.json\""},
        {"only other files",
         {{"Level 0.json", good}, {"Level 01.json", good}, {"Notes.json", good}},
         {},
         "holds no \"Level N.json\""},
        {"level 1 missing, 2 and 3 fine", {{"Level 2.json", good}, {"Level 3.json", good}}, {2, 3}, ""},
        {"level 2 missing", {{"Level 1.json", good}, {"Level 3.json", good}}, {1, 3}, ""},
        {"every template broken",
         {{"Level 1.json", "{"}, {"Level 2.json", LevelWith("")}},
         {},
         "none that loads without a fault"},
    };
    for (const Case& c : cases) {
        TempFolder folder("magbots-damaged-levels");
        fs::create_directories(folder.root / "Levels");
        for (const auto& [name, text] : c.files) folder.Write("Levels/" + name, text);
        const engine::Resources resources(folder.root.string());
        Diagnostics d;
        EXPECT_EQ(game::content::PlayableLevelTemplates(resources, d), c.playable) << c.what;
        std::string why;
        EXPECT_EQ(game::content::CheckPlayableLevels(resources, why), std::string_view(c.why).empty())
            << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
        if (std::string_view(c.what) == "every template broken") {
            EXPECT_NE(why.find("Levels/Level 1.json: not valid JSON"), std::string::npos) << why;
            EXPECT_NE(why.find("Levels/Level 2.json"), std::string::npos) << why;
        }
    }
}

// ---- the low ones: recordings, names, duplicate keys --------------------------------------------------

TEST(DamagedData, ARecordingClaimsNoMoreFramesThanItsSizeCarries) {
    struct Case {
        std::uint32_t frames;
        bool accepted;
    };
    const Case cases[] = {
        {60 * 60, true}, {60 * 60 * 60, true}, {4294967295u, false}, {60 * 60 * 60 * 20, false}};
    for (const Case& c : cases) {
        engine::Recording rec;
        rec.gameVersion = "test";
        rec.frames = c.frames;
        const std::vector<std::uint8_t> bytes = engine::EncodeRecording(rec);
        engine::Recording back;
        std::string why;
        const auto status = engine::DecodeRecording(bytes, back, why);
        EXPECT_EQ(status == engine::RecordingReadStatus::Ok, c.accepted) << c.frames << ": " << why;
        if (!c.accepted) {
            EXPECT_NE(why.find("fit it"), std::string::npos) << why;
        }
    }
}

TEST(DamagedData, OpponentAndTemplateNamesOfTheArenaHaveALength) {
    struct Case {
        std::string text;
        const char* pointer;
    };
    const Case cases[] = {
        {R"({"opponentNames": [")" + std::string(100000, 'N') + R"("]})", "/opponentNames/0"},
        {R"({"opponentNames": ["Alex", ")" + std::string(25, 'N') + R"("]})", "/opponentNames/1"},
        {R"({"enemies": [")" + std::string(65, 'E') + R"("]})", "/enemies/0"},
        {R"({"gateWeapon": ")" + std::string(65, 'G') + R"("})", "/gateWeapon"},
        {R"({"opponentNames": [)" + Repeat("\"Alex\"", 101) + "]}", "/opponentNames"},
    };
    for (const Case& c : cases) {
        game::content::ArenaCast cast;
        Diagnostics d;
        game::content::ReadArenaCast(json::parse(c.text), "Arena.json", cast, d);
        EXPECT_TRUE(d.Contains(c.pointer, "expected")) << c.pointer << "\n" << d.ToString().substr(0, 500);
        for (const std::string& name : cast.opponentNames)
            EXPECT_LE(name.size(), game::limits::kMaxOpponentName);
    }
    game::content::ArenaCast cast;
    Diagnostics d;
    game::content::ReadArenaCast(json::parse(R"({"opponentNames": [")" + std::string(24, 'N') + R"("]})"),
                                 "Arena.json", cast, d);
    EXPECT_TRUE(d.empty()) << d.ToString();
}

TEST(DamagedData, DuplicateKeysAreFoundWithTheirPointers) {
    struct Case {
        const char* text;
        std::vector<std::string> pointers;
    };
    const Case cases[] = {
        {R"({"a": 1, "b": 2})", {}},
        {R"({"a": 1, "a": 2})", {"/a"}},
        {R"(// comment
            {"nodes": [{"at": [1, 2, 3], "set": {"stage": 1, "stage": 2}}, {"template": "P", "template": "Q"}]})",
         {"/nodes/0/set/stage", "/nodes/1/template"}},
        {R"({"a/b": 1, "a/b": 2, "x": {"~": 1, "~": 1}})", {"/a~1b", "/x/~0"}},
        {R"([{"k": 1}, {"k": 1}])", {}},
        {R"({"a": 1, "a": )", {}},  // not JSON: nothing to report
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Resources::DuplicateKeys(c.text), c.pointers) << c.text;
}

}  // namespace
