/*
 * Checks how long a camera can still record, worked out from its model, its settings, the free
 * megabytes and, where the camera gives them, its own reserve and recording size. Each test feeds
 * literal inputs to one function and shares no state, so they can run in any order. They follow
 * the data backwards: first the seconds, then which firmware is asked for a report, how the
 * report's text becomes numbers, and last the number reader and the unit conversion beneath.
 */
#include "Stelvane_Body/Status/RemainingRecordingTime.h"

#include "Stelvane_Body/Status/DecimalNumber.h"

#include <gtest/gtest.h>

namespace {

using RRT = RemainingRecordingTime;
using Settings = RRT::Settings;
using Reported = RRT::Reported;

// The braces fill Settings with res before rec, the reverse of the parameters. Both are integers,
// so a swap would still compile and quietly test another case.
Settings settings(std::int64_t rec, std::int64_t res) { return {res, rec}; }

TEST(RemainingRecordingTimeTest, SecondsFollowTheModelTables) {
    struct Case {
        const char* model;
        std::optional<Settings> settings;
        double capacity;
        Reported reported;
        double seconds;
    };
    // The written-out quotients follow (capacity - reserve) / size * 180. KV7488 at 3000 with a
    // report of 1200 and 250 gives 1800 / 250 * 180 = 1296 seconds; with rec 1 the reserve is 600
    // instead, though the reported 250 still counts. A reported size of 0 falls back to the
    // model's own, as KV7454 shows with 2500 / 252. Too little space, an unknown model or a
    // lower-case name gives 0.
    const Case cases[] = {
        {"QXRAL", settings(0, 0), 10000, {}, 6000},
        {"QXRAL", settings(1, 1), 10000, {}, 9400.0 / 167 * 180},
        {"QXRAL", settings(0, 2), 10000, {}, 0},
        {"QXRAL", std::nullopt, 10000, {}, 9400.0 / 282 * 180},
        {"QXRDU", settings(0, 1), 1000, {}, 400 / 158.7 * 180},
        {"QXREMV", settings(0, 1), 5000, {}, 3840},
        {"QXREMV", settings(1, 1), 5000, {}, 4400.0 / 150 * 180},
        {"QXREMV", std::nullopt, 5000, {}, 2700.0 / 181 * 180},
        {"QXRKEV", settings(0, 2), 5000, {}, 3700.0 / 78 * 180},
        {"KV7482", settings(0, 3), 5000, {}, 3200 / 86.2 * 180},
        {"KV7486", settings(0, 4), 5000, {}, 3700.0 / 78 * 180},
        {"KV7486", settings(0, 5), 5000, {}, 0},
        {"KV7429", settings(0, 0), 2048, {1024, 100}, 1843.2},
        {"KV7428", settings(0, 0), 3000, {}, 3000.0 / 346 * 180},
        {"KV7428", settings(1, 1), 3000, {}, 2400.0 / 214 * 180},
        {"KV7426", std::nullopt, 3000, {}, 3000.0 / 346 * 180},
        {"KV7488", settings(0, 0), 3000, {}, 500},
        {"KV7488", settings(0, 0), 3000, {1200, 250}, 1800.0 / 250 * 180},
        {"KV7488", settings(1, 0), 3000, {1200, 250}, 2400.0 / 250 * 180},
        {"KV7488", settings(0, 9), 3000, {1200, 250}, 1800.0 / 250 * 180},
        {"KV7488", settings(0, 3), 3000, {}, 1700.0 / 84 * 180},
        {"KV7488", std::nullopt, 3000, {}, 700.0 / 252 * 180},
        {"KV7489", settings(0, 4), 3000, {}, 1700.0 / 32 * 180},
        {"KV7434", settings(0, 2), 3000, {}, 1700.0 / 84 * 180},
        {"KV7454", settings(1, 0), 3000, {}, 3000.0 / 252 * 180},
        {"KV7454", settings(1, 0), 3000, {500, 0}, 2500.0 / 252 * 180},
        {"KV7452", settings(0, 2), 3000, {}, 1200.0 / 219 * 180},
        {"QXRAL", settings(0, 0), 100, {}, 0},
        {"QXRIS", settings(0, -1), 10000, {}, 0},
        {"KV9999", settings(0, 0), 10000, {}, 0},
        {"qxral", settings(0, 0), 10000, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RRT::seconds(c.model, c.settings, c.capacity, c.reported), c.seconds, 1e-9)
            << c.model << " capacity " << c.capacity;
    }
}

TEST(RemainingRecordingTimeTest, OnlySomeModelsAndFirmwareReportTheirReserve) {
    struct Case {
        const char* model;
        std::optional<std::int64_t> firmware;
        bool reports;
    };
    // The limits are inclusive: KV7428 reports from 10009, not at 10008. An absent firmware means
    // no for KV7428 but not for KV7429, which needs no version.
    for (const Case& c : {Case{"KV7428", 10008, false}, Case{"KV7428", 10009, true}, Case{"KV7428", {}, false},
                          Case{"KV7429", {}, true}, Case{"KV7426", 99999, false}, Case{"KV7488", 10500, false},
                          Case{"KV7488", 10501, true}, Case{"KV7489", 99999, false}, Case{"KV7434", 10301, true},
                          Case{"KV7454", 899, false}, Case{"KV7452", 900, true}, Case{"QXRAL", 99999, false}}) {
        EXPECT_EQ(RRT::reportsReservedSpace(c.model, c.firmware), c.reports) << c.model;
    }
}

TEST(RemainingRecordingTimeTest, TheReportIsTwoWhollyDecimalParts) {
    struct Case {
        std::vector<std::string> parts;
        double reserve;
        double size;
    };
    // None, one or three parts give 0 for both values. Two parts are read independently, so "abc"
    // turns the reserve into 0 while the "100" beside it is kept.
    for (const Case& c : {Case{{"1024", "100"}, 1024, 100}, Case{{"abc", "100"}, 0, 100},
                          Case{{" 1024", "100"}, 0, 100}, Case{{"1024", ""}, 1024, 0}, Case{{"1", "2", "3"}, 0, 0},
                          Case{{"1200"}, 0, 0}, Case{{}, 0, 0}, Case{{"inf", "nan"}, 0, 0},
                          Case{{"0x10", "12.5"}, 0, 12.5}}) {
        const Reported reported = RRT::reported(c.parts);
        EXPECT_EQ(reported.reserve, c.reserve);
        EXPECT_EQ(reported.size, c.size);
    }
}

TEST(RemainingRecordingTimeTest, DecimalNumbersAreReadWhole) {
    EXPECT_EQ(decimalNumber("1.4"), 1.4);
    EXPECT_EQ(decimalNumber("+2"), 2);
    EXPECT_EQ(decimalNumber("-0.5"), -0.5);
    EXPECT_EQ(decimalNumber("1e3"), 1000);
    // A prefix that parses is not enough: "1.4.0" and "1.4 " are refused instead of being read as
    // 1.4, and so are the inf, nan and hex forms that strtod would accept.
    for (const char* text : {"", "x1.4", "1.4 ", " 1.4", "1.4.0", "inf", "nan", "0x1p3", "+-1", "+"})
        EXPECT_EQ(decimalNumber(text), std::nullopt) << text;
}

TEST(RemainingRecordingTimeTest, MegabytesAreBinary) { EXPECT_EQ(RRT::megabytes(3 * 1048576), 3); }

}  // namespace
