// The magnet: capacity and the full state, unloading at the drop area one part every 0.1 s with the
// countdown frozen, stage rises and the two larger forms, and the lightning scaled by capacity.
#include <gtest/gtest.h>

#include "engine/render/CameraRig.h"
#include "engine/ui/Text.h"
#include "game/buildphase/HologramParts.h"
#include "game/buildphase/LevelTimer.h"
#include "vehicle_fixture.h"

namespace {

using namespace vehicletest;

class MagnetTest : public VehicleTest {
protected:
    // Carried parts made directly, far from the pick-up volume.
    Collectables& Carry(int n) {
        Collectables* last = nullptr;
        for (int i = 0; i < n; ++i) {
            last = &AddPart({30.0f + 3.0f * i, 0.55f, 30.0f}, PartStage::stage1);
            refs_.magnet->Collected(last->gameObject());
        }
        return *last;
    }
};

TEST_F(MagnetTest, CollectingUpToCapacityMakesItFullAndClosesThePickUpVolume) {
    Build();
    Magnet& m = *refs_.magnet;
    m.SetCapacity(3);
    Frames(1);
    ASSERT_TRUE(PickUp().isTrigger());
    Carry(2);
    EXPECT_FALSE(m.isFull());
    EXPECT_TRUE(PickUp().isTrigger()) << "one below capacity still collects";
    Carry(1);
    EXPECT_EQ(m.collectedAmount, 3);
    EXPECT_EQ(m.collectedObjects.size(), 3u);
    EXPECT_TRUE(m.isFull()) << "full exactly at capacity";
    EXPECT_FALSE(PickUp().isTrigger()) << "a full magnet's volume is solid, so it makes no trigger contacts";
    EXPECT_EQ(m.collectedObjects[0]->transform().parent(), &m.parentCollected->transform());
}

TEST_F(MagnetTest, PartsInReachAtTheSameStepNeverGoPastCapacity) {
    Build();
    Play();
    Magnet& m = *refs_.magnet;
    m.SetCapacity(2);
    // Four parts inside the volume, each just within catching distance of its own pull target: all of
    // them are caught by contacts of the same physics step.
    std::vector<Collectables*> parts;
    for (int i = 0; i < 4; ++i) parts.push_back(&AddPart({1.5f, 0.55f, 0.0f}, PartStage::stage1));
    Frames(1);
    for (Collectables* c : parts)
        c->transform().SetPosition(m.GetMovePos() + c->RandomOffset() + glm::vec3(0.0f, -1.25f, 0.0f));
    Frames(150);
    EXPECT_EQ(m.collectedAmount, 2);
    EXPECT_EQ(m.collectedObjects.size(), 2u);
    EXPECT_TRUE(m.isFull());
}

TEST_F(MagnetTest, DropDeliversOnePartEveryTenthOfASecondWithTheCountdownFrozen) {
    Build([](engine::Scene& s) {
        engine::GameObject& holo = s.CreateGameObject("Hologram");
        auto& parts = holo.AddComponent<game::HologramParts>();
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& piece = s.CreateGameObject("Piece", &holo.transform());
            piece.transform().SetPosition({10.0f, 1.0f + i, 10.0f});
            engine::GameObject& solid = s.CreateGameObject("Solid", &holo.transform());
            parts.holoParts.emplace_back(piece);
            parts.nonholoParts.emplace_back(solid);
        }
    });
    Play();
    Magnet& m = *refs_.magnet;
    game::LevelTimer& timer = *game::LevelTimer::Instance;
    timer.SetTimer(30.0f);
    Carry(3);
    Frames(1);
    const float before = timer.timer;

    m.EnterDropArea();
    EXPECT_TRUE(m.dropping());
    EXPECT_FALSE(refs_.player->canPlayerMove) << "the vehicle stops for the drop";
    EXPECT_EQ(director_->collectedParts, 1) << "the first part goes at once";
    EXPECT_EQ(m.collectedAmount, 3) << "the count goes down after each wait";
    Frames(5);  // 0.1 s
    EXPECT_EQ(director_->collectedParts, 2);
    EXPECT_EQ(m.collectedAmount, 2);
    Frames(5);
    EXPECT_EQ(director_->collectedParts, 3);
    EXPECT_EQ(m.collectedAmount, 1);
    EXPECT_FLOAT_EQ(timer.timer, before) << "the countdown does not run during the drop";
    Frames(5);
    EXPECT_FALSE(m.dropping());
    EXPECT_EQ(m.collectedAmount, 0);
    EXPECT_TRUE(m.collectedObjects.empty());
    EXPECT_TRUE(refs_.player->canPlayerMove);
    EXPECT_NEAR(timer.timer, before + 0.5f, 0.021f)
        << "+0.5 s once when the drop ends (one frame may have run)";
    EXPECT_TRUE(PickUp().isTrigger());

