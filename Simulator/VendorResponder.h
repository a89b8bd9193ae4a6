#pragma once

#include "Platform/Foundation/Clock.h"
#include "Simulator/VendorCommand.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the camera answers one vendor command.
struct VendorAnswer {
    enum class Outcome {
        Good,            // task complete, status GOOD
        CheckCondition,  // the camera rejects the command
        NoAnswer,        // the task never ends (the host's time-out ends it)
        LeaveBus,        // the camera leaves the bus instead of answering
        LeaveAfterStatus,  // good, and the camera leaves once it has told the status
    };

    Outcome outcome = Outcome::Good;
    std::vector<std::uint8_t> data;  // a read's answer; shorter than asked is allowed
    // How long the command runs once started (its status shows running);
    // absent: it never finishes.
    std::optional<Duration> runsFor = Duration::zero();

    // The byte the camera reads for a value it does not hold.
    static constexpr std::uint8_t kNoValue = 0xFF;

    // The camera rejects the command.
    static VendorAnswer refused() { return VendorAnswer{Outcome::CheckCondition}; }
};

// A text answer as the camera sends it: its bytes and a closing zero.
inline std::vector<std::uint8_t> terminated(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Something that knows the answers to vendor commands: a test's script, or
// the firmware of a camera model.
class VendorResponder {
public:
    virtual ~VendorResponder() = default;
    // Absent when the command is not this responder's to answer.
    virtual std::optional<VendorAnswer> respond(const VendorCommand& command) = 0;
    // The camera lost its power: it was taken off the bus.
    virtual void unplugged() {}
};
