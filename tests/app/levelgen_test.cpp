#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/levelgen/Certify.h"
#include "app/levelgen/Generator.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/content/Content.h"
#include "game/frame/ProcessState.h"
#include "game/levels/Certificate.h"
#include "game/levels/LevelLoader.h"

namespace fs = std::filesystem;
using game::content::Diagnostics;

namespace {

levelgen::Rules ShippedRules() {
    std::ifstream in(MAGBOTS_LEVELGEN_RULES);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto json = engine::Resources::ParseJson(text.str(), "rules.json", &error);
    EXPECT_TRUE(json) << error;
    levelgen::Rules rules;
    Diagnostics d;
    EXPECT_TRUE(json && levelgen::ReadRules(*json, "rules.json", rules, d)) << d.ToString();
    return rules;
}

class LevelgenTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ResetProcessState();
        eng_ = std::make_unique<engine::Engine>(platform_, engine::EngineConfig{MAGBOTS_ASSET_DIR, 1});
        game::content::Register(*eng_);
    }
    void TearDown() override {
        eng_.reset();
        game::ResetProcessState();
    }
    // Reads and checks a template as levelcheck does.
    game::content::LevelDef Check(const std::string& text, Diagnostics& d) {
        std::string error;
        const auto json = engine::Resources::ParseJson(text, "Levels/Level N.json", &error);
        EXPECT_TRUE(json) << error;
        game::content::LevelDef def;
        if (!json) return def;
        game::content::ReadLevel(*json, "Levels/Level N.json", def, d, &eng_->templates());
        game::content::ValidateLevel(def, "Levels/Level N.json", d);
        return def;
    }
    engine::HeadlessPlatform platform_;
    std::unique_ptr<engine::Engine> eng_;
};

TEST_F(LevelgenTest, TemplatesPassTheLevelCheckFillEveryStageAndGrowWithTheLevel) {
    const levelgen::Rules rules = ShippedRules();
    int previousParts = 0;
    float previousFar = 0.0f;
    for (int level = rules.firstLevel; level < rules.firstLevel + rules.span; level += rules.span - 1) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            const std::string text = levelgen::GenerateLevel(rules, level, seed);
            EXPECT_EQ(text, levelgen::GenerateLevel(rules, level, seed)) << "the same inputs give the same level";
            Diagnostics d;
            const auto def = Check(text, d);
            EXPECT_FALSE(d.HasErrors()) << "level " << level << " seed " << seed << ":\n" << d.ToString();
            const auto counts = game::content::StageCounts(def);
            for (std::size_t s = 0; s < counts.size(); ++s)
                EXPECT_GT(counts[s], 0) << "level " << level << " seed " << seed << " stage " << s + 1;
            if (seed != 1u) continue;
            int parts = 0;
            float far = 0.0f;
            for (int c : counts) parts += c;
            for (const auto& n : def.nodes)
                if (n.templateName == game::content::kPartNode) far = std::max(far, glm::length(glm::vec2(n.at.x, n.at.z)));
            EXPECT_GT(parts, previousParts) << "later levels hold more parts";
            EXPECT_GT(far, previousFar) << "later levels spread farther";
            // The goal arrow shows beyond 20 units from home: the late levels send the player there.
            if (level > rules.firstLevel) {
                EXPECT_GT(far, 20.0f);
            }
            previousParts = parts;
            previousFar = far;
        }
    }
}

TEST(LevelgenRules, FaultsNameTheFieldAndKeepTheDefault) {
    struct Case {
        const char* json;
        const char* pointer;
    };
    const Case cases[] = {
        {R"({"parts": {"from": 5, "to": 10}})", "/parts"},
        {R"({"field": {"from": [10, 10], "to": [62, 60]}})", "/field"},
        {R"({"stages": [{"weight": 1}]})", "/stages"},
        {R"({"generators": {"spiral": 1}})", "/generators/spiral"},
        {R"({"span": 0})", "/span"},
        {R"({"spread": [1, 2]})", "/spread"},
    };
    for (const Case& c : cases) {
        levelgen::Rules rules;
        Diagnostics d;
        EXPECT_FALSE(levelgen::ReadRules(nlohmann::json::parse(c.json), "rules.json", rules, d)) << c.json;
        EXPECT_TRUE(d.Contains(c.pointer, "")) << c.json << "\n" << d.ToString();
    }
}

