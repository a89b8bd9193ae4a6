/*
 * Checks how a new label, team sync group or leader state becomes commands for a camera. What is
 * sent depends on the camera's command dictionary: the same request gives different codes, a
 * different encoding or nothing at all, depending on the names it holds. A label yields at most
 * one write, while a team sync change yields a list of steps whose order is part of the result. No
 * camera is involved; the tests compare the values returned.
 */
#include "Stelvane_Body/Status/CameraStatusWrites.h"

#include <gtest/gtest.h>

namespace {

using Write = CameraStatusWrites::Write;
using Step = CameraStatusWrites::Step;
using Field = CameraStatusWrites::Field;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(CameraStatusWrites, HexScalarsAreFourDigitsAtLeast) {
    EXPECT_EQ(CameraStatusWrites::userLabelHexScalars("AB"), (std::vector<std::string>{"0041", "0042"}));
    // The label is split into code points, not bytes: the two UTF-8 bytes of the first character
    // give one scalar, and the four of the second give one with five digits. Four digits are a
    // minimum, not a fixed width.
    EXPECT_EQ(CameraStatusWrites::userLabelHexScalars("é😀"), (std::vector<std::string>{"00e9", "1f600"}));
    EXPECT_TRUE(CameraStatusWrites::userLabelHexScalars("").empty());
}

TEST(CameraStatusWrites, TheLabelGoesByTheFirstLabelCommandOfTheSet) {
    // The UTF-8 command wins over the Unicode one, and that over the plain one, so each dictionary
    // drops the command preferred in the one before.
    const CommandDictionary utf8{{"QXR_UTF8_USERLABEL", 0x58}, {"QXR_UNICODE_USERLABEL", 0x45}, {"QXR_USERLABEL", 0x38}};
    const CommandDictionary unicode{{"QXR_UNICODE_USERLABEL", 0x45}, {"QXR_USERLABEL", 0x38}};
    const CommandDictionary plain{{"QXR_USERLABEL", 0x38}};
    const CommandDictionary none{{"QXR_FINDDEVICE", 0x40}};
    struct Case {
        const CommandDictionary* commands;
        std::string label;
        std::optional<Write> write;
    };
    // The Unicode form is the number of characters followed by their hex scalars as text: "AB"
    // gives "2", "0041", "0042". Seven characters take 1 + 7 * 4 = 29 bytes. The other two
    // commands carry the label's bytes unchanged.
    const Case cases[] = {
        {&utf8, "Cam_01", Write{0x58, bytes("Cam_01")}},
        {&utf8, "Kamera\xc3\xa9", Write{0x58, bytes("Kamera\xc3\xa9")}},
        {&unicode, "AB", Write{0x45, bytes("200410042")}},
        {&unicode, "Cam_01_", Write{0x45, bytes("700430061006d005f00300031005f")}},  // 7 characters: 29 bytes
        {&unicode, "Cam_01_X", std::nullopt},  // 8 characters: 34 bytes, more than one payload
        {&plain, "Cam_01", Write{0x38, bytes("Cam_01")}},
        {&none, "Cam_01", std::nullopt},
        {nullptr, "Cam_01", std::nullopt},
    };
    const CommandDictionary empty;
    // A null pointer in a case stands for a camera with an empty dictionary.
    for (const Case& c : cases)
        EXPECT_EQ(CameraStatusWrites::labelWrite(c.commands ? *c.commands : empty, c.label), c.write) << c.label;
}

TEST(CameraStatusWrites, TeamSyncAndLeaderStepsInTheirOrder) {
    const CommandDictionary all{{"QXR_TEAMSYNC", 0x24}, {"QXR_TEAMSYNC_GROUP", 0x25}, {"QXR_BLE_TRIGGER_HOST", 0x2A}};
    const CommandDictionary noLeader{{"QXR_TEAMSYNC", 0x74}, {"QXR_TEAMSYNC_GROUP", 0x75}};
    const CommandDictionary groupOnly{{"QXR_TEAMSYNC_GROUP", 0x75}};
    const CommandDictionary leaderOnly{{"QXR_BLE_TRIGGER_HOST", 0x2A}};
    struct Case {
        const char* name;
        // A temporary bound here by brace initialisation lives as long as the case, which lets the
        // last row pass an empty dictionary in place.
        const CommandDictionary& commands;
        int group;
        std::vector<Step> steps;
    };
    // A step is left out when its command is missing, and the others keep their order. Switching
    // off also disables the leader, even if that is the one command known, while joining a group
    // leaves the leader alone. The closing flag does not simply mark the last step: without a
    // leader command, switching off ends on false.
    const Case cases[] = {
        {"group 3", all, 3,
         {{{0x24, {1}}, "ENABLE", Field::teamSync, 1, false}, {{0x25, {3}}, "3", Field::teamSyncGroup, 3, true}}},
        {"group 10, group command only", groupOnly, 10, {{{0x75, {10}}, "10", Field::teamSyncGroup, 10, true}}},
        {"off", all, 0,
         {{{0x24, {0}}, "DISABLE", Field::teamSync, 0, false},
          {{0x25, {0}}, "0", Field::teamSyncGroup, 0, false},
          {{0x2A, {0}}, "Leader DISABLE", Field::leader, 0, true}}},
        {"off without leader", noLeader, 0,
         {{{0x74, {0}}, "DISABLE", Field::teamSync, 0, false}, {{0x75, {0}}, "0", Field::teamSyncGroup, 0, false}}},
        {"group 2 on a leader-only set", leaderOnly, 2, {}},
        {"off on a leader-only set", leaderOnly, 0, {{{0x2A, {0}}, "Leader DISABLE", Field::leader, 0, true}}},
        {"empty set", CommandDictionary{}, 4, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CameraStatusWrites::teamSyncSteps(c.commands, c.group), c.steps) << c.name;

    EXPECT_EQ(CameraStatusWrites::leaderStep(all, true), (Step{{0x2A, {1}}, "Leader ENABLE", Field::leader, 1, true}));
    EXPECT_EQ(CameraStatusWrites::leaderStep(noLeader, true), std::nullopt);
}

}  // namespace