    // The first part jumped to the hologram piece, shrank and is switched off 1 s after its start.
    Frames(50);
    std::vector<Collectables*> parts;
    scene_->FindObjectsOfType(parts, true);
    int off = 0;
    for (Collectables* c : parts) {
        EXPECT_TRUE(c->IsDropping());
        EXPECT_EQ(c->transform().parent(), nullptr) << "off the magnet (these parts lay at the scene's root)";
        EXPECT_NEAR(c->transform().localScale().x, 0.25f, 1e-4f);
        if (!c->gameObject().activeSelf()) ++off;
    }
    EXPECT_EQ(off, 3);
}

TEST_F(MagnetTest, LoadTextWaitsForTheLastPartAndACompletedRobotDoesNotStopTheDrop) {
    Build();
    Play();
    engine::Text& load = scene_->CreateGameObject("Load").AddComponent<engine::Text>();
    director_->capacityText = &load;
    director_->TotalNeededParts = 2;
    Carry(3);
    ASSERT_EQ(load.text(), "3 / 5");
    refs_.magnet->EnterDropArea();
    Frames(5);
    EXPECT_EQ(load.text(), "3 / 5") << "not refreshed while parts are still leaving";
    Frames(5);
    EXPECT_TRUE(director_->robotComplete) << "the second delivery completed the robot";
    EXPECT_TRUE(refs_.magnet->dropping()) << "the drop goes on";
    Frames(5);
    EXPECT_FALSE(refs_.magnet->dropping());
    EXPECT_EQ(director_->collectedParts, 3) << "every carried part was delivered";
    EXPECT_EQ(load.text(), "0 / 5");
    EXPECT_FALSE(refs_.player->canPlayerMove) << "the robot is complete: the car stays where it is";
}

TEST_F(MagnetTest, DropAreaContactStartsTheDropOnlyWithSomethingCarried) {
    Build();
    Play();
    Magnet& m = *refs_.magnet;
    engine::GameObject& area = scene_->CreateGameObject("DropArea");
    area.tag = "DropArea";
    area.transform().SetPosition({20.0f, 2.5f, 0.0f});
    auto& box = area.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(6.0f, 5.0f, 6.0f));
    box.SetIsTrigger(true);
    Frames(2);
    refs_.vehicle->transform().SetPosition({20.0f, 0.0f, 0.0f});
    Frames(3);
    EXPECT_FALSE(m.dropping()) << "an empty magnet drives through";
    refs_.vehicle->transform().SetPosition({0.0f, 0.0f, 0.0f});
    Frames(3);
    Carry(2);
    refs_.vehicle->transform().SetPosition({20.0f, 0.0f, 0.0f});
    Frames(2);
    EXPECT_TRUE(m.dropping());
    EXPECT_GE(director_->collectedParts, 1);
}

TEST_F(MagnetTest, EveryFormMeetsATallDropArea) {
    Build();
    Play();
    Magnet& m = *refs_.magnet;
    engine::GameObject& area = scene_->CreateGameObject("DropArea");
    area.tag = "DropArea";
    area.transform().SetPosition({20.0f, 2.5f, 0.0f});
    area.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(4.0f, 5.0f, 4.0f)).SetIsTrigger(true);
    for (int form = 0; form < 3; ++form) {
        if (form == 1) m.UpgradePartStage(1);
        if (form == 2) m.UpgradePartStage(2);
        refs_.vehicle->transform().SetPosition({0.0f, 0.0f, 0.0f});
        Frames(30);
        Carry(1);
        refs_.vehicle->transform().SetPosition({20.0f, 0.0f, 0.0f});
        Frames(2);
        EXPECT_TRUE(m.dropping()) << "form " << form;
        Frames(20);
        EXPECT_FALSE(m.dropping());
    }
}

