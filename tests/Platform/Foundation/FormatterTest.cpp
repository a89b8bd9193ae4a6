/*
 * Compares the output of the formatters and the regular expression wrapper with fixed
 * expectations, mostly as tables of input and shown text. The default formatter settings are
 * covered first, then a duration formatter with fewer units allowed. Input that has no sensible
 * text gives nullopt instead of a made-up string. The user name is checked against the system's
 * own account entry.
 */
#include "Platform/Foundation/NSByteCountFormatter.h"
#include "Platform/Foundation/NSDateComponentsFormatter.h"
#include "Platform/Foundation/NSRegularExpression.h"
#include "Platform/Foundation/NSUserName.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Units step by 1000, and larger units show more decimals: none for KB, up to one for MB, up to
// two from GB on, with trailing zeros dropped. The unit depends on the rounded value: 999'950'000
// is 999.95 MB, which rounds to 1000.0 MB and so becomes 1 GB.
TEST(FormatterTest, ByteCountsInFileStyle) {
    const struct {
        std::int64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},  // halves away from zero
        {999'499, "999 KB"},
        {999'500, "1 MB"},  // never "1000 KB"
        {1'000'000, "1 MB"},
        {1'250'000, "1.3 MB"},
        {1'240'000, "1.2 MB"},
        {10'000'000, "10 MB"},
        {999'950'000, "1 GB"},
        {1'500'000'000, "1.5 GB"},
        {1'234'567'890, "1.23 GB"},
        {21'474'836'480, "21.47 GB"},  // 20 GiB
        {64'000'000'000, "64 GB"},
        {2'005'000'000'000, "2.01 TB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
        {-1'500'000, "-1.5 MB"},
    };
    const NSByteCountFormatter formatter;
    for (const auto& c : cases) EXPECT_EQ(formatter.stringFromByteCount(c.bytes), c.shown) << c.bytes;
}

// Seconds are cut off, not rounded, and units that are zero are left out unless nothing else
// remains: 7259 is 2h 0m 59s and shows as "2h". The sign goes in front once, and -30 cuts to zero
// without one.
TEST(FormatterTest, HoursAndMinutesAbbreviatedSecondsDropped) {
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {
        {6000, "1h 40m"},
        {3840, "1h 4m"},
        {0, "0m"},
        {59.9, "0m"},
        {60, "1m"},
        {1843.2, "30m"},  // 30.72 minutes: not rounded up
        {3600, "1h"},
        {7259, "2h"},
        {7260, "2h 1m"},
        {-6000, "-1h 40m"},
        {-30, "0m"},
        {36'000'000, "10,000h"},
    };
    const NSDateComponentsFormatter formatter;
    for (const auto& c : cases) EXPECT_EQ(formatter.stringFromTimeInterval(c.seconds), c.shown) << c.seconds;
    // 1e300 is finite but far beyond any integer count of minutes, so it is treated like NaN and
    // the infinities.
    for (double none : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300})
        EXPECT_EQ(formatter.stringFromTimeInterval(none), std::nullopt) << none;

    NSDateComponentsFormatter minutesOnly;
    // Without hours the whole interval goes into minutes: 6000 / 60 = 100.
    minutesOnly.allowedUnits = NSDateComponentsFormatter::NSCalendarUnitMinute;
    EXPECT_EQ(minutesOnly.stringFromTimeInterval(6000), "100m");
    NSDateComponentsFormatter nothing;
    nothing.allowedUnits = 0;
    EXPECT_EQ(nothing.stringFromTimeInterval(6000), std::nullopt);
}

TEST(FormatterTest, RegularExpressionsInTheSystemsSyntaxCountCharacters) {
    std::string error;
    const auto label = NSRegularExpression::initWithPattern("[^\\u0030-\\u0039\\u0041-\\u005A\\u0061-\\u007A\\u005F]", error);
    ASSERT_TRUE(label) << error;
    EXPECT_EQ(label->numberOfMatchesInString("Cam_01"), 0U);
    EXPECT_EQ(label->numberOfMatchesInString(""), 0U);
    EXPECT_EQ(label->numberOfMatchesInString("Cam 01!"), 2U);
    EXPECT_EQ(label->numberOfMatchesInString("K\u00E4m\U0001F600"), 2U);  // two characters, six bytes
    EXPECT_EQ(label->firstMatchInString("ab\u00E4c"), "\u00E4");
    EXPECT_EQ(label->firstMatchInString("abc"), std::nullopt);

    // The underscore is not in this set, so here it counts as a match.
    const auto password = NSRegularExpression::initWithPattern("[^A-Za-z0-9]", error);
    ASSERT_TRUE(password);
    EXPECT_EQ(password->numberOfMatchesInString("Abc123"), 0U);
    EXPECT_EQ(password->numberOfMatchesInString("Abc_123"), 1U);

    EXPECT_EQ(NSRegularExpression::initWithPattern("[a-", error), std::nullopt);
    EXPECT_EQ(error, "The value \u201C[a-\u201D is invalid.");
}

TEST(FormatterTest, UserNameIsTheLoginNameOfTheProcess) {
    // getpwuid returns null when the user has no entry; the expected name is then empty.
    const passwd* entry = getpwuid(getuid());
    EXPECT_EQ(NSUserName(), entry && entry->pw_name ? entry->pw_name : "");
}

}  // namespace