TEST(LevelgenJudge, TheCurveAtAPlace) {
    using levelgen::Play;
    auto plays = [](int skilled, int novice, int idle) {
        std::vector<Play> v;
        for (int s = 1; s <= 3; ++s) {
            v.push_back({"skilled", s, skilled, true, 25.0f, {25.0f}});
            v.push_back({"novice", s, novice, false, 30.0f, {30.0f}});
            v.push_back({"idle-arena", s, idle, false, 0.0f, {40.0f}});
        }
        return v;
    };
    struct Case {
        const char* what;
        std::vector<Play> plays;
        double previousNovice;
        bool met;
    };
    const Case cases[] = {
        {"skilled first, novice third, idle never", plays(1, 3, 0), 2.0, true},
        {"idle wins at once: the arena does not need the player", plays(1, 3, 1), 2.0, false},
        {"skilled needs four attempts", plays(4, 3, 0), 2.0, false},
        {"novice never wins", plays(1, 0, 0), 2.0, false},
        {"a wall: three attempts more than the level before", plays(1, 5, 0), 2.0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(levelgen::Judge(13, c.plays, c.previousNovice).met, c.met) << c.what;
}

TEST(LevelgenParse, ReadsTheSimulatorsAttemptLinesOfOneLevel) {
    const std::string out =
        "run seed=1 persona=novice from_level=13 levels=1 attempts=6 fps=60\n"
        "attempt=1 level=13 persona=novice template=13 result=lost delivered=40/96 build_s=60 arena_s=12.5 money=10\n"
        "attempt=2 level=13 persona=novice template=13 result=won delivered=96/96 build_s=80 arena_s=31.0 money=90\n"
        "attempt=1 level=14 persona=novice template=14 result=won delivered=99/99 build_s=80 arena_s=5.0 money=90\n";
    const levelgen::Play p = levelgen::ParsePlay(out, 13, "novice", 1);
    EXPECT_EQ(p.attemptsToWin, 2);
    EXPECT_FALSE(p.robotCompleteFirst);
    EXPECT_FLOAT_EQ(p.winFight, 31.0f);
    EXPECT_EQ(p.fights.size(), 2u);
    EXPECT_EQ(levelgen::ParsePlay("", 13, "novice", 1).attemptsToWin, 0);
}

TEST(Certificates, BoundToTheTemplatesBytes) {
    std::string pattern = (fs::temp_directory_path() / "magbots-cert-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "Levels");
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(root / "Levels" / name, std::ios::binary) << text;
    };
    const std::string level = "{\"nodes\": []}\n";
    struct Case {
        const char* what;
        std::string templateText;  // empty: no template
        std::string certificate;
        bool error;
    };
    const std::string good = "{\"hash\": \"" + game::content::TemplateHash(level) + "\", \"certified\": true}";
    const Case cases[] = {
        {"matching", level, good, false},
        {"template edited since", level + " ", good, true},
        {"template missing", "", good, true},
        {"no hash", level, "{\"certified\": true}", true},
        {"not JSON", level, "{\"hash\": ", true},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "Levels");
        fs::create_directories(root / "Levels");
        if (!c.templateText.empty()) write("Level 13.json", c.templateText);
        write("Level 13.cert.json", c.certificate);
        engine::Resources resources(root.string());
        Diagnostics d;
        game::content::CheckCertificates(resources, d);
        EXPECT_EQ(d.HasErrors(), c.error) << c.what << "\n" << d.ToString();
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
