/*
 * Holds a simulated camera's settings and time zone, and answers the commands that read, write and
 * reset them. Registered handlers and direct getters work on the same two values under one mutex.
 * The handlers point back to the store, which must therefore outlive their use.
 */
#include "Simulator/CameraSettingsStore.h"

#include "CameraProtocol/TimeLapseCodec.h"

#include <algorithm>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kWordSize = 4;

// 0x01020304 becomes 04 03 02 01.
Bytes littleEndian(std::uint32_t word) {
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word >> 16),
            static_cast<std::uint8_t>(word >> 24)};
}

std::optional<std::uint32_t> writtenWord(const Bytes& data) {
    // Too short a payload holds no word; bytes past the fourth are ignored.
    if (data.size() < kWordSize) return std::nullopt;
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

// "+05:30": the camera takes any offset a computer may have (the time sync
// sends the computer's own), also one that is none of its zones.
bool isOffsetText(std::string_view text) {
    const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    // The length is tested first, which keeps the digit lookups in range. Only the shape counts:
    // "+99:99" passes, "+8:00" does not.
    return text.size() == 6 && (text[0] == '+' || text[0] == '-') && digit(1) && digit(2) && text[3] == ':' &&
           digit(4) && digit(5);
}

}  // namespace

// The profile is kept by reference for the option checks and the reset, so it must outlive the
// store; the current values are copies.
CameraSettingsStore::CameraSettingsStore(const CameraProfile& profile)
    : profile_(profile), settings_(profile.settings), timeZone_(profile.timeZone) {}

void CameraSettingsStore::answer(CommandSetResponder& commands, std::span<const EnumSettings> skipped) {
    for (EnumSettings setting : allCases<EnumSettings>()) {
        if (std::ranges::count(skipped, setting)) continue;
        commands.on(commandName(setting),
                    setting == EnumSettings::TIME_ZONE ? timeZoneCommand() : settingCommand(setting));
    }
    commands.on("QXR_RESET", [this](const VendorCommand& command) {
        // Reads of the command change nothing. resetToDefaults takes the lock itself.
        if (command.kind == VendorCommand::Kind::Write) resetToDefaults();
        return VendorAnswer{};
    });
}

void CameraSettingsStore::resetToDefaults() {
    std::lock_guard lock(mutex_);
    // Replaces the whole map, so a setting the profile has no value for loses one written since.
    settings_ = profile_.settings;
    timeZone_ = profile_.timeZone;
}

CommandSetResponder::Handler CameraSettingsStore::settingCommand(EnumSettings setting) {
    return [this, setting](const VendorCommand& command) {
        std::lock_guard lock(mutex_);
        VendorAnswer reply;
        if (command.kind == VendorCommand::Kind::Write) {
            const auto word = writtenWord(command.data);
            // Tested before storing, so a refused write leaves the old value in place.
            if (!word || !profile_.isOption(setting, *word)) return VendorAnswer::refused();
            settings_[setting] = *word;
            return reply;
        }
        const auto held = settings_.find(setting);
        // The time lapse is read back as a full word, the other settings as one byte, which keeps
        // just the low eight bits: 300 would read as 44. Each form has its own answer for a
        // missing value.
        if (setting == EnumSettings::TIME_LAPSE)
            reply.data = littleEndian(held == settings_.end() ? kTimeLapseNotSet : static_cast<std::uint32_t>(held->second));
        else
            reply.data = {held == settings_.end() ? VendorAnswer::kNoValue : static_cast<std::uint8_t>(held->second)};
        return reply;
    };
}

// Read as a length-prefixed text: "6+08:00".
CommandSetResponder::Handler CameraSettingsStore::timeZoneCommand() {
    return [this](const VendorCommand& command) {
        std::lock_guard lock(mutex_);
        VendorAnswer reply;
        if (command.kind == VendorCommand::Kind::Write) {
            const std::string offset(command.data.begin(),
                                     std::find(command.data.begin(), command.data.end(), std::uint8_t{0}));
            if (!isOffsetText(offset)) return VendorAnswer::refused();
            timeZone_ = offset;
            return reply;
        }
        const std::string zone = timeZone_.value_or("");
        // The prefix is the text's length, 6 for "+08:00". A missing zone gives an empty text, not
        // "0".
        reply.data = terminated(zone.empty() ? zone : std::to_string(zone.size()) + zone);
        return reply;
    };
}

std::int64_t CameraSettingsStore::setting(EnumSettings setting) const {
    std::lock_guard lock(mutex_);
    const auto held = settings_.find(setting);
    return held == settings_.end() ? -1 : held->second;
}

std::optional<std::string> CameraSettingsStore::timeZone() const {
    std::lock_guard lock(mutex_);
    return timeZone_;
}
