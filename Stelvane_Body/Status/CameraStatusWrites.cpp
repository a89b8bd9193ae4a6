/*
 * Turns a label, a team-sync group or a leader flag into command codes and payload bytes,
 * depending on which commands the camera's dictionary holds. Nothing is sent from here: the caller
 * gets plain values, and a missing command yields no write or leaves its step out. Each step also
 * says which field it changes and whether its failure ends the run.
 */
#include "Stelvane_Body/Status/CameraStatusWrites.h"

#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"

#include <cstdio>

namespace {

// "Ab" becomes "200410062": the count 2, then 0041 and 0062.
std::string hexForm(const std::string& label) {
    std::string text = std::to_string(UnicodeText::characterCount(label));
    for (const auto& scalar : CameraStatusWrites::userLabelHexScalars(label)) text += scalar;
    return text;
}

}  // namespace

bool CameraStatusWrites::takesHexFormLabel(const CommandDictionary& commands) {
    return !commands.contains("QXR_UTF8_USERLABEL") && commands.contains("QXR_UNICODE_USERLABEL");
}

std::vector<std::string> CameraStatusWrites::userLabelHexScalars(const std::string& label) {
    std::vector<std::string> texts;
    for (char32_t scalar : UnicodeText::scalars(label)) {
        char buffer[16];
        // Four digits are a minimum: a scalar above ffff takes five or six, which the buffer still
        // holds.
        std::snprintf(buffer, sizeof buffer, "%04x", static_cast<unsigned>(scalar));
        texts.emplace_back(buffer);
    }
    return texts;
}

std::optional<CameraStatusWrites::Write> CameraStatusWrites::labelWrite(const CommandDictionary& commands,
                                                                        const std::string& label) {
    if (takesHexFormLabel(commands)) {
        const std::string text = hexForm(label);
        // Seven four-digit characters take 1 + 28 = 29 bytes and fit in 32; eight take 33 and are
        // refused.
        if (text.size() > kPayloadSize) return std::nullopt;
        return Write{commands.at("QXR_UNICODE_USERLABEL"), NvUSBcmd::bytesOf(text)};
    }
    if (const auto code = commandCode(commands, "QXR_UTF8_USERLABEL")) return Write{*code, NvUSBcmd::bytesOf(label)};
    if (const auto code = commandCode(commands, "QXR_USERLABEL")) return Write{*code, NvUSBcmd::bytesOf(label)};
    return std::nullopt;
}

std::vector<CameraStatusWrites::Step> CameraStatusWrites::teamSyncSteps(const CommandDictionary& commands, int group) {
    std::vector<Step> steps;
    const auto teamSync = commandCode(commands, "QXR_TEAMSYNC");
    const auto teamSyncGroup = commandCode(commands, "QXR_TEAMSYNC_GROUP");
    const auto byte = static_cast<std::uint8_t>(group);
    if (group != 0) {
        // Enabling comes before the group, and its failure lets the group still be tried.
        if (teamSync) steps.push_back({{*teamSync, {1}}, "ENABLE", Field::teamSync, 1, false});
        if (teamSyncGroup) steps.push_back({{*teamSyncGroup, {byte}}, std::to_string(group), Field::teamSyncGroup, group, true});
        return steps;
    }
    if (teamSync) steps.push_back({{*teamSync, {0}}, "DISABLE", Field::teamSync, 0, false});
    if (teamSyncGroup) steps.push_back({{*teamSyncGroup, {0}}, "0", Field::teamSyncGroup, 0, false});
    // Switching off also clears the leader flag, as the last step.
    if (auto leader = leaderStep(commands, false)) steps.push_back(*leader);
    return steps;
}

std::optional<CameraStatusWrites::Step> CameraStatusWrites::leaderStep(const CommandDictionary& commands, bool leader) {
    const auto code = commandCode(commands, "QXR_BLE_TRIGGER_HOST");
    if (!code) return std::nullopt;
    const std::uint8_t value = leader ? 1 : 0;
    return Step{{*code, {value}}, std::string("Leader ") + (leader ? "ENABLE" : "DISABLE"), Field::leader, value, true};
}
