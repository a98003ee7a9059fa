// The hologram robot: pieces lit in proportion to deliveries one second after each, the part's aim
// at the piece under construction, the burst pool, a need of zero, and the robot's release.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ParticleSystem.h"
#include "frame_fixture.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/HologramParts.h"

namespace {

using frametest::FrameTest;
using game::HologramParts;

class HologramTest : public FrameTest {
protected:
    // A hologram of `pieces` twin pieces in a row along x (piece i at x = i), a player robot child
    // at (0, 0, 0) below a root at (5, 0, 3), and a burst template of one particle system.
    void Build(int pieces, int needed, bool burst = true) {
        eng_->templates().Register("Test/Burst", [](engine::Scene& s) -> engine::GameObject& {
            engine::GameObject& go = s.CreateGameObject("Burst");
            go.AddComponent<engine::ParticleSystem>().playOnAwake = false;
            return go;
        });
        LoadNow(1, [this, pieces, needed, burst](engine::Scene& s) {
            engine::GameObject& root = s.CreateGameObject("Hologram");
            root.transform().SetLocalPosition({5.0f, 0.0f, 3.0f});
            holo_ = &root.AddComponent<HologramParts>();
            holo_->totalNeededParts = needed;
            if (burst) holo_->spawnParticles = "Test/Burst";
            engine::GameObject& h = s.CreateGameObject("Holo", &root.transform());
            engine::GameObject& n = s.CreateGameObject("Solid", &root.transform());
            robot_ = &s.CreateGameObject("playerRobot", &root.transform());
            robot_->transform().SetLocalPosition({0.0f, 0.25f, 0.0f});
            for (int i = 0; i < pieces; ++i) {
                engine::GameObject& hp = s.CreateGameObject("H" + std::to_string(i), &h.transform());
                hp.transform().SetLocalPosition({static_cast<float>(i), 1.0f, 0.0f});
                engine::GameObject& np = s.CreateGameObject("S" + std::to_string(i), &n.transform());
                np.SetActive(false);
                engine::GameObject& rp = s.CreateGameObject("R" + std::to_string(i), &robot_->transform());
                rp.SetActive(false);
                holo_->holoParts.emplace_back(hp);
                holo_->nonholoParts.emplace_back(np);
                holo_->robotParts.emplace_back(rp);
            }
            holo_->holoRobot = &h;
            holo_->nonholo = &n;
            holo_->playerRobot = robot_;
        });
        Frames(1);
        holo_->SetSize();
    }

    int SolidCount() const {
        int n = 0;
        for (std::size_t i = 0; i < holo_->holoParts.size(); ++i) {
            const bool solid = holo_->nonholoParts[i]->activeSelf();
            EXPECT_NE(solid, holo_->holoParts[i]->activeSelf()) << "piece " << i << " is shown exactly once";
            EXPECT_EQ(solid, holo_->robotParts[i]->activeSelf())
                << "the robot wears piece " << i << " once lit";
            if (solid) ++n;
        }
        return n;
    }
    // The first pieces are solid and the rest hologram (pieces light in order).
    bool LitInOrder() const {
        bool seenHologram = false;
        for (const auto& p : holo_->nonholoParts) {
            if (!p->activeSelf())
                seenHologram = true;
            else if (seenHologram)
                return false;
        }
        return true;
    }
    int AimIndex() {
        engine::Transform* t = holo_->SpawnLocation();
        for (std::size_t i = 0; i < holo_->holoParts.size(); ++i)
            if (t == &holo_->holoParts[i]->transform()) return static_cast<int>(i);
        return -1;
    }
    void Deliver(int total) {
        holo_->TurnOnParts(total);
        aims_.push_back(AimIndex());
    }