struct StageCase {
    const char* name;
    int startStage;       // rises with UpgradePartStage(0) first
    int skip;             // the argument of the rise under test
    int stageAfter;       // 0..10
    bool stage2, stage3;  // forms entered after the rise
};

TEST_F(MagnetTest, StageRisesAndForms) {
    const StageCase cases[] = {
        {"plain rise at the start", 0, 0, 1, false, false},
        {"early two-head form", 0, 1, 1, true, false},
        {"crane form directly, before the two-head form", 0, 2, 1, false, true},
        {"reaching stage5 enters the two-head form", 3, 0, 4, true, false},
        {"stage8 after the two-head form enters the crane", 6, 0, 7, true, true},
        {"top stage stays stage11", 10, 0, 10, true, true},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        Magnet& m = *refs_.magnet;
        for (int i = 0; i < c.startStage; ++i) m.UpgradePartStage(0);
        std::vector<int> raised;
        const engine::EventToken t = Magnet::stageChange.Subscribe([&](int s) { raised.push_back(s); });
        m.UpgradePartStage(c.skip);
        Magnet::stageChange.Unsubscribe(t);
        EXPECT_EQ(game::ToInt(m.GetPartStage()), c.stageAfter);
        ASSERT_EQ(raised.size(), 1u) << "every rise is announced, also at the top";
        EXPECT_EQ(raised[0], c.stageAfter);
        EXPECT_EQ(m.inStage2Form(), c.stage2);
        EXPECT_EQ(m.inStage3Form(), c.stage3);
        EXPECT_EQ(m.magnet2->activeSelf(), c.stage2 && !c.stage3);
        EXPECT_EQ(m.vehicle->activeSelf(), c.stage3);
        EXPECT_EQ(m.player->activeSelf(), !c.stage3);
        TearDown();
        SetUp();
    }
}

