/*
 * Checks that annotation constructors fill the right members and that a table lookup matches whole
 * field names. A shared helper compares a built object with an expected record, while the constant
 * table is searched both by static assertions during compilation and by a test at run time.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "game/util/ConditionalHideAttribute.h"

namespace {

using game::ConditionalHideAttribute;
using game::FieldAnnotation;

constexpr std::string_view kSources[] = {"outline", "shadow"};
constexpr bool kInverseBools[] = {false, true};

// Annotations live in constant tables; this one is built at compile time.
constexpr FieldAnnotation kTable[] = {
    {"scaleCurve", ConditionalHideAttribute("ownCurve", true)},
    {"isBreakPoint", ConditionalHideAttribute("onlyAnimationList", true, true)},
    {"effectColor", ConditionalHideAttribute(kSources, kInverseBools, true, false)},
};
// Dereferencing null is not a constant expression, so losing this entry breaks the build.
static_assert(game::FindAnnotation(kTable, "scaleCurve")->ConditionalSourceField == "ownCurve");
static_assert(game::FindAnnotation(kTable, "missing") == nullptr);

// Filled by position: swapping the two counts or the two flags in a row still compiles.
struct Expect {
    std::string_view source;
    std::size_t sources, inverseBools;
    bool hide, inverse;
};

// EXPECT lets one call report several wrong members, and the trace label tells which construction
// produced them.
void Check(const ConditionalHideAttribute& a, const Expect& e, const char* label) {
    SCOPED_TRACE(label);
    EXPECT_EQ(a.ConditionalSourceField, e.source);
    EXPECT_EQ(a.ConditionalSourceFields.size(), e.sources);
    EXPECT_EQ(a.ConditionalSourceFieldInverseBools.size(), e.inverseBools);
    EXPECT_EQ(a.HideInInspector, e.hide);
    EXPECT_EQ(a.Inverse, e.inverse);
    // Never set by a constructor.
    EXPECT_EQ(a.ConditionalSourceField2, "");
    EXPECT_FALSE(a.UseOrLogic);
    EXPECT_FALSE(a.InverseCondition1);
    EXPECT_FALSE(a.InverseCondition2);
}

TEST(ConditionalHideAttribute, EachConstructorSetsItsFieldsAndLeavesTheRestAtDefaults) {
    Check(ConditionalHideAttribute("ownCurve"), {"ownCurve", 0, 0, false, false}, "source");
    Check(ConditionalHideAttribute("ownCurve", true), {"ownCurve", 0, 0, true, false}, "source, hide");
    Check(ConditionalHideAttribute("list", true, true), {"list", 0, 0, true, true}, "source, hide, inverse");
    Check(ConditionalHideAttribute(true), {"", 0, 0, true, false}, "hide");
    Check(ConditionalHideAttribute(false), {"", 0, 0, false, false}, "hide false");
    // The two flags are opposite here and in the next case, so mixing up their order fails.
    Check(ConditionalHideAttribute(kSources, kInverseBools, false, true), {"", 2, 2, false, true},
          "sources, inverse bools, hide, inverse");
    Check(ConditionalHideAttribute(kSources, true, false), {"", 2, 0, true, false}, "sources, hide, inverse");
}

// Array to bool is a standard conversion and outranks the user-defined one to std::string_view, so
// with just those two overloads "outline" would set HideInInspector and leave the source empty.
TEST(ConditionalHideAttribute, AStringLiteralNamesASourceFieldAndNeverBecomesAFlag) {
    // A literal converts to bool as readily as to a string; the source-field constructor must win.
    const ConditionalHideAttribute a("outline");
    EXPECT_EQ(a.ConditionalSourceField, "outline");
    EXPECT_FALSE(a.HideInInspector);
}

TEST(ConditionalHideAttribute, FieldTablesAreLookedUpByFieldName) {
    const ConditionalHideAttribute* a = game::FindAnnotation(kTable, "effectColor");
    ASSERT_NE(a, nullptr);
    // Guards the reads of index 1 below.
    ASSERT_EQ(a->ConditionalSourceFields.size(), 2u);
    EXPECT_EQ(a->ConditionalSourceFields[1], "shadow");
    EXPECT_TRUE(a->ConditionalSourceFieldInverseBools[1]);
    const ConditionalHideAttribute* b = game::FindAnnotation(kTable, "isBreakPoint");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Inverse);
    EXPECT_EQ(game::FindAnnotation(kTable, "scale"), nullptr);  // no prefix matches
}

}  // namespace
