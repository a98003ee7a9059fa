// The goal arrow: the reminder while the magnet is full and the goal is far, steering mode, following
// with its offset, and a new object to follow.
#include <gtest/gtest.h>

#include "game/buildphase/QuestPointer.h"
#include "vehicle_fixture.h"

namespace {

using namespace vehicletest;
using game::QuestPointer;

class QuestTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        Build([this](engine::Scene& s) {
            goal_ = &s.CreateGameObject("Goal");
            goal_->transform().SetPosition({0.0f, 0.0f, 0.0f});
        });
        arrow_ = refs_.arrow;
        arrow_->targetPosition = &goal_->transform();
        refs_.magnet->SetCapacity(2);
    }
    bool Shown() const { return arrow_->arrow->activeSelf(); }
    void Fill() {
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& part = scene_->CreateGameObject("Carried");
            refs_.magnet->Collected(part);
        }
    }
    void VehicleAt(glm::vec3 p) { refs_.vehicle->transform().SetPosition(p); }
    // The arrow's pointing direction on the ground.
    glm::vec3 Pointing() const { return arrow_->transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }

    engine::GameObject* goal_ = nullptr;
    QuestPointer* arrow_ = nullptr;
};

TEST_F(QuestTest, ReminderShowsOnlyWithAFullMagnetFarFromTheGoal) {
    struct Case {
        const char* name;
        float distance;
        bool full;
        bool shown;
    };
    const Case cases[] = {
        {"far, not full", 40.0f, false, false},
        {"near, full", 15.0f, true, false},
        {"exactly 20, full", 20.0f, true, false},
        {"far, full", 40.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.full) Fill();
        VehicleAt({0.0f, 0.0f, -c.distance});
        Frames(2);
        EXPECT_EQ(Shown(), c.shown);
        TearDown();
        SetUp();
    }
}

TEST_F(QuestTest, ReminderTurnsTowardsTheGoal) {
    Fill();
    VehicleAt({-30.0f, 0.0f, -30.0f});
    Frames(120);
    ASSERT_TRUE(Shown());
    const glm::vec3 toGoal = glm::normalize(goal_->transform().position() - arrow_->transform().position());
    EXPECT_GT(glm::dot(Pointing(), toGoal), 0.99f);
}

TEST_F(QuestTest, FollowsTheVehicleFiveUnitsAhead) {
    VehicleAt({3.0f, 0.0f, 4.0f});
    Frames(1);
    EXPECT_EQ(arrow_->transform().position(), glm::vec3(3.0f, 0.0f, 9.0f));
}

TEST_F(QuestTest, SteeringKeepsTurningWhenCloseAndReminderNeverComesBack) {
    arrow_->StartArrow();
    EXPECT_TRUE(Shown());
    VehicleAt({6.0f, 0.0f, -8.0f});  // close to the goal, magnet empty
    Frames(120);
    EXPECT_TRUE(Shown()) << "steering does not hide the arrow";
    const glm::vec3 toGoal = glm::normalize(goal_->transform().position() - arrow_->transform().position());
    EXPECT_GT(glm::dot(Pointing(), toGoal), 0.99f);
    arrow_->StopArrow();
    EXPECT_FALSE(Shown());
    Fill();
    VehicleAt({0.0f, 0.0f, -40.0f});
    Frames(5);
    EXPECT_FALSE(Shown()) << "reminder mode ended at the first StartArrow";
    EXPECT_FALSE(arrow_->reminderMode());
}

TEST_F(QuestTest, ChangePlayerHoversNineAheadAtSmallerScale) {
    engine::GameObject& robot = scene_->CreateGameObject("Robot");
    robot.transform().SetPosition({-2.0f, 1.0f, 3.0f});
    arrow_->ChangePlayer(robot.transform());
    Frames(1);
    EXPECT_EQ(arrow_->transform().position(), glm::vec3(-2.0f, 1.0f, 12.0f));
    EXPECT_EQ(arrow_->transform().localScale(), glm::vec3(0.8f));
}

TEST_F(QuestTest, WithoutATargetItNeitherTurnsNorChangesVisibilityButStillFollows) {
    arrow_->targetPosition = nullptr;
    arrow_->arrow->SetActive(true);
    const glm::quat before = arrow_->transform().rotation();
    VehicleAt({7.0f, 0.0f, 0.0f});
    Frames(10);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(arrow_->transform().rotation(), before);
    EXPECT_EQ(arrow_->transform().position(), glm::vec3(7.0f, 0.0f, 5.0f));
}

TEST_F(QuestTest, ASecondArrowLeavesTheFirstInCharge) {
    scene_->CreateGameObject("Another").AddComponent<QuestPointer>();
    Frames(1);
    EXPECT_EQ(QuestPointer::Instance, arrow_);
}

}  // namespace
