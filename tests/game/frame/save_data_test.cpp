// The save record itself: defaults, member table, JSON view and setting members from text.
#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>

#include "game/frame/SaveData.h"
#include "save_test_util.h"

namespace {

// Checks the save record in memory, without a file. The field table is the common thread: it pairs
// each name and kind with a pointer to the member, and the tests use it to read defaults and to
// prove that the pointers do not overlap. The JSON view and the text setter are then checked
// against the same names and limits.
TEST(SaveData, NewRecordHoldsOnlyTheStartingMoney) {
    const game::SaveData d;
    EXPECT_FALSE(d.privacyPolicyAccepted);
    EXPECT_EQ(d.money, 200);
    EXPECT_EQ(d.upgradeLevels, nullptr);
    for (const game::SaveFieldInfo& f : game::SaveDataFields()) {
        // Money is left out because it starts at 200. The kind is tested first because the integer
        // pointer is used only for Int32 members.
        if (f.kind == game::SaveFieldKind::Int32 && f.name != "money") {
            EXPECT_EQ(d.*f.intField, 0) << f.name;
        }
    }
}

TEST(SaveData, MemberTableFollowsTheDeclaredOrder) {
    const std::vector<std::string>& expected = savetest::kMemberNames;
    const auto fields = game::SaveDataFields();
    ASSERT_EQ(fields.size(), expected.size());
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].name, expected[i]);
    EXPECT_EQ(fields[0].kind, game::SaveFieldKind::Boolean);
    EXPECT_EQ(fields[4].kind, game::SaveFieldKind::NullList);

    // Each member pointer reaches its own field (a wrong pointer would alias another one).
    game::SaveData d;
    // The twelve integers get 1000 to 1011 in table order. The flag and the list take no number,
    // so upg_TimeLvl, which follows the list, gets 1003 right after money's 1002.
    std::int32_t next = 1000;
    for (const game::SaveFieldInfo& f : fields)
        if (f.kind == game::SaveFieldKind::Int32) d.*f.intField = next++;
    EXPECT_EQ(d.levelStarts, 1000);
    EXPECT_EQ(d.level, 1001);
    EXPECT_EQ(d.money, 1002);
    EXPECT_EQ(d.upg_TimeLvl, 1003);
    EXPECT_EQ(d.canvasChange, 1011);
}

TEST(SaveData, JsonListsEveryMemberInOrder) {
    game::SaveData d;
    d.privacyPolicyAccepted = true;
    d.attemp = -3;
    const auto j = game::SaveDataToJson(d);
    ASSERT_EQ(j.size(), 14u);
    EXPECT_EQ(j.begin().key(), "privacyPolicyAccepted");
    EXPECT_EQ(j["privacyPolicyAccepted"], true);
    EXPECT_EQ(j["money"], 200);
    EXPECT_EQ(j["attemp"], -3);
    EXPECT_TRUE(j["upgradeLevels"].is_null());
    // The first and last keys show that declaration order is kept; sorted by name, attemp would
    // come first.
    EXPECT_EQ(std::prev(j.end()).key(), "canvasChange");
}

TEST(SaveData, SettingMembersFromText) {
    struct Case {
        const char* name;
        const char* value;
        bool ok;
    };
    // The whole text must match: both ends of the Int32 range pass and one above fails, spaces and
    // fractions are refused, and names and flag words are case-sensitive.
    const Case cases[] = {
        {"money", "1234", true},
        {"money", "-2147483648", true},
        {"money", "2147483647", true},
        {"money", "2147483648", false},
        {"money", "12a", false},
        {"money", "", false},
        {"money", " 5", false},
        {"money", "1.5", false},
        {"privacyPolicyAccepted", "true", true},
        {"privacyPolicyAccepted", "1", true},
        {"privacyPolicyAccepted", "yes", false},
        {"privacyPolicyAccepted", "TRUE", false},
        {"upgradeLevels", "null", true},
        {"upgradeLevels", "[1]", false},
        {"Money", "5", false},
        {"nosuch", "1", false},
    };
    for (const Case& c : cases) {
        game::SaveData d;
        // The copy shows that a refused value leaves every member as it was.
        const game::SaveData before = d;
        std::string error;
        EXPECT_EQ(game::SetSaveDataField(d, c.name, c.value, error), c.ok) << c.name << "=" << c.value;
        if (c.ok) {
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_FALSE(error.empty()) << c.name << "=" << c.value;
            EXPECT_EQ(d, before) << c.name << "=" << c.value;
        }
    }
    game::SaveData d;
    std::string error;
    ASSERT_TRUE(game::SetSaveDataField(d, "money", "-2147483648", error));
    EXPECT_EQ(d.money, INT32_MIN);
    ASSERT_TRUE(game::SetSaveDataField(d, "privacyPolicyAccepted", "1", error));
    EXPECT_TRUE(d.privacyPolicyAccepted);
    // The flag is true at this point, so this proves that false is written and not merely left at
    // its default.
    ASSERT_TRUE(game::SetSaveDataField(d, "privacyPolicyAccepted", "false", error));
    EXPECT_FALSE(d.privacyPolicyAccepted);
}

}  // namespace
