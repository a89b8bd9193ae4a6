/*
 * Checks that the region is read from underscore and hyphen identifiers alike, and that a missing
 * or unknown region gives nullopt.
 */
#include "Platform/Foundation/Locale.h"

#include <gtest/gtest.h>

namespace {

TEST(Locale, RegionCodeAndItsTraditionalChineseName) {
    EXPECT_EQ(Locale("en_US").regionCode(), "US");
    EXPECT_EQ(Locale("zh-Hant-TW").regionCode(), "TW");
    EXPECT_EQ(Locale("en").regionCode(), std::nullopt);
    const Locale zhHant("zh-Hant");
    EXPECT_EQ(zhHant.localizedRegionName("TW"), "台灣");
    EXPECT_EQ(zhHant.localizedRegionName("US"), "美國");
    EXPECT_EQ(zhHant.localizedRegionName("Q9"), std::nullopt);
}

TEST(Locale, CurrentFollowsTheOverride) {
    Locale::setCurrentIdentifier("de_CH");
    EXPECT_EQ(Locale::current().regionCode(), "CH");
    // The override is static state, so it is withdrawn before other tests run.
    Locale::setCurrentIdentifier(std::nullopt);
}

}  // namespace
