// The end of the build phase in the shipped game: every carried part reaches the robot whatever ends
// the phase, the car and the countdown stay stopped once it has ended, and the arena (with its hint)
// begins promptly after the robot is complete.
#include <gtest/gtest.h>

#include "game/arena/Robot.h"
#include "game/buildphase/TutorialManager.h"
#include "game_scene_fixture.h"

namespace {

using game::GameManager;
using game::Magnet;
using game::PlayerScript;

// A player past the first level's tutorial, on the third level.
game::SaveData Seasoned() {
    game::SaveData s;
    s.level = 2;
    s.tutorial = 3;
    s.tutorial2 = 1;
    s.tutorial3 = 1;
    s.attemp = 1;
    return s;
}

class HandOverScene : public gamescenetest::GameSceneTest {
protected:
    // Frames until `done` holds, at most `seconds`; the game time that took.
    template <typename Pred>
    double TimeUntil(Pred done, double seconds) {
        const double start = eng_->time().time();
        while (!done() && eng_->time().time() - start < seconds) eng_->Tick();
        return eng_->time().time() - start;
    }
    game::Robot& PlayerRobot() {
        engine::GameObject* r = director().robot.get();
        EXPECT_NE(r, nullptr);
        return *r->GetComponent<game::Robot>();
    }
};

TEST_F(HandOverScene, EveryPartCarriedWhenTimeRunsOutIsDeliveredBeforeTheRobotIsBuilt) {
    for (int load : {1, 9, 26}) {
        SCOPED_TRACE(load);
        MakeEngine(MAGBOTS_ASSET_DIR);
        BootWith(Seasoned());
        StartPlay();
        CatchParts(load);
        ASSERT_LT(load, director().TotalNeededParts) << "the load alone must not complete the robot";
        RunOutOfTime();
        TimeUntil([&] { return director().isArena; }, 12.0);
        ASSERT_TRUE(director().isArena);
        EXPECT_EQ(director().collectedParts, load);
        EXPECT_EQ(Magnet::Instance->collectedAmount, 0);
        EXPECT_EQ(PlayerRobot().collected, load) << "the robot is built from every part the magnet held";
        EXPECT_EQ(PlayerRobot().neededPart, director().TotalNeededParts);
    }
}

TEST_F(HandOverScene, ACompletingDropDeliversTheRestAndTheCarAndCountdownStayStopped) {
    BootWith(Seasoned());
    StartPlay();
    director().TotalNeededParts = 4;
    CatchParts(9);
    platform_->QueueKey({'w', true});  // the player keeps steering through the drop
    DriveOntoDropArea();
    TimeUntil([&] { return director().robotComplete; }, 2.0);
    ASSERT_TRUE(director().robotComplete);
    PlayerScript& car = *PlayerScript::Instance;
    const glm::vec3 parked = car.transform().position();
    float timeLeft = game::LevelTimer::Instance->timer;
    int movableFrames = 0;
    while (car.gameObject().activeInHierarchy() && !director().isArena) {
        eng_->Tick();
        if (!car.gameObject().activeInHierarchy()) break;
        if (car.canPlayerMove) ++movableFrames;
        EXPECT_NEAR(glm::distance(car.transform().position(), parked), 0.0f, 1e-4f) << "the car drove on";
        EXPECT_GE(game::LevelTimer::Instance->timer, timeLeft) << "the countdown ran again";
        timeLeft = game::LevelTimer::Instance->timer;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(movableFrames, 0) << "frames in which the car could drive after the robot was complete";
    platform_->QueueKey({'w', false});
    TimeUntil([&] { return director().isArena; }, 12.0);
    EXPECT_EQ(director().collectedParts, 9) << "the parts beyond the need are delivered too";
    EXPECT_EQ(PlayerRobot().collected, 9);
}

TEST_F(HandOverScene, TheArenaBeginsSoonAfterTheCompletingDeliveryWithItsHintWhenTheRobotCanMove) {
    game::SaveData save;
    save.level = 0;
    save.tutorial = 2;  // the robot-complete and arena hints are still to come
    save.tutorial2 = 1;
    save.attemp = 2;
    BootWith(save);
    StartPlay();
    game::TutorialManager* tutorial = game::TutorialManager::Instance;
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->tutorialArena);
    director().TotalNeededParts = 3;
    CatchParts(3);
    DriveOntoDropArea();
    TimeUntil([&] { return director().robotComplete; }, 2.0);
    ASSERT_TRUE(director().robotComplete);
    bool hintBeforeMove = false;
    const double toArena = TimeUntil(
        [&] {
            if (tutorial->tutorialArena->activeSelf() && !director().isArena) hintBeforeMove = true;
            return director().isArena;
        },
        12.0);
    ASSERT_TRUE(director().isArena);
    EXPECT_LE(toArena, 4.0) << "seconds from the completing delivery to the robot's first move";
    EXPECT_GE(toArena, 2.5) << "the reveal still gets its moment";
    EXPECT_FALSE(hintBeforeMove) << "the arena hint showed while the robot could not move yet";
    EXPECT_TRUE(tutorial->tutorialArena->activeSelf()) << "the arena hint shows when the robot can move";
}

}  // namespace
