// The bot's view of a live scene feeds the invariant checks: a small scene built in code with the
// director, the magnet, a lying part and the level spawner, put into states that break (or keep) the
// build phase's invariants, read through Bot::Observe and judged by the checker.
#include <gtest/gtest.h>

#include "app/sim/Bot.h"
#include "app/sim/Invariants.h"
#include "app/sim/Thumb.h"
#include "frame_fixture.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/buildphase/Magnet.h"

namespace {

class SimProbe : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Built and woken, but no frame runs: the components' first-frame set-up (which would need the
        // whole game scene) never starts, so the test alone decides their state.
        LoadNow(1, [this](engine::Scene& scene) {
            director_ = &scene.CreateGameObject("GameManager").AddComponent<game::GameManager>();
            spawner_ = &scene.CreateGameObject("LevelSpawnManager").AddComponent<game::LevelSpawnManager>();
            magnet_ = &scene.CreateGameObject("Vehicle").AddComponent<game::Magnet>();
            part_ = &scene.CreateGameObject("Part").AddComponent<game::Collectables>();
        });
        ASSERT_EQ(game::GameManager::instance, director_);
        ASSERT_EQ(game::Magnet::Instance, magnet_);
        spawner_->levelCount = 12;
        spawner_->levelName = 3;
        thumb_ = std::make_unique<sim::Thumb>(*eng_, *platform_);
        bot_ = std::make_unique<sim::Bot>(*eng_, *thumb_, nullptr);
    }

    // Observes the scene and checks it; the failure text, empty while the invariants hold.
    std::string Judge() {
        sim::Snapshot s;
        EXPECT_TRUE(bot_->Observe(s));
        checker_.Check(s);
        return checker_.failure();
    }

    game::GameManager* director_ = nullptr;
    game::LevelSpawnManager* spawner_ = nullptr;
    game::Magnet* magnet_ = nullptr;
    game::Collectables* part_ = nullptr;
    std::unique_ptr<sim::Thumb> thumb_;
    std::unique_ptr<sim::Bot> bot_;
    sim::InvariantChecker checker_;
};

TEST_F(SimProbe, AnEmptyMagnetOnAKnownTemplateHolds) {
    EXPECT_EQ(Judge(), "");
}

TEST_F(SimProbe, APartStillLyingInTheCarriedListIsCaught) {
    // Handed over without ever being pulled in: it never marked itself collected.
    magnet_->Collected(part_->gameObject());
    ASSERT_EQ(magnet_->collectedAmount, 1);
    EXPECT_NE(Judge().find("both carried (entry 0) and lying"), std::string::npos) << checker_.failure();
}

TEST_F(SimProbe, ALoadCountThatDisagreesWithTheListIsCaught) {
    magnet_->collectedAmount = 2;  // nothing in the list
    EXPECT_NE(Judge().find("load count 2 but 0 parts carried"), std::string::npos) << checker_.failure();
}

TEST_F(SimProbe, ATemplateNumberPastTheLevelCountIsCaught) {
    spawner_->levelName = 13;  // "Levels/Level 13" of 12
    EXPECT_NE(Judge().find("level template 12 of 12"), std::string::npos) << checker_.failure();
}

TEST_F(SimProbe, NoDirectorNoObservation) {
    game::GameManager::instance = nullptr;
    sim::Snapshot s;
    EXPECT_FALSE(bot_->Observe(s));
    game::GameManager::instance = director_;
}

}  // namespace
