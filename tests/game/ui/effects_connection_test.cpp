// Connection checker: events while online and offline, their timing in game time, and the instance.
#include <vector>

#include "fit_fixture.h"
#include "game/ui/ConnectionChecker.h"

namespace fittest {
namespace {

using game::ConnectionChecker;

class ConnectionTest : public FitTest {
protected:
    // The handlers are added before any frame runs, so the counts cover everything from the first
    // frame on. The checker's object needs no image or canvas.
    ConnectionChecker& MakeChecker(int showInSeconds = 30) {
        engine::GameObject& go = scene().CreateGameObject("Connection");
        ConnectionChecker& c = go.AddComponent<ConnectionChecker>();
        c.showInSeconds = showInSeconds;
        c.onConnection.Subscribe([this] { ++online_; });
        c.onNoConnection.Subscribe([this] { offlineAt_.push_back(eng_->time().time()); });
        return c;
    }
    int online_ = 0;
    std::vector<double> offlineAt_;  // game time of each onNoConnection
};

TEST_F(ConnectionTest, OnlineRaisesEveryFrame) {
    ConnectionChecker& c = MakeChecker();
    EXPECT_EQ(ConnectionChecker::instance, &c);
    Frames(10);
    EXPECT_EQ(online_, 10);
    EXPECT_TRUE(c.connection);
    EXPECT_EQ(c.t, 0.0f);
    EXPECT_TRUE(offlineAt_.empty());
}

// Events fall at 30 s and 60 s, and the 5 s left over stay in t, which shows the clock starting
// again after each event. A frame of 1/64 s is exact in binary, so 4160 of them add up without
// rounding drift.
TEST_F(ConnectionTest, OfflineRepeatsEveryShowInSeconds) {
    platform_->SetInternetReachable(false);
    ConnectionChecker& c = MakeChecker(30);
    Frames(65 * 64);  // 65 s
    ASSERT_EQ(offlineAt_.size(), 2u);
    EXPECT_NEAR(offlineAt_[0], 30.0, 1e-6);
    EXPECT_NEAR(offlineAt_[1], 60.0, 1e-6);
    EXPECT_EQ(online_, 0);
    EXPECT_FALSE(c.connection);
    EXPECT_NEAR(c.t, 5.0f, 1e-4f);
}

TEST_F(ConnectionTest, ReconnectingRestartsTheOfflineClock) {
    ConnectionChecker& c = MakeChecker(30);
    platform_->SetInternetReachable(false);
    // Twenty seconds offline, one online frame, then twenty more. Without the reset the total
    // would pass 30 s and raise an event; with it the clock stands at 20 s, and the last ten
    // seconds bring the only one.
    Frames(20 * 64);
    platform_->SetInternetReachable(true);
    Frames(1);
    EXPECT_EQ(online_, 1);
    EXPECT_EQ(c.t, 0.0f);
    platform_->SetInternetReachable(false);
    Frames(20 * 64);
    EXPECT_TRUE(offlineAt_.empty());
    Frames(10 * 64);
    ASSERT_EQ(offlineAt_.size(), 1u);
}

TEST_F(ConnectionTest, OfflineClockRunsOnGameTime) {
    platform_->SetInternetReachable(false);
    MakeChecker(30);
    // At half speed 59 s of frames give 29.5 s of game time, just short of the interval. Two more
    // seconds make 30.5 s, just past it.
    eng_->time().timeScale = 0.5f;
    Frames(59 * 64);
    EXPECT_TRUE(offlineAt_.empty());
    Frames(2 * 64);
    EXPECT_EQ(offlineAt_.size(), 1u);
}

TEST_F(ConnectionTest, NonPositiveIntervalRaisesEveryOfflineFrame) {
    platform_->SetInternetReachable(false);
    MakeChecker(0);
    Frames(5);
    EXPECT_EQ(offlineAt_.size(), 5u);
}

// Calls the raising methods by hand in the wrong state as well as the right one. Each must stay
// silent unless the checker's own connection flag agrees.
TEST_F(ConnectionTest, EventsOnlyMatchTheirState) {
    ConnectionChecker& c = MakeChecker();
    Frames(1);
    ASSERT_TRUE(c.connection);
    c.NoConnection();
    EXPECT_TRUE(offlineAt_.empty());
    platform_->SetInternetReachable(false);
    // No frame runs after the platform goes offline, so the check is made by hand before the
    // events are tried. online_ then keeps the 1 from the single online frame.
    c.CheckConnection();
    c.Connection();
    EXPECT_EQ(online_, 1);
    c.NoConnection();
    EXPECT_EQ(offlineAt_.size(), 1u);
}

// A newer checker takes over the instance, and destroying it leaves null: the instance does not
// fall back to the first checker, though that one still exists.
TEST_F(ConnectionTest, InstanceIsTheLatestAndClearedWhenDestroyed) {
    ConnectionChecker& first = MakeChecker();
    ConnectionChecker& second = MakeChecker();
    EXPECT_EQ(ConnectionChecker::instance, &second);
    eng_->Destroy(second.gameObject());
    Frames(1);
    EXPECT_EQ(ConnectionChecker::instance, nullptr);
    (void)first;
}

}  // namespace
}  // namespace fittest
