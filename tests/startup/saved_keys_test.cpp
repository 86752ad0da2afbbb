/*
 * Checks that FindSavedKey turns a key's exact name into its table entry with the right value
 * type, and gives null for a name the table lacks.
 */
#include "startup/saved_keys.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(SavedKeysTest, LookupByNameGivesTheTypeOfTheTable) {
    struct Case {
        const char* name;
        SettingType type;
    };
    for (Case c : {Case{"Render", SettingType::Float}, Case{"Level", SettingType::Int},
                   Case{"Shapes", SettingType::Text}, Case{"LastRewardTime", SettingType::Text},
                   Case{"Internet_Must", SettingType::Int}, Case{"BonuslvlPlayed", SettingType::Int}}) {
        const SavedKeyInfo* k = FindSavedKey(c.name);
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_EQ(k->type, c.type) << c.name;
    }
    EXPECT_EQ(FindSavedKey("level"), nullptr);  // case-sensitive
    // Differs from the BonuslvlPlayed found above only in its small p.
    EXPECT_EQ(FindSavedKey("Bonuslvlplayed"), nullptr);
}


}  // namespace
}  // namespace fl
