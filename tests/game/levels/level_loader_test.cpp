// The level loader: reading the node table and the generators, faults reported with their JSON
// pointers, the rules a playable level keeps, and the level built into a scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/render/OutlineHighlight.h"
#include "frame_fixture.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/PlayerSpawner.h"
#include "game/buildphase/RobotPositioner.h"
#include "game/levels/LevelLoader.h"
#include "game/levels/LevelTables.h"
#include "game/content/models/PartModels.h"
#include "game/content/models/PropModels.h"

namespace {

using game::content::Diagnostics;
using game::content::LevelDef;
using nlohmann::json;

// A small playable level: markers, a hand-placed part, a prop and one of each generator.
json SmallLevel() {
    return json::parse(R"({
      "title": "Test", "seed": 5,
      "ground": {"shape": "rect", "theme": "grass", "size": [30, 30]},
      "xClamp": [-12, 12], "zClamp": [-12, 12],
      "nodes": [
        {"template": "RobotPositioner", "at": [0, 0, 10]},
        {"template": "DropArea", "at": [0, 0, 7], "set": {"size": [4, 3]}},
        {"template": "PlayerSpawner", "at": [0, 0, 3]},
        {"template": "Part", "at": [2, 0, 0], "yaw": 30, "set": {"stage": 2, "variant": "Gear"}},
        {"template": "Prop/Crate", "at": [-10, 0, -10], "scale": 1.5},
        {"cluster": {"stage": 1, "count": 6, "at": [-5, 0, 0], "radius": 2, "arrow": true}},
        {"trail": {"stage": 2, "upTo": 3, "count": 6, "from": [4, 0, -2], "to": [10, 0, -2]}},
        {"pile": {"stage": 3, "count": 5, "at": [0, 0, -8], "radius": 1.0}}
      ]})");
}

std::vector<glm::vec3> PartPositions(const LevelDef& level) {
    std::vector<glm::vec3> out;
    for (const auto& n : level.nodes)
        if (n.templateName == game::content::kPartNode) out.push_back(n.at);
    return out;
}

TEST(LevelRead, SmallLevelReadsCleanWithGeneratorsExpanded) {
    LevelDef level;
    Diagnostics d;
    ASSERT_TRUE(game::content::ReadLevel(SmallLevel(), "Levels/Test.json", level, d)) << d.ToString();
    game::content::ValidateLevel(level, "Levels/Test.json", d);
    EXPECT_TRUE(d.empty()) << d.ToString();
    EXPECT_EQ(level.title, "Test");
    EXPECT_EQ(level.xClamp, glm::vec2(-12.0f, 12.0f));
    EXPECT_EQ(level.ground.Shape(), game::content::GroundShape::rect);
    // 3 markers + 1 part + 1 prop + 6 + 6 + 5 generated parts.
    EXPECT_EQ(level.nodes.size(), 22u);
    const auto counts = game::content::StageCounts(level);
    // The trail cycles stage 2, 3, 2, 3, ...
    EXPECT_EQ(counts[0], 6);
    EXPECT_EQ(counts[1], 1 + 3);
    EXPECT_EQ(counts[2], 3 + 5);
    EXPECT_EQ(level.nodes[3].part.variant, "Gear");
    EXPECT_FLOAT_EQ(level.nodes[3].yaw, 30.0f);
    EXPECT_FLOAT_EQ(level.nodes[4].scale, 1.5f);
    EXPECT_EQ(level.nodes[1].dropArea.size, glm::vec2(4.0f, 3.0f));
    // Generated parts name their generator for messages.
    EXPECT_EQ(level.nodes.back().pointer, "/nodes/7/pile");
}

