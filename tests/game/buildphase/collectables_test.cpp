// Lying parts: the stage read from the visual and counted into the director, outline colours by the
// magnet's stage, the pull at a fixed step per physics step, collection before touching, settling
// back, the tutorial arrow, and the jump to the hologram.
#include <gtest/gtest.h>

#include "game/buildphase/TutorialManager.h"
#include "game/content/models/VehicleModels.h"
#include "vehicle_fixture.h"

namespace {

using namespace vehicletest;

class CollectablesTest : public VehicleTest {
protected:
    glm::vec3 TargetOf(const Collectables& c) const { return refs_.magnet->GetMovePos() + c.RandomOffset(); }
    // Physics steps run so far.
    int Steps() const {
        return static_cast<int>(eng_->time().fixedTime() / eng_->time().fixedDeltaTime + 0.5);
    }
};

TEST_F(CollectablesTest, StageComesFromTheVisualAndIsCountedIntoTheDirector) {
    Build();
    AddPart({30.0f, 0.55f, 0.0f}, PartStage::stage1);
    AddPart({32.0f, 0.55f, 0.0f}, PartStage::stage3);
    Collectables& c = AddPart({34.0f, 0.55f, 0.0f}, PartStage::stage3);
    Frames(1);
    EXPECT_EQ(c.GetPartStage(), PartStage::stage3);
    EXPECT_EQ(director_->stage1Collectables, 1);
    EXPECT_EQ(director_->stage3Collectables, 2);
    EXPECT_EQ(c.transform().childCount(), 1u) << "a visual set in the scene is used, none is made";
}

TEST_F(CollectablesTest, AVisualIsMadeFromTheTemplatesWhenNoneIsSet) {
    eng_->templates().Register("Part/4/Test", [](engine::Scene& s) -> engine::GameObject& {
        engine::GameObject& go = s.CreateGameObject("Test");
        go.AddComponent<game::Parts>().stage = PartStage::stage4;
        return go;
    });
    Build();
    engine::GameObject& go = scene_->CreateGameObject("Part");
    go.transform().SetPosition({5.0f, 0.55f, 30.0f});
    auto& c = go.AddComponent<Collectables>();
    c.gameObjects = {"Part/4/Test"};
    Frames(1);
    ASSERT_TRUE(c.spawned);
    EXPECT_EQ(c.spawned->transform().parent(), &go.transform());
    EXPECT_NEAR(glm::distance(c.spawned->transform().position(), go.transform().position()), 0.0f, 1e-5f);
    EXPECT_EQ(c.GetPartStage(), PartStage::stage4);
    EXPECT_EQ(director_->stage4Collectables, 1);
}

TEST_F(CollectablesTest, AMissingVisualOrMarkerWarnsAndCountsAsStageOne) {
    Build();
    engine::Log::Capture log;
    engine::GameObject& go = scene_->CreateGameObject("Bare");
    go.AddComponent<Collectables>();
    Frames(1);
    EXPECT_TRUE(log.Contains("has no visual templates", engine::LogLevel::Warning));
    EXPECT_EQ(go.GetComponent<Collectables>()->GetPartStage(), PartStage::stage1);
    EXPECT_EQ(director_->stage1Collectables, 1);
}

TEST_F(CollectablesTest, OutlineIsRedUntilTheMagnetReachesTheStage) {
    Build();
    Collectables& one = AddPart({30.0f, 0.55f, 0.0f}, PartStage::stage1);
    Collectables& three = AddPart({32.0f, 0.55f, 0.0f}, PartStage::stage3);
    Frames(1);
    EXPECT_EQ(OutlineOf(one), glm::vec4(1.0f)) << "stage 1 keeps the template's colour";
    EXPECT_EQ(OutlineOf(three), three.outlineColorRed);
    refs_.magnet->UpgradePartStage(0);
    EXPECT_EQ(OutlineOf(three), three.outlineColorRed) << "stage2 is not enough";
    refs_.magnet->UpgradePartStage(0);
    EXPECT_EQ(OutlineOf(three), three.outlineColor);
}

TEST_F(CollectablesTest, PullMovesAFixedStepPerPhysicsStepAndCatchesWithinReach) {
    Build();
    Play();
    Collectables& c = AddPart({1.8f, 0.55f, 0.0f}, PartStage::stage1);
    for (int i = 0; i < 10 && !c.IsStarted(); ++i) Frames(1);
    ASSERT_TRUE(c.IsStarted());
    EXPECT_NEAR(c.PullStep(), 0.04f, 1e-6f) << "speed 2 over a 0.02 s physics step";
    const glm::vec3 p0 = c.transform().position();
    const int s0 = Steps();
    Frames(1);
    const int steps = Steps() - s0;
    ASSERT_GE(steps, 1);
    EXPECT_NEAR(glm::distance(c.transform().position(), p0), 0.04f * steps, 1e-4f);
    float d = -1.0f;
    const engine::EventToken t = Collectables::OnCollected.Subscribe(
        [&] { d = glm::distance(c.transform().position(), TargetOf(c)); });
    for (int i = 0; i < 200 && !c.IsCollected(); ++i) Frames(1);
    Collectables::OnCollected.Unsubscribe(t);
    ASSERT_TRUE(c.IsCollected());
    EXPECT_LT(d, 1.3f);
    EXPECT_GT(d, 1.3f - 0.05f) << "caught as soon as it is within reach, before it touches";
    EXPECT_EQ(refs_.magnet->collectedAmount, 1);
    EXPECT_EQ(c.transform().parent(), &refs_.magnet->parentCollected->transform());
    EXPECT_TRUE(director_->StageDone(0)) << "the director counted the pickup: its only stage-1 part";
}

TEST_F(CollectablesTest, PartsAboveTheMagnetsStageAndPartsOutOfPlayStayPut) {
    Build();
    Collectables& idle = AddPart({1.8f, 0.55f, 0.0f}, PartStage::stage1);
    Frames(30);
    EXPECT_FALSE(idle.IsStarted()) << "not in play";
    EXPECT_NEAR(idle.transform().position().x, 1.8f, 1e-6f);
    idle.transform().SetPosition({30.0f, 0.55f, 0.0f});  // out of reach: its pickup would raise the stage
    Frames(2);
    Play();
    Collectables& high = AddPart({-1.8f, 0.55f, 0.0f}, PartStage::stage2);
    Frames(30);
    EXPECT_FALSE(high.IsStarted());
    EXPECT_NEAR(high.transform().position().x, -1.8f, 1e-6f);
    // Leaving the volume does not settle a part the magnet cannot take.
    high.transform().SetPosition({-1.8f, 1.5f, 0.0f});
    refs_.vehicle->transform().SetPosition({20.0f, 0.0f, 0.0f});
    Frames(30);
    EXPECT_NEAR(high.transform().position().y, 1.5f, 1e-6f);
}

TEST_F(CollectablesTest, APartPulledButNotCaughtSettlesBack) {
    Build();
    Play();
    Collectables& c = AddPart({2.4f, 0.55f, 0.5f}, PartStage::stage1);
    for (int i = 0; i < 20 && !c.IsStarted(); ++i) Frames(1);
    ASSERT_TRUE(c.IsStarted());
    Frames(3);
    ASSERT_GT(c.transform().position().y, 0.56f) << "pulled up towards the carry point";
    refs_.vehicle->transform().SetPosition({-20.0f, 0.0f, 0.0f});  // the car drives off
    Frames(25);
    EXPECT_FALSE(c.IsCollected());
    EXPECT_NEAR(c.transform().localPosition().y, 0.55f, 1e-4f);
}

TEST_F(CollectablesTest, TwoPartsGetDifferentPullTargets) {
    Build();
    Collectables& a = AddPart({30.0f, 0.55f, 0.0f}, PartStage::stage1);
    Collectables& b = AddPart({32.0f, 0.55f, 0.0f}, PartStage::stage1);
    Frames(1);
    EXPECT_NE(a.RandomOffset(), b.RandomOffset());
    for (const Collectables* c : {&a, &b}) {
        EXPECT_LE(std::abs(c->RandomOffset().x), 0.5f);
        EXPECT_LE(std::abs(c->RandomOffset().y), 0.3f);
        EXPECT_EQ(c->RandomOffset().z, 0.0f);
    }
}

TEST_F(CollectablesTest, TutorialArrowShowsWithTheFirstHintAndGoesAtCollection) {
    Build();
    Collectables& c = AddPart({30.0f, 0.55f, 0.0f}, PartStage::stage1);
    engine::GameObject& arrow = scene_->CreateGameObject("Arrow", &c.transform());
    arrow.SetActive(false);
    c.arrow = &arrow;
    Frames(1);
    game::TutorialManager::Action_tutorial1.Raise();
    EXPECT_TRUE(arrow.activeSelf());
    game::TutorialManager::Action_tutorial1end.Raise();
    EXPECT_FALSE(arrow.activeSelf());
    game::TutorialManager::Action_tutorial1.Raise();
    Play();
    c.transform().SetPosition({1.5f, 0.55f, 0.0f});
    for (int i = 0; i < 200 && !c.IsCollected(); ++i) Frames(1);
    ASSERT_TRUE(c.IsCollected());
    EXPECT_FALSE(arrow.activeSelf());
}

TEST_F(CollectablesTest, TheShippedTutorialArrowShowsBobsAndHides) {
    Build();
    Collectables& c = AddPart({30.0f, 0.55f, 0.0f}, PartStage::stage1);
    engine::GameObject& arrow = game::content::BuildPartArrow(*scene_, &c.transform());
    c.arrow = &arrow;
    Frames(1);
    EXPECT_FALSE(arrow.activeSelf()) << "hidden until the first hint";
    game::TutorialManager::Action_tutorial1.Raise();
    ASSERT_TRUE(arrow.activeSelf());
    engine::Transform& bobbing = *arrow.transform().GetChild(0);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        low = std::min(low, bobbing.position().y);
        high = std::max(high, bobbing.position().y);
    }
    EXPECT_GT(high - low, 0.3f) << "it bobs over the part";
    EXPECT_GT(low, c.transform().position().y + 1.0f) << "above the part";
    game::TutorialManager::Action_tutorial1end.Raise();
    EXPECT_FALSE(arrow.activeSelf());
}

