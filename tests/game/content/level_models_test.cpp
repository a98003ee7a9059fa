// Every registered part visual and prop builds in an empty scene without a warning; part visuals
// carry the Parts marker of their stage, stand on the ground, stay coarse, and grow with the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/render/MeshRenderer.h"
#include "frame_fixture.h"
#include "game/buildphase/Parts.h"
#include "game/levels/LevelLoader.h"
#include "game/content/models/PartModels.h"
#include "game/content/models/PropModels.h"

namespace {

// Builds each registered part visual and prop from its template and checks what comes out against
// the content tables. The fixture registers the level content first, since Build can instantiate
// only templates that are known to the engine. Build creates the object inside a scene load and
// runs one frame. Measure then folds its mesh vertices into one box and a vertex count, which the
// tests compare with the tables' radii and lying height.
struct Extent {
    // The box starts inside out, so the first vertex sets both corners. lowest() is needed for max
    // because numeric_limits<float>::min() is the smallest positive float and would survive a mesh
    // lying wholly at negative coordinates.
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
            // A w of 1 lets the part's translation apply. The object's own transform is left out,
            // so heights are relative to its origin.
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
    // Stages count from 0 in code and from 1 in names: s = 0 expects "Part/1/" and s = 10 expects
    // "Part/11/".
    for (int s = 0; s < 11; ++s) {
        const auto& names = game::content::PartVisuals(s);
        EXPECT_GE(names.size(), 2u) << "stage " << s + 1;
        for (const std::string& n : names) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The closing slash keeps stage 1 from accepting a "Part/11/" name.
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
            // Opened before Build and once per visual, so the count covers instantiation and the
            // first frame of this name alone.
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
            // The longer horizontal side counts: a part 0.6 by 0.4 has width 0.6 and needs a stage
            // radius of 0.3.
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
        // The last stage has no successor, so s = 10 only asks for a positive radius, while s = 3
        // compares stage index 4 with 3.
        EXPECT_GT(game::content::PartRadius(s + 1 > 10 ? 10 : s + 1),
                  s < 10 ? game::content::PartRadius(s) : 0.0f);
    }
}

// Instances of one visual share what was worked out for the first (materials, placed pieces): every
// instance must show exactly what the first did, and the visuals of one stage must stay apart.
TEST_F(LevelModels, EveryInstanceOfAPartVisualIsTheSameAndVisualsOfAStageDiffer) {
    auto shape = [](const engine::MeshRenderer& r) {
        std::vector<std::string> out;
        for (const engine::MeshPart& p : r.parts()) {
            std::string line(reinterpret_cast<const char*>(&p.local), sizeof p.local);
            line += std::to_string(reinterpret_cast<std::uintptr_t>(p.mesh)) + "/" + std::to_string(p.materialIndex);
            out.push_back(line);
        }
        for (const auto& m : r.sharedMaterials()) out.push_back(std::to_string(reinterpret_cast<std::uintptr_t>(m.get())));
        const glm::vec3 lo = r.localBoundsMin(), hi = r.localBoundsMax();
        out.emplace_back(reinterpret_cast<const char*>(&lo), sizeof lo);
        out.emplace_back(reinterpret_cast<const char*>(&hi), sizeof hi);
        out.push_back(r.castShadows ? "shadow" : "no shadow");
        return out;
    };
    for (int s = 0; s < 11; ++s) {
        const auto& names = game::content::PartVisuals(s);
        std::vector<std::vector<std::string>> first;
        for (const std::string& name : names) {
            engine::GameObject* go = Build(name);
            ASSERT_NE(go, nullptr) << name;
            first.push_back(shape(*go->GetComponent<engine::MeshRenderer>()));
        }
        for (std::size_t i = names.size(); i-- > 0;) {
            engine::GameObject* go = Build(names[i]);
            ASSERT_NE(go, nullptr) << names[i];
            EXPECT_EQ(shape(*go->GetComponent<engine::MeshRenderer>()), first[i]) << names[i];
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(first[j], first[i]) << names[j] << " and " << names[i];
        }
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
        // A prop's origin is at ground level, unlike a part's, which sits kPartLyingHeight above
        // its lowest point.
        EXPECT_NEAR(e.min.y, 0.0f, 0.12f) << name << " stands on the ground";
        // Measured from the origin, not as half the width, so an off-centre prop spanning -0.5 to
        // 0.8 reaches 0.8. With a table radius of 1.0 the limit is 1.7.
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

namespace {

// The sea's hole (half sides, world units, in the ground's xz) and the sea's own half sides.
struct SeaShape {
    glm::vec2 hole{0.0f}, outer{0.0f};
};
SeaShape MeasureSea(const engine::MeshRenderer& sea) {
    SeaShape s;
    for (const engine::MeshPart& p : sea.parts())
        for (const engine::MeshVertex& v : p.mesh->vertices()) {
            const glm::vec3 q = glm::vec3(p.local * glm::vec4(v.position, 1.0f));
            const glm::vec2 a = glm::abs(glm::vec2(q.x, q.z));
            s.outer = glm::max(s.outer, a);
            // Inner corners: those not on the outer square.
            if (std::abs(v.position.x) < 0.499f && std::abs(v.position.z) < 0.499f)
                s.hole = glm::max(s.hole, a);
        }
    return s;
}

// Triangles of a renderer's parts whose corners all lie in the plane y = `y` (ground space).
float FlatArea(const engine::MeshRenderer& r, float y) {
    float area = 0.0f;
    for (const engine::MeshPart& p : r.parts()) {
        const auto& v = p.mesh->vertices();
        const auto& i = p.mesh->indices();
        for (std::size_t t = 0; t + 2 < i.size(); t += 3) {
            glm::vec3 c[3];
            for (int k = 0; k < 3; ++k) c[k] = glm::vec3(p.local * glm::vec4(v[i[t + k]].position, 1.0f));
            if (std::abs(c[0].y - y) > 1e-4f || std::abs(c[1].y - y) > 1e-4f || std::abs(c[2].y - y) > 1e-4f)
                continue;
            area += 0.5f * glm::length(glm::cross(c[1] - c[0], c[2] - c[0]));
        }
    }
    return area;
}

}  // namespace

// The sea is not drawn under the island (the pixels there were rasterised only to fail the depth
// test): its hole must stay inside the rim's solid, at the sea's height, for every shape and size,
// and a box rim's top face may open only where the top slab covers it.
TEST_F(LevelModels, GroundSeaHoleAndOpenRimStayHiddenUnderTheIsland) {
    using game::content::GroundShape;
    const GroundShape shapes[] = {GroundShape::island, GroundShape::rect, GroundShape::rounded};
    const glm::vec2 sizes[] = {{30.0f, 30.0f}, {16.0f, 48.0f}, {4.0f, 4.0f}};
    for (GroundShape shape : shapes)
        for (glm::vec2 size : sizes) {
            const std::string what = "shape " + std::to_string(static_cast<int>(shape)) + " size " +
                                     std::to_string(size.x) + " x " + std::to_string(size.y);
            engine::GameObject* ground = nullptr;
            LoadNow(4, [&](engine::Scene& scene) {
                ground = &game::content::BuildGround(scene, nullptr, shape, game::content::GroundTheme::grass,
                                                     size, {0.0f, 0.0f});
            });
            ASSERT_NE(ground, nullptr) << what;
            auto part = [&](const char* name) {
                engine::Transform* t = ground->transform().Find(name);
                return t ? t->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
            };
            const engine::MeshRenderer* sea = part("Sea");
            const engine::MeshRenderer* rim = part("Rim");
            const engine::MeshRenderer* top = part("Top");
            ASSERT_TRUE(sea && rim && top) << what;
            const SeaShape s = MeasureSea(*sea);
            EXPECT_GE(s.outer.x, 199.0f) << what;  // still the whole sea around
            EXPECT_GT(s.hole.x, 0.0f) << what;
            const Extent r = Measure(*rim);
            const glm::vec2 half = 0.5f * glm::vec2(r.max.x - r.min.x, r.max.z - r.min.z);
            // The sea's height lies inside the rim slab.
            const float seaY = sea->parts().front().local[3].y;
            EXPECT_LT(r.min.y, seaY) << what;
            EXPECT_GT(r.max.y, seaY) << what;
            const glm::vec2 corner = s.hole / half;  // the hole's corner in the rim's unit footprint
            switch (shape) {
                case GroundShape::island:  // inside the circle a hexagon of the rim's radius contains
                    EXPECT_LE(glm::length(corner), std::cos(glm::pi<float>() / 6.0f)) << what;
                    break;
                case GroundShape::rounded: {  // inside the rounded square (corner radius 0.15 of the side)
                    const glm::vec2 q = glm::max(0.5f * corner - glm::vec2(0.5f - 0.15f), glm::vec2(0.0f));
                    EXPECT_LE(glm::length(q), 0.15f) << what;
                    break;
                }
                case GroundShape::rect:
                    EXPECT_LE(corner.x, 1.0f) << what;
                    EXPECT_LE(corner.y, 1.0f) << what;
                    break;
            }
            if (shape == GroundShape::rect) {
                // The rim's top face: the band round the top slab, none of it outside the rim.
                const Extent t = Measure(*top);
                const float rimArea = (r.max.x - r.min.x) * (r.max.z - r.min.z);
                const float topArea = (t.max.x - t.min.x) * (t.max.z - t.min.z);
                const float band = FlatArea(*rim, r.max.y);
                EXPECT_GT(band, rimArea - topArea - 1e-3f * rimArea)
                    << what;                                        // the visible band is all there
                EXPECT_LT(band, rimArea - 0.5f * topArea) << what;  // the covered middle is open
            }
        }
}