TEST(LevelRead, GeneratorsKeepTheirShape) {
    LevelDef level;
    Diagnostics d;
    ASSERT_TRUE(game::content::ReadLevel(SmallLevel(), "t.json", level, d));
    for (const auto& n : level.nodes) {
        if (n.pointer == "/nodes/5/cluster") {
            EXPECT_LE(glm::length(glm::vec2(n.at.x + 5.0f, n.at.z)), 2.0f * 1.06f);
        }
        if (n.pointer == "/nodes/6/trail") {
            EXPECT_NEAR(n.at.z, -2.0f, 0.3f + 1e-4f);
            EXPECT_GE(n.at.x, 4.0f - 0.16f);
            EXPECT_LE(n.at.x, 10.0f + 0.16f);
        }
        if (n.pointer == "/nodes/7/pile") {
            EXPECT_GE(n.at.y, 0.0f);
        }
    }
    // A pile stacks: some parts lie above the bottom layer.
    float top = 0.0f;
    for (const auto& n : level.nodes)
        if (n.pointer == "/nodes/7/pile") top = std::max(top, n.at.y);
    EXPECT_GT(top, 0.0f);
}

TEST(LevelRead, GeneratorsAreDeterministicPerSeed) {
    LevelDef a, b, c;
    Diagnostics d;
    json level = SmallLevel();
    ASSERT_TRUE(game::content::ReadLevel(level, "t.json", a, d));
    ASSERT_TRUE(game::content::ReadLevel(level, "t.json", b, d));
    EXPECT_EQ(PartPositions(a), PartPositions(b));
    level["seed"] = 6;
    ASSERT_TRUE(game::content::ReadLevel(level, "t.json", c, d));
    EXPECT_NE(PartPositions(a), PartPositions(c));
    // A generator's own seed changes only that generator.
    json other = SmallLevel();
    other["nodes"][5]["cluster"]["seed"] = 9;
    LevelDef e;
    ASSERT_TRUE(game::content::ReadLevel(other, "t.json", e, d));
    const auto pa = PartPositions(a), pe = PartPositions(e);
    ASSERT_EQ(pa.size(), pe.size());
    EXPECT_NE(pa[1], pe[1]);          // first cluster part (after the hand-placed one)
    EXPECT_EQ(pa.back(), pe.back());  // the pile is untouched
}

struct FaultCase {
    const char* what;
    const char* path;   // JSON pointer to replace (or add)
    const char* value;  // JSON text
    const char* pointer;
    const char* fragment;
};

TEST(LevelRead, FaultsNameTheirPointer) {
    const FaultCase cases[] = {
        {"unknown template", "/nodes/3/template", R"("Prt")", "/nodes/3/template",
         "unknown \"Prt\" (did you mean \"Part\"?)"},
        {"stage out of range", "/nodes/3/set/stage", "12", "/nodes/3/set/stage",
         "expected an integer in 1..11"},
        {"stage not an integer", "/nodes/3/set/stage", "2.5", "/nodes/3/set/stage", "expected an integer"},
        {"unknown variant", "/nodes/3/set/variant", R"("Sprokket")", "/nodes/3/set/variant",
         "unknown variant \"Sprokket\""},
        {"unknown field", "/nodes/3/colour", R"("red")", "/nodes/3/colour", "unknown field \"colour\""},
        {"key needing escape", "/nodes/3/a~1b", "1", "/nodes/3/a~1b", "unknown field \"a/b\""},
        {"vector too short", "/nodes/3/at", "[1, 2]", "/nodes/3/at", "expected [x, y, z]"},
        {"vector component", "/xClamp", R"([-12, "12"])", "/xClamp/1", "expected a number"},
        {"bad shape", "/ground/shape", R"("hexagon")", "/ground/shape",
         "expected one of island, rect, rounded"},
        {"set on a prop", "/nodes/4/set", R"({"stage": 2})", "/nodes/4/set",
         "only \"Part\" and \"DropArea\""},
        {"generator count", "/nodes/5/cluster/count", "0", "/nodes/5/cluster/count", "1..300"},
        {"generator upTo below stage", "/nodes/6/trail/upTo", "1", "/nodes/6/trail/upTo",
         "not below \"stage\""},
        {"two kinds in one node", "/nodes/5/template", R"("Part")", "/nodes/5", "expected either"},
        {"parent not earlier", "/nodes/3/parent", "4", "/nodes/3/parent", "earlier template node"},
        {"node not an object", "/nodes/2", "7", "/nodes/2", "expected a node object"},
    };
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {MAGBOTS_ASSET_DIR, 1});
    game::content::RegisterLevelContent(eng);
    for (const FaultCase& c : cases) {
        json level = SmallLevel();
        level[json::json_pointer(c.path)] = json::parse(c.value);
        LevelDef def;
        Diagnostics d;
        EXPECT_FALSE(game::content::ReadLevel(level, "Levels/Level 7.json", def, d, &eng.templates()))
            << c.what;
        EXPECT_TRUE(d.Contains(c.pointer, c.fragment)) << c.what << ":\n" << d.ToString();
        // The rest of the level still reads: the markers and the other generators are there.
        EXPECT_GE(def.nodes.size(), 10u) << c.what;
    }
}

