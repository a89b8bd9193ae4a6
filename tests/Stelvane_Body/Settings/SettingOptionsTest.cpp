#include "Stelvane_Body/Settings/SettingOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingOptions, TeamSyncGroupsAreOffThenOneToTen) {
    const std::vector<std::string> expected{"OFF", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_EQ(SettingOptions::teamSyncGroupOptions(), expected);
    EXPECT_EQ(&SettingOptions::teamSyncGroupOptions(), &SettingOptions::teamSyncGroupOptions());
}

}  // namespace
