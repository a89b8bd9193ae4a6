/*
 * Checks the rule for camera labels: how long one may be for a model, and what remains of typed
 * text and whether the field accepts it.
 */
#include "Stelvane_Body/Status/UserLabelRule.h"

#include <gtest/gtest.h>

namespace {

using Look = UserLabelRule::Look;

TEST(UserLabelRule, LimitPerModelAndForTheHexForm) {
    EXPECT_EQ(UserLabelRule::limit("QXREMV", false), 20u);
    EXPECT_EQ(UserLabelRule::limit("QXRAL", false), 25u);
    // A longer name that merely starts with "QXREMV" gets the general 25, so the match isn't by
    // prefix.
    EXPECT_EQ(UserLabelRule::limit("QXREMV2", false), 25u) << "only the exact name";
    EXPECT_EQ(UserLabelRule::limit("QXRAL", true), 7u);
}

TEST(UserLabelRule, WhatTypingLeavesAndHowTheFieldLooks) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    struct Case {
        std::string typed;
        std::size_t limit;
        UserLabelRule::Checked checked;
    };
    // Only accepted text is cut: "Cam_01_X" loses its eighth character at limit 7. Refused text
    // stays as typed, even the last two characters' worth of six bytes at limit 3.
    const Case cases[] = {
        {"Cam_01", 20, {"Cam_01", Look::accepted}},
        {"Cam 01", 20, {"Cam 01", Look::refused}},
        {"", 25, {"", Look::refused}},
        {"   ", 25, {"   ", Look::refused}},
        {letters, 25, {letters.substr(0, 25), Look::accepted}},
        {letters, 20, {letters.substr(0, 20), Look::accepted}},
        {"Cam_01_X", 7, {"Cam_01_", Look::accepted}},
        {"Caf\xc3\xa9", 25, {"Caf\xc3\xa9", Look::refused}},
        {"ab\xf0\x9f\x98\x80", 3, {"ab\xf0\x9f\x98\x80", Look::refused}},  // a character is never split
        {"Cam-1", 25, {"Cam-1", Look::refused}},
    };
    for (const Case& c : cases) EXPECT_EQ(UserLabelRule::check(c.typed, c.limit), c.checked) << c.typed;
}

}  // namespace