TEST(LevelRead, MessageReadsFilePointerAndWhatWasExpected) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {MAGBOTS_ASSET_DIR, 1});
    game::content::RegisterLevelContent(eng);
    json level = SmallLevel();
    level["nodes"][3]["template"] = "Prt";
    LevelDef def;
    Diagnostics d;
    game::content::ReadLevel(level, "Levels/Level 7.json", def, d, &eng.templates());
    ASSERT_EQ(d.items.size(), 1u) << d.ToString();
    EXPECT_EQ(d.items[0].ToString(),
              "Levels/Level 7.json: /nodes/3/template: unknown \"Prt\" (did you mean \"Part\"?)");
}

TEST(LevelRead, WholeFileFaults) {
    const char* cases[][2] = {
        {"[]", "expected a level object"},
        {R"({"ground": {}})", "expected an array of nodes"},
        {R"({"nodes": {}})", "expected an array of nodes"},
    };
    for (const auto& c : cases) {
        LevelDef def;
        Diagnostics d;
        EXPECT_FALSE(game::content::ReadLevel(json::parse(c[0]), "x.json", def, d)) << c[0];
        ASSERT_FALSE(d.items.empty()) << c[0];
        EXPECT_NE(d.items[0].message.find(c[1]), std::string::npos) << d.ToString();
    }
}

struct RuleCase {
    const char* what;
    std::function<void(json&)> change;
    const char* pointer;
    const char* fragment;
};

