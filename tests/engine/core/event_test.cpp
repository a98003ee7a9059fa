// Event<Args...>: raise order, changes during a raise, nested raises.
#include <memory>
#include <random>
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

// Removed subscribers are swept out in bulk: whatever order they leave in (first to last as a level
// unloads, last to first, at random, with subscribes and raises in between, some also during raises),
// the raises call exactly the subscribers a plain list would still hold, in subscription order.
TEST(Event, AnyOrderOfLeavingLeavesExactlyTheOthersInOrder) {
    struct Script {
        const char* name;
        unsigned seed;  // 0: scripted orders below
        int order;      // 0 first to last, 1 last to first, 2 every other then the rest
    };
    const Script scripts[] = {{"first to last", 0, 0}, {"last to first", 0, 1}, {"every other", 0, 2},
                              {"random 1", 1, 0},      {"random 2", 2, 0},     {"random 3", 3, 0}};
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        Event<int> event;
        std::vector<int> called;
        std::vector<std::pair<EventToken, int>> plain;  // the reference: live subscribers in order
        int next = 0;
        std::vector<std::pair<EventToken, int>> during;  // to leave during the next raise
        auto subscribe = [&] {
            const int who = next++;
            plain.push_back({event.Subscribe([&, who](int) {
                                 called.push_back(who);
                                 for (auto& [token, id] : during) event.Unsubscribe(token);
                                 during.clear();
                             }),
                             who});
        };
        auto leave = [&](std::size_t index) {
            event.Unsubscribe(plain[index].first);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(index));
        };
        auto check = [&] {
            called.clear();
            event.Raise(0);
            std::vector<int> expected;
            for (const auto& [token, who] : plain) expected.push_back(who);
            EXPECT_EQ(called, expected);
            EXPECT_EQ(event.subscriberCount(), plain.size());
        };
        for (int i = 0; i < 40; ++i) subscribe();
        if (script.seed == 0) {
            for (int round = 0; !plain.empty(); ++round) {
                std::size_t index = script.order == 0 ? 0 : plain.size() - 1;
                if (script.order == 2) index = std::min<std::size_t>(plain.size() - 1, std::size_t(round % 2 ? 0 : 1));
                leave(index);
                if (round % 7 == 0) check();
            }
        } else {
            std::mt19937 random(script.seed);
            for (int step = 0; step < 400; ++step) {
                const unsigned roll = random() % 10;
                if (roll < 4 && !plain.empty()) {
                    leave(random() % plain.size());
                } else if (roll < 6) {
                    subscribe();
                } else if (roll == 6 && plain.size() > 1) {
                    // Leaves while the event is being raised: still called in that raise, gone after.
                    const std::size_t index = random() % plain.size();
                    during.push_back(plain[index]);
                    std::vector<int> expected;
                    for (const auto& [token, who] : plain) expected.push_back(who);
                    plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(index));
                    called.clear();
                    event.Raise(0);
                    EXPECT_EQ(called, expected);
                } else {
                    check();
                }
            }
        }
        check();
    }
}

TEST(Event, ACallbackWhoseEndUnsubscribesAnotherLeavesTheListWhole) {
    Event<> event;
    std::vector<std::string> calls;
    EventToken b;
    // Its captured state unsubscribes `b` when it is destroyed, i.e. while `a` is being removed.
    struct OnDeath {
        std::function<void()> fn;
        ~OnDeath() {
            if (fn) fn();
        }
    };
    auto death = std::make_shared<OnDeath>();
    EventToken a = event.Subscribe([death, &calls] { calls.push_back("a"); });
    b = event.Subscribe([&calls] { calls.push_back("b"); });
    event.Subscribe([&calls] { calls.push_back("c"); });
    death->fn = [&] { event.Unsubscribe(b); };
    death.reset();
    event.Unsubscribe(a);
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
    EXPECT_EQ(event.subscriberCount(), 1u);
}

}  // namespace
