// The hologram robot templates (three designs of twin pieces with the arena robot inside) and the
// glitching hologram material.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "frame_fixture.h"
#include "game/buildphase/GlitchControl.h"
#include "game/buildphase/HologramParts.h"
#include "game/content/HologramRobots.h"

namespace {

using frametest::FrameTest;
using game::HologramParts;

class HologramTemplates : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        game::content::RegisterHologramTemplates(*eng_);
        LoadNow(1, [](engine::Scene&) {});
    }
};

TEST_F(HologramTemplates, ThreeDistinctDesignsAreRegistered) {
    const auto& names = game::content::HologramTemplateNames();
    ASSERT_GE(names.size(), 3u);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    for (const std::string& n : names) {
        EXPECT_EQ(n.rfind("Hologram/", 0), 0u) << n;
        EXPECT_TRUE(eng_->templates().Has(n)) << n;
    }
    EXPECT_TRUE(eng_->templates().Has("Hologram/Burst"));
}

TEST_F(HologramTemplates, EachDesignHasTwinPiecesAndAnArenaRobotWithNamedLimbs) {
    for (const std::string& name : game::content::HologramTemplateNames()) {
        SCOPED_TRACE(name);
        engine::GameObject* root = eng_->templates().Instantiate(name, {2.0f, 0.0f, -4.0f});
        ASSERT_NE(root, nullptr);
        auto* holo = root->GetComponent<HologramParts>();
        ASSERT_NE(holo, nullptr);
        ASSERT_GE(holo->holoParts.size(), 12u);
        ASSERT_EQ(holo->nonholoParts.size(), holo->holoParts.size());
        ASSERT_EQ(holo->robotParts.size(), holo->holoParts.size());
        EXPECT_EQ(holo->spawnParticles, "Hologram/Burst");
        ASSERT_TRUE(holo->holoRobot && holo->nonholo && holo->playerRobot && holo->spawnPos);

        for (std::size_t i = 0; i < holo->holoParts.size(); ++i) {
            engine::GameObject& h = *holo->holoParts[i];
            engine::GameObject& s = *holo->nonholoParts[i];
            engine::GameObject& r = *holo->robotParts[i];
            EXPECT_TRUE(h.activeSelf()) << "piece " << i << " starts as hologram";
            EXPECT_FALSE(s.activeSelf());
            EXPECT_FALSE(r.activeSelf());
            EXPECT_TRUE(h.transform().IsChildOf(holo->holoRobot->transform()));
            EXPECT_TRUE(s.transform().IsChildOf(holo->nonholo->transform()));
            EXPECT_TRUE(r.transform().IsChildOf(holo->playerRobot->transform()));
            // The three copies of a piece stand in one place.
            EXPECT_LT(glm::distance(h.transform().position(), s.transform().position()), 1e-4f) << i;
            EXPECT_LT(glm::distance(h.transform().position(), r.transform().position()), 1e-4f) << i;
            auto* hr = h.GetComponent<engine::MeshRenderer>();
            auto* sr = s.GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(hr && sr);
            EXPECT_EQ(hr->sharedMaterial()->shader, engine::ShaderKind::Hologram);
            EXPECT_NE(sr->sharedMaterial()->shader, engine::ShaderKind::Hologram);
            EXPECT_EQ(hr->parts().size(), sr->parts().size());
            EXPECT_NE(h.GetComponent<game::GlitchControl>(), nullptr);
        }

        engine::GameObject& robot = *holo->playerRobot;
        EXPECT_FALSE(robot.activeSelf()) << "hidden until the reveal";
        EXPECT_EQ(robot.tag, "Robot");
        for (const char* limb : {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR", "AimPoint"}) {
            engine::Transform* t = robot.transform().Find(limb);
            ASSERT_NE(t, nullptr) << limb;
            EXPECT_EQ(t->parent(), &robot.transform()) << limb << " is a direct child";
        }
        engine::Transform* mount = robot.transform().Find("WeaponMount");
        ASSERT_NE(mount, nullptr);
        EXPECT_EQ(mount->parent(), robot.transform().Find("ArmR"));
        // Faces the camera (−z) in the build phase; the head is its highest point.
        EXPECT_LT(robot.transform().forward().z, -0.99f);
        EXPECT_GT(robot.transform().Find("Head")->position().y, robot.transform().Find("Body")->position().y);

        auto* lists = robot.GetComponent<game::content::RobotPieceLists>();
        ASSERT_NE(lists, nullptr);
        ASSERT_EQ(lists->allParts.size(), holo->robotParts.size());
        const std::size_t legs = lists->leftLeg.size() + lists->rightLeg.size();
        const std::size_t legsAndBody = legs + lists->body.size();
        const std::size_t arms = lists->leftArm.size() + lists->rightArm.size();
        EXPECT_GT(legs, 0u);
        EXPECT_GT(lists->body.size(), 0u);
        EXPECT_GT(arms, 0u);
        EXPECT_GT(lists->head.size(), 0u);
        EXPECT_EQ(legsAndBody + arms + lists->head.size(), lists->allParts.size());
        // Lighting order: legs, then body, then arms, then head.
        auto limbOf = [&](std::size_t i) {
            return lists->allParts[i]->transform().parent()->gameObject().name;
        };
        for (std::size_t i = 0; i < lists->allParts.size(); ++i) {
            EXPECT_EQ(lists->allParts[i].get(), holo->robotParts[i].get());
            const std::string limb = limbOf(i);
            if (i < legs)
                EXPECT_TRUE(limb == "LegL" || limb == "LegR") << i << " " << limb;
            else if (i < legsAndBody)
                EXPECT_EQ(limb, "Body") << i;
            else if (i < legsAndBody + arms)
                EXPECT_TRUE(limb == "ArmL" || limb == "ArmR") << i << " " << limb;
            else
                EXPECT_EQ(limb, "Head") << i;
        }
        EXPECT_EQ(lists->gunHolder.get(), &mount->gameObject());
        EXPECT_TRUE(lists->leftDestroy && lists->rightDestroy && lists->midDestroy);
        eng_->Destroy(*root);
        Frames(1);
    }
}

TEST_F(HologramTemplates, DesignsDifferInShapeAndColour) {
    std::set<std::pair<std::size_t, float>> signatures;
    for (const std::string& name : game::content::HologramTemplateNames()) {
        engine::GameObject* root = eng_->templates().Instantiate(name);
        ASSERT_NE(root, nullptr);
        auto* holo = root->GetComponent<HologramParts>();
        std::size_t shapes = 0;
        for (const auto& p : holo->nonholoParts)
            shapes += p->GetComponent<engine::MeshRenderer>()->parts().size();
        const float red =
            holo->nonholoParts[0]->GetComponent<engine::MeshRenderer>()->sharedMaterials()[0]->color.x;
        signatures.insert({shapes, red});
        eng_->Destroy(*root);
        Frames(1);
    }
    EXPECT_EQ(signatures.size(), game::content::HologramTemplateNames().size());
}

TEST_F(HologramTemplates, TheRevealPopsTheRobotWithABurstOnce) {
    engine::GameObject* root =
        eng_->templates().Instantiate(game::content::HologramTemplateNames()[1], {3.0f, 0.0f, 1.0f});
    ASSERT_NE(root, nullptr);
    Frames(1);  // the burst pool is made at the first frame
    std::vector<engine::ParticleSystem*> bursts;
    eng_->activeScene().FindObjectsOfType(bursts, true);
    auto playing = [&bursts] {
        int n = 0;
        for (auto* b : bursts) n += b->isPlaying() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(playing(), 0);
    engine::GameObject& robot = *root->GetComponent<HologramParts>()->playerRobot;
    robot.transform().SetParent(nullptr, true);
    robot.SetActive(true);
    EXPECT_EQ(playing(), 2) << "one burst (with its gold sparks) at the reveal";
    for (auto* b : bursts)
        if (b->isPlaying() && !b->transform().parent()) {
            EXPECT_NEAR(b->transform().position().x, 3.0f, 1e-4f);
            EXPECT_GT(b->transform().position().y, 1.0f) << "at the robot's chest";
        }
    robot.SetActive(false);
    Frames(90);
    robot.SetActive(true);
    EXPECT_EQ(playing(), 0) << "shown again in the arena, it does not pop again";
}

TEST_F(HologramTemplates, TheDecoratorSeesEveryPlayerRobotBeforeItWakes) {
    int calls = 0;
    std::size_t pieces = 0;
    game::content::decoratePlayerRobot = [&](engine::GameObject& robot,
                                             game::content::RobotPieceLists& lists) {
        ++calls;
        pieces = lists.allParts.size();
        EXPECT_EQ(robot.name, "playerRobot");
    };
    engine::GameObject* root = eng_->templates().Instantiate(game::content::HologramTemplateNames()[0]);
    game::content::decoratePlayerRobot = nullptr;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pieces, root->GetComponent<HologramParts>()->holoParts.size());
}

// --- Glitch -------------------------------------------------------------------------------------

class Glitch : public FrameTest {
protected:
    game::GlitchControl& Make(float chance, bool multiple, int materials = 1) {
        LoadNow(1, [&](engine::Scene& s) {
            engine::GameObject& go = s.CreateGameObject("Piece");
            auto& r = go.AddComponent<engine::MeshRenderer>();
            std::vector<std::shared_ptr<engine::Material>> mats;
            for (int i = 0; i < materials; ++i) {
                auto m =
                    engine::Material::Create(engine::ShaderKind::Hologram, glm::vec4(0.3f, 0.9f, 1.0f, 0.6f));
                m->SetFloat("_GlowIntensity", 2.0f);
                mats.push_back(m);
            }
            shared_ = mats;
            r.SetSharedMaterials(mats);
            r.AddPart(engine::Mesh::Box(), glm::vec3(0.0f));
            glitch_ = &go.AddComponent<game::GlitchControl>();
            glitch_->glitchChance = chance;
            glitch_->multipleMat = multiple;
        });
        return *glitch_;
    }
    game::GlitchControl* glitch_ = nullptr;
    std::vector<std::shared_ptr<engine::Material>> shared_;
};

TEST_F(Glitch, AChanceOfZeroNeverGlitches) {
    game::GlitchControl& g = Make(0.0f, false);
    ASSERT_EQ(g.glitched().size(), 1u);
    engine::Material& m = *g.glitched()[0];
    for (int i = 0; i < 600; ++i) {
        eng_->Tick();
        EXPECT_EQ(m.GetFloat("_GlitchIntensity"), 0.0f);
        EXPECT_EQ(m.GetFloat("_GlowIntensity"), 2.0f);
    }
}

TEST_F(Glitch, AChanceOfOneGlitchesEveryRollWithinTheRangesAndComesBack) {
    game::GlitchControl& g = Make(1.0f, false);
    engine::Material& m = *g.glitched()[0];
    EXPECT_NE(&m, shared_[0].get()) << "the renderer's own copy, so pieces flicker on their own";
    int glitchedFrames = 0, calmFrames = 0;
    for (int i = 0; i < 300; ++i) {
        eng_->Tick();
        const float glitch = m.GetFloat("_GlitchIntensity");
        const float glow = m.GetFloat("_GlowIntensity");
        if (g.glitching()) {
            ++glitchedFrames;
            EXPECT_GE(glitch, 0.07f);
            EXPECT_LE(glitch, 0.1f);
            EXPECT_GE(glow, 2.0f * 0.14f - 1e-5f);
            EXPECT_LE(glow, 2.0f * 0.44f + 1e-5f);
        } else {
            ++calmFrames;
            EXPECT_EQ(glitch, 0.0f);
            EXPECT_EQ(glow, 2.0f) << "the glow comes back to its value";
        }
    }
    // Each round: a glitch of 0.05..0.1 s, then a 0.1 s pause.
    EXPECT_GT(glitchedFrames, 60);
    EXPECT_GT(calmFrames, 60);
    EXPECT_EQ(shared_[0]->GetFloat("_GlowIntensity"), 2.0f) << "the shared material is never touched";
}

TEST_F(Glitch, SeveralMaterialsGlitchOneAfterAnother) {
    game::GlitchControl& g = Make(1.0f, true, 3);
    ASSERT_EQ(g.glitched().size(), 3u);
    std::set<int> seen;
    for (int i = 0; i < 120; ++i) {
        eng_->Tick();
        int now = 0;
        for (std::size_t k = 0; k < 3; ++k)
            if (g.glitched()[k]->GetFloat("_GlitchIntensity") > 0.0f) {
                ++now;
                seen.insert(static_cast<int>(k));
            }
        EXPECT_LE(now, 1) << "one at a time";
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Glitch, HidingAPieceMidGlitchRestoresItsMaterial) {
    game::GlitchControl& g = Make(1.0f, false);
    engine::Material& m = *g.glitched()[0];
    for (int i = 0; i < 30 && !g.glitching(); ++i) eng_->Tick();
    ASSERT_TRUE(g.glitching());
    g.gameObject().SetActive(false);
    EXPECT_EQ(m.GetFloat("_GlitchIntensity"), 0.0f);
    EXPECT_EQ(m.GetFloat("_GlowIntensity"), 2.0f);
    g.gameObject().SetActive(true);
    bool again = false;
    for (int i = 0; i < 30 && !again; ++i) {
        eng_->Tick();
        again = g.glitching();
    }
    EXPECT_TRUE(again) << "shown again, it flickers again";
}

}  // namespace
