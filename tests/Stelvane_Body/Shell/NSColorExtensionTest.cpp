/*
 * Checks that NSColorWithHex takes a "#" or "0x" prefix, keeps the low 24 bits as red, green and
 * blue, and throws std::invalid_argument for the malformed texts listed.
 */
#include "Stelvane_Body/Shell/NSColorExtension.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NSColorExtension, ReadsTheLow24BitsOfAPrefixedHexText) {
    struct Case {
        const char* hex;
        int red, green, blue;
    };
    // Digits beyond the low 24 bits are dropped: 0xFF007AFF loses its leading FF and gives 0, 122,
    // 255. Missing digits count as leading zeros, so 0x1 is a blue of 1.
    const Case cases[] = {
        {"#007aff", 0, 122, 255},
        {"0x007AFF", 0, 122, 255},
        {"#fff", 0, 15, 255},  // not expanded: 0x000FFF
        {"#ff007aff", 0, 122, 255},
        {"0x1", 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NSColorWithHex(c.hex, 1), NSColor::colorWithCalibratedRed(c.red / 255.0, c.green / 255.0,
                                                                            c.blue / 255.0, 1))
            << c.hex;
    }
    // 0.25 is exact in binary, so the float compares equal to the double.
    EXPECT_EQ(NSColorWithHex("#007aff", 0.25f).alphaComponent(), 0.25);
}

TEST(NSColorExtension, AnyOtherTextIsRefused) {
    for (const char* hex : {"0X007AFF", "007aff", "#", "0x", "", "#12g4", "0x#12", "# 07aff"}) {
        try {
            NSColorWithHex(hex, 1);
            ADD_FAILURE() << "accepted " << hex;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to parse color?");
        }
    }
}

}  // namespace
