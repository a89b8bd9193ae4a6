/*
 * Checks the arithmetic and the lookups behind the battery display without creating a view. The
 * mask's size follows from the gauge's width and a percentage, and the texts and pictures follow
 * from a reading that is either a percentage or one of five levels. The tests are tables of inputs
 * with their expected results, so a new reading or level is covered by a further row.
 */
#include "Stelvane_Body/Status/BatteryCapacity.h"
#include "Stelvane_Body/Status/BatteryMask.h"

#include <gtest/gtest.h>

namespace {

TEST(BatteryTest, TheMaskCoversTheEmptyShareOfTheBodyWithinIt) {
    struct Case {
        double width;
        int percentage;
        double mask;
    };
    // An empty battery masks three quarters of the width: 42 * 0.75 = 31.5. At 40 wide and 40 %,
    // the mask is 30 * 0.6 = 18. The extremes -128 and 255 are held to the range 0 to 100 like any
    // other value outside it.
    for (const Case& c : {Case{42, 100, 0}, Case{42, 0, 31.5}, Case{40, 40, 18}, Case{40, -1, 30}, Case{40, -128, 30},
                          Case{40, 200, 0}, Case{40, 255, 0}}) {
        EXPECT_NEAR(BatteryMask::width(c.width, c.percentage), c.mask, 1e-5) << c.percentage;
    }
    // The trailing offset is 15 % of the width, negative: 42 * 0.15 = 6.3.
    EXPECT_DOUBLE_EQ(BatteryMask::trailing(42), -6.3);
}

TEST(BatteryTest, ReadingsReadAsTheRowShowsThem) {
    struct Case {
        BatteryCapacity capacity;
        const char* state;
        const char* label;
    };
    // The text keeps a percentage as it was given, so -1 reads "-1%" although the mask treats it
    // as 0. The three charging levels share one label, and the state text tells them apart.
    for (const Case& c : {Case{BatteryCapacity::capacity(57), "57%", "57%"},
                          Case{BatteryCapacity::capacity(-1), "-1%", "-1%"},
                          Case{BatteryCapacity::level(BatteryLevel::full), "FULL", "Full"},
                          Case{BatteryCapacity::level(BatteryLevel::high), "HIGH", "Charging..."},
                          Case{BatteryCapacity::level(BatteryLevel::medium), "MEDIUM", "Charging..."},
                          Case{BatteryCapacity::level(BatteryLevel::low), "LOW", "Charging..."},
                          Case{BatteryCapacity::level(BatteryLevel::exhausted), "EXHAUSTED", "EXHAUSTED"}}) {
        EXPECT_EQ(c.capacity.stateText(), c.state);
        EXPECT_EQ(c.capacity.labelText(), c.label);
    }
}

TEST(BatteryTest, LevelsComeFromTheirCodes) {
    EXPECT_EQ(batteryLevel(0), BatteryLevel::full);
    EXPECT_EQ(batteryLevel(4), BatteryLevel::exhausted);
    // Codes run from 0 to 4; the first value past either end yields no level.
    EXPECT_EQ(batteryLevel(5), std::nullopt);
    EXPECT_EQ(batteryLevel(-1), std::nullopt);
}

TEST(BatteryTest, ChargingLevelsFadeTowardsTheNextLevelUp) {
    struct Case {
        BatteryLevel level;
        std::optional<std::string> image;
        std::optional<std::string> fadesTo;
        bool clears;
    };
    // A missing fadesTo means that the picture stands still. Exhausted has no picture at all, and
    // its clear flag asks for the contents to be emptied.
    for (const Case& c : {Case{BatteryLevel::full, "img_battery_level_full", {}, false},
                          Case{BatteryLevel::high, "img_battery_level_high", "img_battery_level_full", false},
                          Case{BatteryLevel::medium, "img_battery_level_medium", "img_battery_level_high", false},
                          Case{BatteryLevel::low, "img_battery_level_low", "img_battery_level_medium", false},
                          Case{BatteryLevel::exhausted, {}, {}, true}}) {
        const BatteryLevelPicture picture = levelPicture(c.level);
        EXPECT_EQ(picture.image, c.image);
        EXPECT_EQ(picture.fadesTo, c.fadesTo);
        EXPECT_EQ(picture.clearsContents, c.clears);
    }
}

}  // namespace
