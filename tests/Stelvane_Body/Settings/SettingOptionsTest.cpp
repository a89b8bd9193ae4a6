/*
 * Pins the option lists and the resolution mapping behind the settings pop-ups. Positions matter
 * as much as titles, so the tests check list sizes and entries at fixed indexes. Localized entries
 * are compared with text built from the same LocalizedString lookups, so no translated word is
 * written out here.
 */
#include "Stelvane_Body/Settings/SettingOptions.h"

#include "Stelvane_Body/Common/LocalizedString.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingOptions, TeamSyncGroupsAreOffThenOneToTen) {
    const std::vector<std::string> expected{"OFF", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_EQ(SettingOptions::teamSyncGroupOptions(), expected);
    // Compares addresses, not contents: the list has to be one shared object returned by
    // reference, not a copy built for each call.
    EXPECT_EQ(&SettingOptions::teamSyncGroupOptions(), &SettingOptions::teamSyncGroupOptions());
}

TEST(SettingOptions, TimeZonesStandAtTheirRawValues) {
    const auto& zones = SettingOptions::timeZoneOptions();
    ASSERT_EQ(zones.size(), 39u);
    EXPECT_EQ(zones[0], "UTC-12:00");
    EXPECT_EQ(zones[23], "UTC+05:45");
    EXPECT_EQ(zones[27], "UTC+08:00");
    EXPECT_EQ(zones[38], "UTC+14:00");
}

TEST(SettingOptions, HoursAndUnitsAreMadeFromTheirFormats) {
    const auto& hours = SettingOptions::timeLapseHourOptions();
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(hours.front(), "00:00");
    EXPECT_EQ(hours.back(), "23:00");
    const std::string& seconds = LocalizedString::Str::text("Seconds");
    EXPECT_EQ(SettingOptions::bufferLengthOptions(),
              (SettingOptions::List{"30 " + seconds, "60 " + seconds, "90 " + seconds, "120 " + seconds}));
    EXPECT_EQ(SettingOptions::timeLapseIntervalOptions().front(), "5 " + seconds);
}

TEST(SettingOptions, ResolutionCasePicksThePowerSavingTitles) {
    const auto titles = SettingOptions::resolutionOptionTitles();
    ASSERT_EQ(titles.size(), 6u);
    EXPECT_EQ(titles[3], "1080P/30FPS " + LocalizedString::Str::text("(Power Saving)"));
    struct Case {
        long long resolution;
        bool powerSaving;
        int position;
    };
    // The flag splits 2 into positions 2 and 3, and 3 into 4 and 5. Values 0 and 1 keep their own
    // position even with the flag on, and the out-of-range 7 and -1 both land on 4.
    const Case cases[] = {{0, true, 0}, {1, true, 1}, {2, false, 2}, {2, true, 3}, {3, false, 4},
                          {3, true, 5}, {7, true, 4}, {-1, false, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(SettingOptions::resolutionCase(c.resolution, c.powerSaving), c.position) << c.resolution;
}

}  // namespace
