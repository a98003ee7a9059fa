/*
 * Checks the process-wide ad state. Tests set its static flags and continuations directly and then
 * call the static entry points: a reward runs its continuation once when `free` is set, and
 * interstitial and banner calls leave both continuations alone.
 */
#include <vector>

#include <gtest/gtest.h>

#include "analytics_test_util.h"
#include "game/analytics/AdScript.h"

namespace {

using game::AdScript;

class AdScriptTest : public ::testing::Test {
protected:
    // The state is static and outlives each test. Resetting afterwards matters too, because the
    // stored lambdas capture locals of the test by reference.
    AdScriptTest() { AdScript::ResetProcess(); }
    ~AdScriptTest() override { AdScript::ResetProcess(); }
};

TEST_F(AdScriptTest, StartsWithAdsOffAndNothingRegistered) {
    EXPECT_FALSE(AdScript::adsActive);
    EXPECT_FALSE(AdScript::isRewardReady);
    EXPECT_FALSE(AdScript::free);
    EXPECT_FALSE(AdScript::afterInter);
    EXPECT_FALSE(AdScript::onReward);
}

TEST_F(AdScriptTest, RewardWithoutFreeLeavesTheContinuationInPlace) {
    int runs = 0;
    AdScript::onReward = [&](bool) { ++runs; };
    AdScript::StartReward("shop");
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(AdScript::onReward);
}

TEST_F(AdScriptTest, FreeRewardWithoutContinuationDoesNothing) {
    AdScript::free = true;
    EXPECT_NO_THROW(AdScript::StartReward("shop"));
    EXPECT_FALSE(AdScript::onReward);
}

TEST_F(AdScriptTest, FreeRewardRunsTheContinuationOnceWithTrue) {
    AdScript::free = true;
    std::vector<bool> seen;
    AdScript::onReward = [&](bool earned) { seen.push_back(earned); };
    AdScript::StartReward("shop");
    // The first call used up the continuation, so this one finds nothing to run.
    AdScript::StartReward("shop");
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(AdScript::onReward);
}

TEST_F(AdScriptTest, AContinuationRegisteredByTheRewardSurvivesForTheNextOne) {
    AdScript::free = true;
    int second = 0;
    // `StartReward` has to empty the slot before it runs the continuation; clearing it afterwards
    // would wipe the one registered here.
    AdScript::onReward = [&](bool) { AdScript::onReward = [&](bool) { ++second; }; };
    AdScript::StartReward("a");
    ASSERT_TRUE(AdScript::onReward);
    AdScript::StartReward("b");
    EXPECT_EQ(second, 1);
}

TEST_F(AdScriptTest, PlaceholdersTouchNeitherContinuation) {
    int runs = 0;
    AdScript::afterInter = [&](bool) { ++runs; };
    AdScript::onReward = [&](bool) { ++runs; };
    AdScript::StartInterstitial("reload");
    AdScript::StartBanner();
    AdScript::StopBanner();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(AdScript::afterInter);
    EXPECT_TRUE(AdScript::onReward);
}

}  // namespace
