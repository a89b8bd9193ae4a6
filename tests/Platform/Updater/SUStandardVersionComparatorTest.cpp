/*
 * Compares pairs of version strings in both directions, so the order must also be consistent when
 * the sides are swapped.
 */
#include "Platform/Updater/SUStandardVersionComparator.h"

#include <gtest/gtest.h>

namespace {

TEST(SUStandardVersionComparator, OrdersVersionsAsPeopleReadThem) {
    struct Case {
        const char* a;
        const char* b;
        std::strong_ordering expected;
    };
    // Parts compare as numbers from the left: 2.1.0 beats 2.0.10 because 1 > 0 settles it before
    // the last part. Letters mark a version before the plain one, and the long row of nines
    // exceeds a 64-bit integer.
    const Case cases[] = {
        {"1.10", "1.9", std::strong_ordering::greater},
        {"2.1.0", "2.0.10", std::strong_ordering::greater},
        {"2.0.0", "2.0.0", std::strong_ordering::equal},
        {"1.2", "1.2.0", std::strong_ordering::equal},
        {"007", "7", std::strong_ordering::equal},
        {"1.0b2", "1.0", std::strong_ordering::less},
        {"1.0b2", "1.0b10", std::strong_ordering::less},
        {"1.0a", "1.0b", std::strong_ordering::less},
        {"1.0.1", "1.0b5", std::strong_ordering::greater},
        {"1.0", "1.0.0b1", std::strong_ordering::greater},
        {"99999999999999999999999", "1", std::strong_ordering::greater},
        {"", "0", std::strong_ordering::equal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SUStandardVersionComparator::compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Comparing 0 with an ordering reverses it: less becomes greater and equal stays.
        EXPECT_EQ(SUStandardVersionComparator::compare(c.b, c.a), 0 <=> c.expected) << c.b << " vs " << c.a;
    }
}

}  // namespace