TEST(LevelValidate, RulesOfAPlayableLevel) {
    const RuleCase cases[] = {
        {"two empty stages before a filled one",
         [](json& l) {
             l["nodes"][3]["set"] = {{"stage", 6}};
             l["nodes"][6]["trail"]["upTo"] = 0;
             l["nodes"][7]["pile"]["stage"] = 2;
         },
         "/nodes", "stages 3 and 4 are both empty but stage 6 has parts"},
        {"empty stage 1 and 2",
         [](json& l) {
             l["nodes"][3]["set"] = {{"stage", 3}};
             l["nodes"][5]["cluster"]["stage"] = 3;
             l["nodes"][6]["trail"]["stage"] = 3;
             l["nodes"][6]["trail"]["upTo"] = 0;
         },
         "/nodes", "stages 1 and 2 are both empty"},
        {"no parts",
         [](json& l) {
             l["nodes"].erase(3);
             l["nodes"].erase(4);
             l["nodes"].erase(4);
             l["nodes"].erase(4);
         },
         "/nodes", "expected parts"},
        {"missing vehicle start", [](json& l) { l["nodes"][2]["template"] = "Prop/Rock"; }, "/nodes",
         "expected exactly one \"PlayerSpawner\" node, found 0"},
        {"two drop areas", [](json& l) { l["nodes"][0]["template"] = "DropArea"; }, "/nodes",
         "expected exactly one \"DropArea\" node, found 2"},
        {"part outside the bounds",
         [](json& l) {
             l["nodes"][3]["at"] = {13, 0, 0};
         },
         "/nodes/3", "part at (13, 0) is outside the bounds"},
        {"generator outside the bounds",
         [](json& l) {
             l["nodes"][5]["cluster"]["at"] = {-11.5, 0, 0};
         },
         "/nodes/5/cluster", "is outside the bounds"},
        {"marker outside the bounds",
         [](json& l) {
             l["nodes"][0]["at"] = {0, 0, 13};
         },
         "/nodes/0", "RobotPositioner at (0, 13) is outside the bounds"},
        {"bounds off the ground",
         [](json& l) {
             l["xClamp"] = {-16, 12};
         },
         "/xClamp", "lies off the rect ground"},
        {"bounds reversed",
         [](json& l) {
             l["zClamp"] = {5, -5};
         },
         "/zClamp", "expected min < max"},
        {"island corners", [](json& l) { l["ground"]["shape"] = "island"; }, "/xClamp",
         "lies off the island ground"},
        {"ground into the arena",
         [](json& l) {
             l["ground"]["at"] = {0, 8};
         },
         "/ground", "z <= 20"},
        {"part beside the drop area",
         [](json& l) {
             l["nodes"][3]["at"] = {1, 0, 4.5};
         },
         "/nodes/3", "within 2.2 of the drop area at /nodes/1"},
        {"part hidden in a prop",
         [](json& l) {
             l["nodes"][4]["at"] = {2, 0, 0};
         },
         "/nodes/3", "lies inside Prop/Crate"},
    };
    for (const RuleCase& c : cases) {
        json level = SmallLevel();
        c.change(level);
        LevelDef def;
        Diagnostics d;
        game::content::ReadLevel(level, "t.json", def, d);
        ASSERT_TRUE(d.empty()) << c.what << ": " << d.ToString();
        game::content::ValidateLevel(def, "t.json", d);
        EXPECT_TRUE(d.Contains(c.pointer, c.fragment)) << c.what << ":\n" << d.ToString();
    }
}

TEST(LevelValidate, OneEmptyStageBetweenFilledOnesIsFine) {
    json level = SmallLevel();
    level["nodes"][3]["set"] = {{"stage", 5}};  // stage 4 empty, stage 5 filled
    LevelDef def;
    Diagnostics d;
    ASSERT_TRUE(game::content::ReadLevel(level, "t.json", def, d));
    game::content::ValidateLevel(def, "t.json", d);
    EXPECT_FALSE(d.HasErrors()) << d.ToString();
}

class LevelBuild : public frametest::FrameTest {};