TEST_F(CollectablesTest, OnCollectedIsRaisedOncePerCollection) {
    Build();
    Play();
    int raised = 0;
    const engine::EventToken t = Collectables::OnCollected.Subscribe([&] { ++raised; });
    Collectables& c = AddPart({1.5f, 0.55f, 0.0f}, PartStage::stage1);
    for (int i = 0; i < 200 && !c.IsCollected(); ++i) Frames(1);
    Frames(10);
    Collectables::OnCollected.Unsubscribe(t);
    EXPECT_EQ(raised, 1);
}

TEST_F(CollectablesTest, ADroppedPartGoesBackUnderTheLevelItLayIn) {
    Build();
    engine::GameObject& level = scene_->CreateGameObject("Level");
    level.transform().SetPosition({0.0f, 0.0f, 5.0f});
    Collectables& c = AddPart({30.0f, 0.55f, 0.0f}, PartStage::stage1, 0.3f, &level.transform());
    Frames(1);
    refs_.magnet->Collected(c.gameObject());
    ASSERT_NE(c.transform().parent(), &level.transform());
    const glm::vec3 at = c.transform().position();
    c.MoveToDrop(nullptr);
    EXPECT_EQ(c.transform().parent(), &level.transform());
    EXPECT_NEAR(glm::distance(c.transform().position(), at), 0.0f, 1e-5f) << "world position kept";
}

