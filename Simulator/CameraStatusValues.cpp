/*
 * Keeps the label, held settings, reserved-space text and buzzer count that status commands read
 * or change. Handlers and getters share these values under one mutex, and the handlers point back
 * to this object, so it must outlive their use. The label is stored once as plain text and
 * converted to or from hex at the command's edge, so a write through one label command shows in
 * reads of the others.
 */
#include "Simulator/CameraStatusValues.h"

#include "Platform/Foundation/UnicodeText.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHexGroup = 4;

// The payload up to its first zero.
std::string payloadText(const Bytes& data) {
    return std::string(data.begin(), std::find(data.begin(), data.end(), std::uint8_t{0}));
}


// What the camera answers when the label is read in its hex form: two marker
// characters, then four hex digits per UTF-16 unit.
std::string hexForm(const std::string& label) {
    // "Ab" gives "FF00410062". A character outside the basic plane takes two UTF-16 units and so
    // two groups.
    const icu::UnicodeString characters = icu::UnicodeString::fromUTF8(label);
    std::string hex = "FF";
    for (int i = 0; i < characters.length(); ++i) {
        // Four digits and the closing zero; a UTF-16 unit needs no more.
        char group[5];
        std::snprintf(group, sizeof group, "%04x", static_cast<unsigned>(characters.charAt(i)));
        hex += group;
    }
    return hex;
}

}  // namespace

CameraStatusValues::CameraStatusValues(const CameraProfile& profile)
    : label_(profile.label), reservedSpace_(profile.document.value("reservedSpace", "")) {
    for (EnumSettings setting : kHeldSettings) {
        const auto held = profile.settings.find(setting);
        // Each held setting gets an entry, with -1 marking one the profile lacks.
        settings_[setting] = held == profile.settings.end() ? -1 : held->second;
    }
}

void CameraStatusValues::answer(CommandSetResponder& commands) {
    commands.on("QXR_UTF8_USERLABEL", labelCommand(false));
    commands.on("QXR_USERLABEL", labelCommand(false));
    commands.on("QXR_UNICODE_USERLABEL", labelCommand(true));
    for (EnumSettings setting : kHeldSettings) commands.on(commandName(setting), settingCommand(setting));
    commands.on("QXR_GET_RESERVEDSPACEANDSIZE", [this](const VendorCommand& command) {
        std::lock_guard lock(mutex_);
        VendorAnswer reply;
        if (command.kind != VendorCommand::Kind::Write) reply.data = terminated(reservedSpace_);
        return reply;
    });
    commands.on("QXR_FINDDEVICE", [this](const VendorCommand& command) {
        std::lock_guard lock(mutex_);
        // Only a write sounds the buzzer; reads are answered without counting.
        if (command.kind == VendorCommand::Kind::Write) ++buzzerCount_;
        return VendorAnswer{};
    });
}

CommandSetResponder::Handler CameraStatusValues::labelCommand(bool hex) {
    return [this, hex](const VendorCommand& command) {
        std::lock_guard lock(mutex_);
        VendorAnswer reply;
        if (command.kind == VendorCommand::Kind::Write) {
            const std::string written = payloadText(command.data);
            // The written hex form starts with a count, whereas the one read back starts with
            // "FF", so an answer cannot be written back unchanged.
            label_ = hex ? labelFromHexPayload(written) : written;
        } else {
            reply.data = terminated(hex ? hexForm(label_) : label_);
        }
        return reply;
    };
}

CommandSetResponder::Handler CameraStatusValues::settingCommand(EnumSettings setting) {
    return [this, setting](const VendorCommand& command) {
        std::lock_guard lock(mutex_);
        VendorAnswer reply;
        std::int64_t& value = settings_[setting];
        if (command.kind == VendorCommand::Kind::Write) {
            // Taken as a signed byte: 0xFF is stored as -1 and then reads as no value. An empty
            // write succeeds and keeps the old value.
            if (!command.data.empty()) value = static_cast<std::int8_t>(command.data[0]);
        } else {
            reply.data = {value < 0 ? VendorAnswer::kNoValue : static_cast<std::uint8_t>(value)};
        }
        return reply;
    };
}

std::string CameraStatusValues::label() const {
    std::lock_guard lock(mutex_);
    return label_;
}

std::int64_t CameraStatusValues::setting(EnumSettings setting) const {
    std::lock_guard lock(mutex_);
    const auto found = settings_.find(setting);
    return found == settings_.end() ? -1 : found->second;
}

void CameraStatusValues::setReservedSpace(std::string text) {
    std::lock_guard lock(mutex_);
    reservedSpace_ = std::move(text);
}

int CameraStatusValues::buzzerCount() const {
    std::lock_guard lock(mutex_);
    return buzzerCount_;
}

std::string CameraStatusValues::labelFromHexPayload(const std::string& payload) {
    // The count has as many digits as it needs; the rest is whole groups.
    std::size_t digits = 1;
    // The count's length has to be inferred, as the digits after it may be decimal too. In
    // "200410062" a count of 2 leaves eight characters, two groups, so one digit is right and the
    // label is "Ab". With a count of 10 and forty characters, two digits fit. Both cannot fit,
    // since the remainders differ by one and each would have to be a multiple of four.
    for (std::size_t d = 1; d <= 2 && d < payload.size(); ++d) {
        const std::string count = payload.substr(0, d);
        if (!std::all_of(count.begin(), count.end(), ::isdigit)) break;
        if ((payload.size() - d) == std::stoul(count) * kHexGroup) digits = d;
    }
    std::string label;
    // An incomplete last group is dropped, so a payload of eight scalars cut to 32 bytes yields
    // seven.
    for (std::size_t at = digits; at + kHexGroup <= payload.size(); at += kHexGroup) {
        unsigned scalar = 0;
        // A group that holds no hex number ends the label; what came before it is kept.
        if (std::sscanf(payload.substr(at, kHexGroup).c_str(), "%4x", &scalar) != 1) break;
        label += UnicodeText::fromScalar(static_cast<char32_t>(scalar));
    }
    return label;
}