TEST_F(LevelBuild, BuildsRootBoundsMarkersDropAreaAndParts) {
    game::content::RegisterLevelContent(*eng_);
    Diagnostics d;
    engine::GameObject* root = nullptr;
    LoadNow(3, [&](engine::Scene& scene) {
        root = game::content::InstantiateLevel(scene, SmallLevel(), "Levels/Level 9.json", d);
    });
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(d.empty()) << d.ToString();
    EXPECT_EQ(root->name, "Level 9");
    auto* bounds = root->GetComponent<game::content::LevelBounds>();
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->zClamp, glm::vec2(-12.0f, 12.0f));
    engine::Scene& scene = eng_->activeScene();
    EXPECT_EQ(scene.FindObjectOfType<game::content::LevelBounds>(), bounds);

    engine::GameObject* drop = scene.FindWithTag("DropArea");
    ASSERT_NE(drop, nullptr);
    auto* trigger = drop->GetComponent<engine::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_GE(trigger->center().y + 0.5f * trigger->size().y, 5.0f) << "tall enough for the crane's magnet";
    EXPECT_FLOAT_EQ(trigger->size().x, 4.0f);

    std::vector<game::RobotPositioner*> positioners;
    scene.FindObjectsOfType(positioners, true);
    ASSERT_EQ(positioners.size(), 1u);
    EXPECT_FALSE(positioners[0]->isRobot);
    std::vector<game::PlayerSpawner*> spawners;
    scene.FindObjectsOfType(spawners, true);
    ASSERT_EQ(spawners.size(), 1u);
    EXPECT_EQ(spawners[0]->transform().position(), glm::vec3(0.0f, 0.0f, 3.0f));

    std::vector<game::Collectables*> parts;
    scene.FindObjectsOfType(parts, true);
    ASSERT_EQ(parts.size(), 18u);
    int pinned = 0;
    std::vector<int> stageOf;
    for (game::Collectables* c : parts) {
        const auto* sphere = c->GetComponent<engine::SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        EXPECT_FALSE(sphere->isTrigger()) << "a solid collider for the magnet's trigger to find";
        EXPECT_NE(c->GetComponent<engine::OutlineHighlight>(), nullptr);
        EXPECT_TRUE(c->highlightEffect);
        ASSERT_FALSE(c->gameObjects.empty());
        int stage0 = -1;
        if (c->gameObjects.size() == 1) {
            EXPECT_EQ(c->gameObjects[0], "Part/2/Gear");
            stage0 = 1;
            ++pinned;
        } else {
            for (int s = 0; s < 11; ++s)
                if (c->gameObjects == game::content::PartVisuals(s)) stage0 = s;
            EXPECT_GE(stage0, 0) << "the visuals of one stage";
        }
        stageOf.push_back(stage0);
        EXPECT_GE(c->transform().position().y, game::content::kPartLyingHeight - 1e-4f);
    }
    EXPECT_EQ(pinned, 1);
    // The cluster asked for tutorial arrows: its six parts carry one each (hidden until the hint).
    int arrows = 0;
    for (game::Collectables* c : parts)
        if (engine::GameObject* arrow = c->arrow.get()) {
            ++arrows;
            EXPECT_TRUE(arrow->transform().IsChildOf(c->transform()));
            EXPECT_FALSE(arrow->activeSelf());
        }
    EXPECT_EQ(arrows, 6);
    Frames(2);  // the parts pick their visuals at their first frame
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(parts[i]->spawned) << parts[i]->gameObject().name;
        EXPECT_EQ(ToInt(parts[i]->GetPartStage()), stageOf[i]) << "the stage comes from the visual's marker";
    }
    EXPECT_NE(scene.Find("Prop/Crate"), nullptr);
}

TEST_F(LevelBuild, BrokenLevelStillBuildsWhatItCanAndReports) {
    game::content::RegisterLevelContent(*eng_);
    json level = SmallLevel();
    level["nodes"][3]["template"] = "Prt";
    Diagnostics d;
    engine::GameObject* root = nullptr;
    engine::Log::Capture log;
    LoadNow(3, [&](engine::Scene& scene) {
        root = game::content::InstantiateLevel(scene, level, "Levels/Level 9.json", d);
    });
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(d.Contains("/nodes/3/template", "unknown \"Prt\""));
    EXPECT_TRUE(
        log.Contains("Levels/Level 9.json: /nodes/3/template: unknown \"Prt\"", engine::LogLevel::Error));
    std::vector<game::Collectables*> parts;
    eng_->activeScene().FindObjectsOfType(parts, true);
    EXPECT_EQ(parts.size(), 17u);
    EXPECT_NE(eng_->activeScene().FindWithTag("DropArea"), nullptr);
}

TEST_F(LevelBuild, MissingAssetIsReportedAndGivesNoLevel) {
    game::content::RegisterLevelContent(*eng_);
    Diagnostics d;
    bool built = false;
    engine::GameObject* root = nullptr;
    engine::Log::Capture log;
    LoadNow(3, [&](engine::Scene& scene) {
        root = game::content::InstantiateLevelAsset(scene, "Levels/Level 999", d);
        built = true;
    });
    ASSERT_TRUE(built);
    EXPECT_EQ(root, nullptr);
    EXPECT_TRUE(log.Contains("Levels/Level 999.json", engine::LogLevel::Error));
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].file, "Levels/Level 999.json");
}

