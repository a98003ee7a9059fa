// Event<Args...>: raise order, changes during a raise, nested raises.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Event.h"

namespace {

using engine::Event;
using engine::EventToken;

// The tests subscribe callbacks that log their name and the raised value, then compare the log
// with the expected order. Changes made while a raise is running wait until the outermost raise
// ends: new subscribers are not called yet, and removed ones still are.
struct EventFixture : ::testing::Test {
    Event<int> event;
    std::vector<std::string> calls;
    // The callback outlives this call, so it keeps its own copy of the name. Add("a") followed by
    // Raise(1) logs "a1".
    EventToken Add(const std::string& name) {
        return event.Subscribe([this, name](int v) { calls.push_back(name + std::to_string(v)); });
    }
};

TEST_F(EventFixture, RaisesInSubscriptionOrderAndUnsubscribes) {
    EventToken a = Add("a");
    EventToken b = Add("b");
    Add("c");
    EXPECT_TRUE(a);
    EXPECT_NE(a, b);
    event.Raise(1);
    event.Unsubscribe(b);
    event.Unsubscribe(b);              // twice: no effect
    event.Unsubscribe(EventToken{});   // null token: no effect
    // Calling the event like a function raises it too, which gives "a2" and "c2".
    event(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
    EXPECT_EQ(event.subscriberCount(), 2u);
    event.Clear();
    EXPECT_TRUE(event.empty());
    event.Raise(3);
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(EventFixture, ChangesDuringARaiseTakeEffectAfterIt) {
    EventToken late;
    // Declared ahead of the first callback, which captures it by reference, and filled in before
    // the raise.
    EventToken b;
    event.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        if (v == 1) {
            late = Add("late");   // not called in this raise
            event.Unsubscribe(b); // still called in this raise
        }
    });
    b = Add("b");
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
    calls.clear();
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
}

TEST_F(EventFixture, UnsubscribingASubscriberAddedInTheSameRaise) {
    event.Subscribe([&](int) {
        EventToken t = Add("ghost");
        event.Unsubscribe(t);
    });
    event.Raise(1);
    calls.clear();
    event.Raise(2);
    // The message is only evaluated on failure, when calls has a first element to show.
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_EQ(event.subscriberCount(), 1u);
}

TEST_F(EventFixture, ClearDuringARaiseFinishesTheRaiseThenDropsEveryone) {
    event.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        if (v == 1) {
            event.Clear();
            Add("after-clear");  // subscribed after the clear: kept
        }
    });
    Add("b");
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
    calls.clear();
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"after-clear2"}));
}

TEST_F(EventFixture, NestedRaiseRunsEveryoneAndAppliesChangesAfterTheOutermost) {
    event.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        if (v == 1) {
            event.Raise(2);
            Add("late");
        }
    });
    Add("b");
    event.Raise(1);
    // The nested raise runs to its end inside the first callback, so "a2" and "b2" come before the
    // outer "b1". "late" is added after the nested raise but still within the outer one, so it has
    // to wait.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
    calls.clear();
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a3", "b3", "late3"}));
}

TEST(Event, SubscriberCanUnsubscribeItselfAndReferenceArgumentsPassThrough) {
    Event<std::string&> e;
    EventToken self;
    // The callback reads this by reference when it runs, by which time the token has been
    // assigned.
    self = e.Subscribe([&](std::string& s) {
        s += "x";
        e.Unsubscribe(self);
    });
    std::string text;
    e.Raise(text);
    e.Raise(text);
    EXPECT_EQ(text, "x");
    EXPECT_TRUE(e.empty());
}

}  // namespace
