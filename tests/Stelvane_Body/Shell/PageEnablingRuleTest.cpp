/*
 * Checks the rule that turns the number of cameras and the webcam flag into a case, and that case
 * into a selectable list and three enabled flags.
 */
#include "Stelvane_Body/Shell/PageEnablingRule.h"

#include <gtest/gtest.h>

namespace {

using Rule = PageEnablingRule;

TEST(PageEnablingRuleTest, OneCameraInMassStorageModeOpensEveryPage) {
    struct Case {
        std::size_t cameras;
        bool webcam;
        Rule::Case decided;
        bool selectable;
        std::array<bool, 3> enabled;
    };
    // The count outranks the flag: three cameras with webcam set still give severalCameras. With
    // one camera the flag decides between allPages and statusOnly.
    for (const Case& c : {Case{0, false, Rule::Case::statusOnly, false, {true, false, false}},
                          Case{1, false, Rule::Case::allPages, true, {true, true, true}},
                          Case{1, true, Rule::Case::statusOnly, false, {true, false, false}},
                          Case{2, false, Rule::Case::severalCameras, false, {false, false, false}},
                          Case{3, true, Rule::Case::severalCameras, false, {false, false, false}}}) {
        const Rule::Case decided = Rule::decide(c.cameras, c.webcam);
        EXPECT_EQ(decided, c.decided) << c.cameras;
        EXPECT_EQ(Rule::isSelectable(decided), c.selectable);
        // The index is the item's place in the list, with the status page at 0.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Rule::isEnabled(decided, i), c.enabled[i]) << i;
    }
}

}  // namespace
