#pragma once

#include "CameraProtocol/QXRCommand.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the status page writes to a camera for its label, team sync and
// leader flag, worked out from the camera's command set alone.
class CameraStatusWrites {
public:
    static constexpr std::size_t kPayloadSize = 32;

    struct Write {
        std::uint8_t code = 0;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Write&) const = default;
    };

    // The team-sync setting a step changes once its write succeeds.
    enum class Field { teamSync, teamSyncGroup, leader };
    struct Step {
        Write write;
        std::string action;     // the usage event's "action"
        Field field;
        std::int64_t value;     // what the field becomes
        bool endsOnFailure;     // a failed write ends the operation
        bool operator==(const Step&) const = default;
    };

    // The camera's first label command is the hex form ("<count><%04x per scalar>").
    static bool takesHexFormLabel(const CommandDictionary& commands);
    // One "%04x" text per scalar of the label.
    static std::vector<std::string> userLabelHexScalars(const std::string& label);
    // By the first label command the camera has (UTF-8, hex form, plain).
    // Absent without one, or when the hex form would not fit in one payload
    // (it would be cut in the middle of a character).
    static std::optional<Write> labelWrite(const CommandDictionary& commands, const std::string& label);
    // The writes for a group (0: team sync off), in order.
    static std::vector<Step> teamSyncSteps(const CommandDictionary& commands, int group);
    // Absent when the camera has no leader command.
    static std::optional<Step> leaderStep(const CommandDictionary& commands, bool leader);
};
