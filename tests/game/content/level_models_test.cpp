// Every registered part visual and prop builds in an empty scene without a warning; part visuals
// carry the Parts marker of their stage, stand on the ground, stay coarse, and grow with the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/render/MeshRenderer.h"
#include "frame_fixture.h"
#include "game/buildphase/Parts.h"
#include "game/levels/LevelLoader.h"
#include "game/content/models/PartModels.h"
#include "game/content/models/PropModels.h"

namespace {

struct Extent {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};
    std::size_t vertices = 0;
};

// Bounds of every mesh part of a renderer in its object's space, and the vertex count it draws.
Extent Measure(const engine::MeshRenderer& r) {
    Extent e;
    for (const engine::MeshPart& p : r.parts()) {
        e.vertices += p.mesh->vertices().size();
        for (const engine::MeshVertex& v : p.mesh->vertices()) {
            const glm::vec3 q = glm::vec3(p.local * glm::vec4(v.position, 1.0f));
            e.min = glm::min(e.min, q);
            e.max = glm::max(e.max, q);
        }
    }
    return e;
}

class LevelModels : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        game::content::RegisterLevelContent(*eng_);
    }
    engine::GameObject* Build(const std::string& name) {
        engine::GameObject* go = nullptr;
        LoadNow(4, [&](engine::Scene&) { go = eng_->templates().Instantiate(name); });
        Frames(1);
        return go;
    }
};

TEST_F(LevelModels, EveryStageHasAtLeastTwoVariantsNamedByStage) {
    for (int s = 0; s < 11; ++s) {
        const auto& names = game::content::PartVisuals(s);
        EXPECT_GE(names.size(), 2u) << "stage " << s + 1;
        for (const std::string& n : names) {
            EXPECT_EQ(n.rfind("Part/" + std::to_string(s + 1) + "/", 0), 0u) << n;
            EXPECT_TRUE(eng_->templates().Has(n)) << n;
            EXPECT_EQ(game::content::PartVisualName(s, n.substr(n.find_last_of('/') + 1)), n);
        }
        EXPECT_FALSE(game::content::PartFamily(s).empty());
    }
    EXPECT_TRUE(game::content::PartVisuals(-1).empty());
    EXPECT_TRUE(game::content::PartVisuals(11).empty());
    EXPECT_TRUE(game::content::PartVisualName(0, "Gear").empty()) << "gears are stage 2";
}

TEST_F(LevelModels, EveryPartVisualBuildsWithItsMarkerAndGrowsWithTheStage) {
    float previousMean = 0.0f;
    for (int s = 0; s < 11; ++s) {
        float sum = 0.0f;
        for (const std::string& name : game::content::PartVisuals(s)) {
            engine::Log::Capture log;
            engine::GameObject* go = Build(name);
            ASSERT_NE(go, nullptr) << name;
            EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u) << name;
            auto* marker = go->GetComponent<game::Parts>();
            ASSERT_NE(marker, nullptr) << name;
            EXPECT_EQ(ToInt(marker->stage), s) << name;
            auto* r = go->GetComponent<engine::MeshRenderer>();
            ASSERT_NE(r, nullptr) << name;
            const Extent e = Measure(*r);
            const float width = std::max(e.max.x - e.min.x, e.max.z - e.min.z);
            // It stands on the ground when its object lies at the lying height.
            EXPECT_NEAR(e.min.y, -game::content::kPartLyingHeight, 1e-3f) << name;
            // Its stage's footprint: the collider and the generators' spacing rely on it.
            EXPECT_NEAR(width, 2.0f * game::content::PartRadius(s), 0.01f) << name;
            // Hundreds lie in a level and the software renderer pays per vertex.
            EXPECT_LE(e.vertices, 700u) << name;
            sum += width;
        }
        const float mean = sum / static_cast<float>(game::content::PartVisuals(s).size());
        EXPECT_GT(mean, previousMean) << "stage " << s + 1 << " parts are bigger than stage " << s;
        previousMean = mean;
        EXPECT_GT(game::content::PartRadius(s + 1 > 10 ? 10 : s + 1),
                  s < 10 ? game::content::PartRadius(s) : 0.0f);
    }
}

TEST_F(LevelModels, EveryPropBuildsOnTheGround) {
    ASSERT_GE(game::content::PropNames().size(), 10u);
    for (const std::string& name : game::content::PropNames()) {
        engine::Log::Capture log;
        engine::GameObject* go = Build(name);
        ASSERT_NE(go, nullptr) << name;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u) << name;
        auto* r = go->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(r, nullptr) << name;
        const Extent e = Measure(*r);
        EXPECT_NEAR(e.min.y, 0.0f, 0.12f) << name << " stands on the ground";
        const float reach = std::max({-e.min.x, e.max.x, -e.min.z, e.max.z});
        EXPECT_LE(reach, game::content::PropRadius(name) * 1.5f + 0.2f)
            << name << ": footprint radius in the table";
        EXPECT_GT(game::content::PropRadius(name), 0.0f);
    }
    EXPECT_EQ(game::content::PropRadius("Prop/Nothing"), 0.0f);
}

TEST_F(LevelModels, MarkersAndDropAreaAreTemplatesToo) {
    for (const char* name : {"DropArea", "RobotPositioner", "PlayerSpawner"})
        EXPECT_NE(Build(name), nullptr) << name;
}

}  // namespace