// Every shipped template reads, validates and builds without a single diagnostic.
TEST_F(LevelBuild, EveryShippedLevelLoadsClean) {
    game::content::RegisterLevelContent(*eng_);
    int n = 0;
    while (eng_->resources().Exists("Levels/Level " + std::to_string(n + 1))) ++n;
    ASSERT_GE(n, 12);
    int previousParts = 0;
    for (int i = 1; i <= n; ++i) {
        const std::string asset = "Levels/Level " + std::to_string(i);
        Diagnostics d;
        engine::GameObject* root = nullptr;
        LoadNow(3,
                [&](engine::Scene& scene) { root = game::content::InstantiateLevelAsset(scene, asset, d); });
        ASSERT_NE(root, nullptr) << asset;
        EXPECT_TRUE(d.empty()) << asset << ":\n" << d.ToString();
        std::vector<game::Collectables*> parts;
        eng_->activeScene().FindObjectsOfType(parts, true);
        const int count = static_cast<int>(parts.size());
        if (i == 1) {
            EXPECT_GE(count, 25) << asset;
            EXPECT_LE(count, 40) << asset;
        }
        // Levels 13 on are generated (levelgen): a chapter of its own that starts on a smaller yard and
        // grows again; the players certify each at its place.
        const bool generated = eng_->resources().Exists("Levels/Level " + std::to_string(i) + ".cert");
        if (i >= 9 && !generated) {
            EXPECT_GE(count, 150) << asset;
            EXPECT_LE(count, 300) << asset;
        }
        if (generated) {
            EXPECT_GE(count, 100) << asset;
            EXPECT_LE(count, 300) << asset;
        }
        const bool chapterStart = generated && !eng_->resources().Exists("Levels/Level " + std::to_string(i - 1) + ".cert");
        if (!chapterStart) {
            EXPECT_GE(count, previousParts) << asset << ": part counts grow level by level";
        }
        previousParts = count;
    }
}

}  // namespace

namespace {

TEST(LevelFields, TablesDocumentEveryFieldWithItsRange) {
    const std::string parts = game::content::FieldsMarkdown(game::content::PartFields());
    EXPECT_NE(parts.find("| `stage` | integer | 1..11 | 1 |"), std::string::npos) << parts;
    EXPECT_NE(parts.find("| `speed` | number | 0.1..20 (world units per second) | 2 |"), std::string::npos)
        << parts;
    const std::string ground = game::content::FieldsMarkdown(game::content::GroundFields());
    EXPECT_NE(ground.find("island, rect, rounded"), std::string::npos) << ground;
    for (const auto& f : game::content::ClusterFields())
        EXPECT_NE(game::content::FieldsMarkdown(game::content::ClusterFields())
                      .find("`" + std::string(f.name) + "`"),
                  std::string::npos);
}

TEST(LevelDiagnostics, PointersEscapeAndLinesRead) {
    EXPECT_EQ(game::content::EscapePointerToken("a/b~c"), "a~1b~0c");
    EXPECT_EQ(game::content::PointerJoin("/nodes", 3u), "/nodes/3");
    Diagnostics d;
    d.Warning("Levels/Level 2.json", "/nodes/4", "part lies inside Prop/Crate");
    d.Error("Levels/Level 2.json", "", "missing");
    EXPECT_EQ(d.items[0].ToString(), "Levels/Level 2.json: /nodes/4: warning: part lies inside Prop/Crate");
    EXPECT_EQ(d.items[1].ToString(), "Levels/Level 2.json: missing");
    EXPECT_TRUE(d.HasErrors());
    EXPECT_EQ(d.ErrorCount(), 1u);
    EXPECT_EQ(d.WarningCount(), 1u);
}

}  // namespace