    HologramParts* holo_ = nullptr;
    engine::GameObject* robot_ = nullptr;
    std::vector<int> aims_;
};

struct LightingCase {
    int pieces, needed;
    std::vector<int> solidAfter;  // solid pieces one second after each delivery
    std::vector<int> aims;        // piece each delivery flies to
};

class HologramLighting : public HologramTest, public ::testing::WithParamInterface<LightingCase> {};

TEST_P(HologramLighting, PiecesLightInProportionAndPartsAimAtThePieceUnderConstruction) {
    const LightingCase& c = GetParam();
    Build(c.pieces, c.needed);
    for (std::size_t d = 0; d < c.solidAfter.size(); ++d) {
        Deliver(static_cast<int>(d) + 1);
        RunFor(1.05);
        EXPECT_EQ(SolidCount(), c.solidAfter[d]) << "after delivery " << d + 1;
        EXPECT_TRUE(LitInOrder());
    }
    EXPECT_EQ(aims_, c.aims);
}

INSTANTIATE_TEST_SUITE_P(
    Hologram, HologramLighting,
    ::testing::Values(LightingCase{10, 20, {0, 1, 1, 2, 2}, {0, 1, 1, 2, 2}},
                      LightingCase{10, 10, {1, 2}, {1, 2}}, LightingCase{10, 3, {3, 6, 10}, {3, 6, 9}},
                      // Past the need every piece stays solid and the parts keep aiming at the last one.
                      LightingCase{4, 2, {2, 4, 4, 4}, {2, 3, 3, 3}}));

TEST_F(HologramTest, PiecesTurnSolidOneSecondAfterTheDeliveryWithABurstAtTheAimedPiece) {
    Build(10, 10);
    std::vector<engine::ParticleSystem*> bursts;
    eng_->activeScene().FindObjectsOfType(bursts, true);
    ASSERT_EQ(bursts.size(), static_cast<std::size_t>(HologramParts::kBurstPool))
        << "the burst pool is made at the first frame";
    const std::size_t objects = eng_->activeScene().objectCount();

    Deliver(1);
    EXPECT_EQ(holo_->pendingDeliveries(), 1);
    RunFor(0.9);
    EXPECT_EQ(SolidCount(), 0) << "not before a second has passed";
    for (auto* b : bursts) EXPECT_FALSE(b->isPlaying());
    RunFor(0.2);
    EXPECT_EQ(SolidCount(), 1);
    EXPECT_EQ(holo_->pendingDeliveries(), 0);
    int playing = 0;
    for (auto* b : bursts)
        if (b->isPlaying()) {
            ++playing;
            // Aimed at piece 1 (the one under construction), in world space: root (5, 0, 3) + (1, 1, 0).
            EXPECT_NEAR(b->transform().position().x, 6.0f, 1e-4f);
            EXPECT_NEAR(b->transform().position().y, 1.0f, 1e-4f);
            EXPECT_NEAR(b->transform().position().z, 3.0f, 1e-4f);
        }
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(eng_->activeScene().objectCount(), objects) << "a delivery creates no objects";
}

TEST_F(HologramTest, OverlappingDeliveriesEachShowTheCountCurrentWhenTheirDelayEnds) {
    Build(10, 10);
    for (int d = 1; d <= 4; ++d) {
        Deliver(d);
        RunFor(0.1);
    }
    EXPECT_EQ(SolidCount(), 0);
    RunFor(0.65);  // the first delivery's second is over; by then four were reported
    EXPECT_EQ(SolidCount(), 4);
    RunFor(0.5);
    EXPECT_EQ(SolidCount(), 4);
    EXPECT_EQ(holo_->pendingDeliveries(), 0);
}

TEST_F(HologramTest, PiecesNeverTurnBackIntoHolograms) {
    Build(10, 10);
    Deliver(5);
    RunFor(1.05);
    ASSERT_EQ(SolidCount(), 5);
    Deliver(2);
    RunFor(1.05);
    EXPECT_EQ(SolidCount(), 5);
}

TEST_F(HologramTest, OpenPartsIsTheWholeRobotOnceTheNeedIsMetEvenWhenTruncationFallsShort) {
    Build(13, 11);  // 13 / 11 × 11 truncates to 12 in single precision
    for (int d = 1; d <= 10; ++d) Deliver(d);
    EXPECT_EQ(holo_->GetOpenParts(), holo_->openParts());
    EXPECT_LT(holo_->GetOpenParts(), 13);
    Deliver(11);
    EXPECT_EQ(holo_->GetOpenParts(), 13);
    RunFor(1.1);
    EXPECT_EQ(SolidCount(), 13);
}

class HologramZeroNeed : public HologramTest, public ::testing::WithParamInterface<int> {};

TEST_P(HologramZeroNeed, NeverDividesByZeroAndTheFirstDeliveryLightsEverything) {
    Build(6, GetParam());
    EXPECT_EQ(holo_->partValue(), 0.0f);
    EXPECT_EQ(holo_->GetOpenParts(), 6) << "nothing is needed, so the robot counts as whole";
    Deliver(1);
    EXPECT_EQ(aims_.back(), 0);
    RunFor(1.05);
    EXPECT_EQ(SolidCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(Hologram, HologramZeroNeed, ::testing::Values(0, -3));

TEST_F(HologramTest, NoDeliveryLightsNothing) {
    Build(6, 4);
    Deliver(0);
    RunFor(1.05);
    EXPECT_EQ(SolidCount(), 0);
    EXPECT_EQ(aims_.back(), 0);
}

TEST_F(HologramTest, AHologramWithoutPiecesOrBurstTemplateStillTakesDeliveries) {
    Build(0, 5, /*burst=*/false);
    Deliver(1);
    EXPECT_EQ(holo_->SpawnLocation(), nullptr);
    RunFor(1.05);
    EXPECT_EQ(holo_->GetOpenParts(), 0);
}

TEST_F(HologramTest, TheNeedComesFromTheDirectorAtEachRobotSizeRaise) {
    game::SA::Settings = std::make_unique<game::SettingsData>();
    game::SA::SaveData = std::make_unique<game::SaveData>();
    Build(10, 1);
    engine::GameObject& director = eng_->activeScene().CreateGameObject("Director");
    auto& gm = director.AddComponent<game::GameManager>();
    Frames(1);
    gm.TotalNeededParts = 40;
    game::GameManager::robotSize.Raise();
    EXPECT_EQ(holo_->totalNeededParts, 40);
    EXPECT_FLOAT_EQ(holo_->partValue(), 0.25f);
    gm.TotalNeededParts = 4;
    game::GameManager::robotSize.Raise();
    EXPECT_FLOAT_EQ(holo_->partValue(), 2.5f);
    holo_->gameObject().SetActive(false);
    gm.TotalNeededParts = 8;
    game::GameManager::robotSize.Raise();
    EXPECT_EQ(holo_->totalNeededParts, 4) << "unsubscribed at disable";
}

TEST_F(HologramTest, StartOfPlayReleasesTheRobotKeepingItsWorldPose) {
    Build(3, 3);
    game::SA::onStart.Raise();
    EXPECT_EQ(robot_->transform().parent(), nullptr);
    const glm::vec3 p = robot_->transform().position();
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.25f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
}

TEST_F(HologramTest, ASecondHologramRemovesItselfAndTheFirstStaysTheInstance) {
    Build(3, 3);
    HologramParts* first = HologramParts::Instance;
    ASSERT_EQ(first, holo_);
    eng_->activeScene().CreateGameObject("Second").AddComponent<HologramParts>();
    Frames(1);
    EXPECT_EQ(HologramParts::Instance, first);
    std::vector<HologramParts*> all;
    eng_->activeScene().FindObjectsOfType(all, true);
    EXPECT_EQ(all.size(), 1u);
    eng_->Destroy(first->gameObject());
    Frames(1);
    EXPECT_EQ(HologramParts::Instance, nullptr);
}

}  // namespace