TEST_F(CollectablesTest, MoveToDropJumpsShrinksAndSwitchesOffAfterASecond) {
    Build();
    Collectables& c = AddPart({30.0f, 0.55f, 0.0f}, PartStage::stage1);
    engine::GameObject& target = scene_->CreateGameObject("Target");
    target.transform().SetPosition({0.0f, 1.0f, 10.0f});
    Frames(1);
    refs_.magnet->Collected(c.gameObject());
    c.MoveToDrop(&target.transform());
    EXPECT_EQ(c.transform().parent(), nullptr);
    EXPECT_TRUE(c.IsDropping());
    Frames(20);  // 0.4 s: half way, above the straight line
    const glm::vec3 mid = c.transform().position();
    EXPECT_GT(mid.y, 1.5f) << "a jump, not a slide";
    Frames(21);  // 0.82 s
    EXPECT_NEAR(glm::distance(c.transform().position(), target.transform().position()), 0.0f, 1e-3f);
    EXPECT_NEAR(c.transform().localScale().x, 0.25f, 1e-4f);
    EXPECT_TRUE(c.gameObject().activeSelf());
    Frames(10);  // past 1 s
    EXPECT_FALSE(c.gameObject().activeSelf());
}

TEST_F(CollectablesTest, ADeactivatedPartNoLongerFollowsStageChanges) {
    Build();
    Collectables& c = AddPart({30.0f, 0.55f, 0.0f}, PartStage::stage2);
    Frames(1);
    c.gameObject().SetActive(false);
    refs_.magnet->UpgradePartStage(0);
    EXPECT_EQ(OutlineOf(c), c.outlineColorRed);
}

}  // namespace
