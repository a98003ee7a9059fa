/*
 * Checks that event parameters behave as an ordered map with one entry per key.
 */
#include <gtest/gtest.h>

#include "game/analytics/EventParams.h"

namespace {

using game::EventParams;
using game::EventValue;

TEST(EventParams, KeepsInsertionOrderAndReplacesAnExistingKeyInPlace) {
    EventParams p;
    p.Set("b", 1).Set("a", "x").Set("c", 3);
    p.Set("a", 7);  // replaced where it stands, not moved to the end
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].first, "b");
    EXPECT_EQ(p[1].first, "a");
    EXPECT_EQ(p[1].second, EventValue{7});
    EXPECT_EQ(p[2].first, "c");
}

TEST(EventParams, InitializerListWithARepeatedKeyKeepsOneEntry) {
    // The last value wins but the first position stays: "k" remains at index 0 and now holds "s".
    EventParams p{{"k", EventValue{1}}, {"j", EventValue{2}}, {"k", EventValue{std::string("s")}}};
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p.Text("k"), "s");
    EXPECT_EQ(p[0].first, "k");
}

TEST(EventParams, TextOfIntegersStringsAndMissingValues) {
    EventParams p;
    p.Set("int", -42).Set("str", "False").Set("none", EventValue{});
    EXPECT_EQ(p.Text("int"), "-42");
    EXPECT_EQ(p.Text("str"), "False");
    EXPECT_EQ(p.Text("none"), "");
    // An empty value and an absent key both read as empty text; `Contains` and `Find` tell them
    // apart.
    EXPECT_TRUE(p.Contains("none"));
    EXPECT_EQ(p.Text("absent"), "");
    EXPECT_EQ(p.Find("absent"), nullptr);
}

}  // namespace