TEST_F(MagnetTest, FormsPullTheVehicleCameraBackAndMoveTheCarryPoint) {
    Build();
    Magnet& m = *refs_.magnet;
    const float base = refs_.playerCam->cameraDistance;
    // The carry point from the magnet's position read by the caller is the one it reads itself, in
    // every form.
    const auto samePoint = [&m](const char* form) {
        const glm::vec3 own = m.GetMovePos(), given = m.GetMovePos(m.transform().position());
        EXPECT_EQ(own, given) << form;
    };
    const glm::vec3 carry1 = m.GetMovePos();
    EXPECT_NEAR(glm::distance(carry1, m.transform().position() + glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    samePoint("the car");
    m.UpgradePartStage(1);
    samePoint("the two-head form");
    EXPECT_FLOAT_EQ(refs_.playerCam->cameraDistance, base + 2.0f);
    for (int i = 0; i < 6; ++i) m.UpgradePartStage(0);  // up to stage8: the crane
    ASSERT_TRUE(m.inStage3Form());
    EXPECT_FLOAT_EQ(refs_.playerCam->cameraDistance, base + 6.0f);
    const glm::vec3 arm = m.vehicleArm->transform().position();
    EXPECT_NEAR(glm::distance(m.GetMovePos(), arm + glm::vec3(0.0f, -0.7f, 0.0f)), 0.0f, 1e-5f);
    samePoint("the crane");
    EXPECT_NEAR(m.parentCollected->transform().localPosition().z, -1.35f, 1e-6f);
    Frames(40);  // the punches settle back
    EXPECT_NEAR(m.transform().localScale().x, 1.0f, 1e-4f) << "repeated punches end at the rest scale";
}

TEST_F(MagnetTest, EveryFormKeepsItsCarryPointInsideThePickUpVolume) {
    Build();
    Magnet& m = *refs_.magnet;
    for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(form);
        if (form == 1) m.UpgradePartStage(1);
        if (form == 2) m.UpgradePartStage(2);
        Frames(40);  // punches settle
        const engine::ColliderWorldShape shape = PickUp().ComputeWorldShape();
        const float d = glm::distance(m.GetMovePos(), shape.position);
        // With the widest pull offset (0.5 across, 0.3 up) the target is still well inside.
        EXPECT_LT(d + 0.6f, shape.radius);
        // And the sphere reaches the ground beside the vehicle, where parts lie.
        EXPECT_LT(shape.position.y - shape.radius, 0.2f);
    }
}

TEST_F(MagnetTest, TheCraneCatchesAPartFromTheGround) {
    Build();
    Play();
    Magnet& m = *refs_.magnet;
    m.UpgradePartStage(2);
    Frames(40);
    // A part on the ground under the sphere: it glides up to the arm without leaving the volume.
    const glm::vec3 c = PickUp().ComputeWorldShape().position;
    Collectables& part = AddPart({c.x + 1.2f, 0.55f, c.z}, PartStage::stage1);
    // About 1.2 units to glide at 2 units per second: caught well within 1.5 s, never circling.
    Frames(75);
    EXPECT_TRUE(part.IsCollected());
    EXPECT_EQ(m.collectedAmount, 1);
}

TEST_F(MagnetTest, CapacityScalesHeadsAndLightning) {
    struct Case {
        int capacity;
        float head;
        float lightning;
    };
    Build();
    Magnet& m = *refs_.magnet;
    const int init = director_->initCapacity;
    const Case cases[] = {{init, 0.6f, 1.0f},
                          {init + 10, 0.9f, 1.2f},
                          {init + 20, 1.2f, 1.4f},
                          {init + 30, 1.2f, 1.6f},
                          {init - 3, 0.6f, 0.94f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        m.SetCapacity(c.capacity);
        EXPECT_NEAR(m.magnet1->transform().localScale().x, c.head, 1e-5f);
        EXPECT_NEAR(m.magnet2->transform().localScale().x, c.head, 1e-5f);
        ASSERT_FALSE(m.lightningParticles.empty());
        for (const auto& l : m.lightningParticles)
            EXPECT_NEAR(l->transform().localScale().x, c.lightning, 1e-5f);
        EXPECT_EQ(m.maxCollectable, c.capacity);
    }
}

TEST_F(MagnetTest, FullStateColoursTheHeads) {
    Build();
    Magnet& m = *refs_.magnet;
    GameManager::MagnetFull.Raise(true);
    EXPECT_EQ(m.magnet1->GetComponent<engine::OutlineHighlight>()->outlineColor, m.color2);
    EXPECT_EQ(m.vehicle->GetComponent<engine::OutlineHighlight>()->outlineColor, m.color2);
    GameManager::MagnetFull.Raise(false);
    EXPECT_EQ(m.magnet2->GetComponent<engine::OutlineHighlight>()->outlineColor, m.color1);
}

TEST_F(MagnetTest, NothingCarriedMeansNoDropAtTimeUp) {
    Build();
    Magnet& m = *refs_.magnet;
    m.EndMagnet();
    m.EnterDropArea();
    EXPECT_FALSE(m.dropping());
    EXPECT_TRUE(refs_.player->canPlayerMove);
    EXPECT_EQ(director_->collectedParts, 0);
}

TEST_F(MagnetTest, ASecondMagnetLeavesTheFirstInCharge) {
    Build();
    engine::GameObject& other = scene_->CreateGameObject("Other");
    other.AddComponent<Magnet>();
    Frames(1);
    EXPECT_EQ(Magnet::Instance, refs_.magnet);
    EXPECT_EQ(other.GetComponent<Magnet>(), nullptr);
}

TEST_F(MagnetTest, CameraPrioritiesGiveTheIntroThenStandThenVehicle) {
    Build();
    EXPECT_GT(refs_.introCam->priority, refs_.standCam->priority);
    EXPECT_GT(refs_.playerCam->priority, refs_.standCam->priority);
    EXPECT_GT(refs_.standCam->priority, refs_.robotCam->priority);
    auto* rig = scene_->FindObjectOfType<engine::CameraRig>();
    ASSERT_NE(rig, nullptr) << "the main camera got a rig";
    EXPECT_EQ(rig->activeVirtualCamera(), refs_.introCam);
    refs_.introCam->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(rig->activeVirtualCamera(), refs_.standCam);
    refs_.viewrig->StartPlayerCam();
    Frames(1);
    EXPECT_EQ(rig->activeVirtualCamera(), refs_.playerCam);
    refs_.viewrig->StartRobotCam();
    Frames(1);
    EXPECT_EQ(rig->activeVirtualCamera(), refs_.standCam);
}

}  // namespace
