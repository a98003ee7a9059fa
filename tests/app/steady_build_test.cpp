// Steady build-phase play allocates nothing per frame: the bot drives the shipped game headless on a
// mid-game level (no tutorial, more parts than a long stretch can complete) through driving, pulling,
// carrying and dropping; once each of those has happened (pools and buffers warmed), the following
// frames of the same kinds must not call operator new.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "allocation_counter.h"
#include "app/sim/Sim.h"
#include "engine/core/Core.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/PlayerScript.h"

namespace {

// Level 6: past the tutorial levels, with enough parts that the robot is not completed while counting.
constexpr int kLevelIndex = 5;

enum Kind { kDriving, kPulling, kCarrying, kDropping, kKinds };
const char* const kKindNames[kKinds] = {"driving", "pulling", "carrying", "dropping"};

class SteadyBuild : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimOptions o;
        o.assetDir = MAGBOTS_ASSET_DIR;
        o.seed = 7;
        o.trace = std::getenv("MAGBOTS_SIM_TRACE") != nullptr;
        session_ = std::make_unique<sim::Session>(o, stdout);
        ASSERT_TRUE(session_->Boot()) << session_->error();
        ASSERT_TRUE(session_->StartLevel(kLevelIndex)) << session_->error();
        ASSERT_NE(game::Magnet::Instance, nullptr);
        ASSERT_NE(game::LevelTimer::Instance, nullptr);
        // Long enough to see several drops; the countdown is the game's, lengthened for the test, and
        // the robot never completes (that would end the build phase mid-count).
        game::LevelTimer::Instance->timer = 600.0f;
        ASSERT_NE(game::GameManager::instance, nullptr);
        game::GameManager::instance->TotalNeededParts = 1 << 20;
        session_->engine().activeScene().FindObjectsOfType<game::Collectables>(parts_);
        parts_.reserve(parts_.size());
    }

    // What the frame about to run will mostly be doing.
    Kind Classify() const {
        const game::Magnet& m = *game::Magnet::Instance;
        if (m.dropping()) return kDropping;
        for (const game::Collectables* c : parts_)
            if (c->IsStarted() && !c->IsCollected() && c->gameObject().activeInHierarchy()) return kPulling;
        if (m.collectedAmount > 0) return kCarrying;
        return kDriving;
    }

    std::unique_ptr<sim::Session> session_;
    std::vector<game::Collectables*> parts_;
};

TEST_F(SteadyBuild, DrivingPullingCarryingAndDroppingAllocateNothing) {
    int seen[kKinds] = {};
    int drops = 0;
    bool wasDropping = false, wasFull = false;
    // Warm-up: until every kind of frame has run, the magnet has been full (its message shown) and
    // three drops have finished.
    for (int frame = 0;
         frame < 60 * 120 && (drops < 3 || !wasFull || !seen[kDriving] || !seen[kPulling] || !seen[kCarrying]);
         ++frame) {
        const Kind k = Classify();
        ++seen[k];
        ASSERT_TRUE(session_->BuildFrame()) << session_->error();
        wasFull = wasFull || game::Magnet::Instance->isFull();
        const bool dropping = game::Magnet::Instance->dropping();
        if (wasDropping && !dropping) ++drops;
        wasDropping = dropping;
    }
    ASSERT_GE(drops, 3) << "the bot did not deliver three times";

    int counted[kKinds] = {};
    long allocations[kKinds] = {};
    // Frames in which the magnet's stage rose are events, not steady play: a new stage shows "Size UP!"
    // (a floating text from the pool, whose first use lays out its buffers) and may switch the form.
    // They are counted apart and printed, not held to zero.
    int riseFrames = 0;
    long riseAllocations = 0;
    drops = 0;
    for (int frame = 0; frame < 60 * 40 && !session_->BuildOver(); ++frame) {
        const Kind k = Classify();
        const game::PartStage stageBefore = game::Magnet::Instance->GetPartStage();
        long n = 0;
        {
            testsupport::CountAllocations counter;
            ASSERT_TRUE(session_->BuildFrame()) << session_->error();
            n = counter.count();
        }
        if (game::Magnet::Instance->GetPartStage() != stageBefore) {
            ++riseFrames;
            riseAllocations += n;
            continue;
        }
        ++counted[k];
        allocations[k] += n;
        const bool dropping = game::Magnet::Instance->dropping();
        if (wasDropping && !dropping) ++drops;
        wasDropping = dropping;
    }
    std::printf("stage rises while counting: %d frames, %ld allocations\n", riseFrames, riseAllocations);
    for (int k = 0; k < kKinds; ++k) {
        EXPECT_GT(counted[k], 0) << "no " << kKindNames[k] << " frame in the counted stretch";
        EXPECT_EQ(allocations[k], 0) << allocations[k] << " allocations over " << counted[k] << " "
                                     << kKindNames[k] << " frames";
    }
}

}  // namespace
