#pragma once

#include "Simulator/CameraProfile.h"
#include "Simulator/CommandSetResponder.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>

// The camera's recording settings: it starts with the profile's values and
// keeps every value it is written, so the next read answers it. A setting
// value is one little-endian 32-bit word, the time zone an offset text such
// as "+08:00" (any well-formed one); a value that is none of the setting's options is refused with
// a failed status and changes nothing. The reset command puts the profile's
// values back.
class CameraSettingsStore {
public:
    explicit CameraSettingsStore(const CameraProfile& profile);

    // Answers the settings' commands, except `skipped` (kept elsewhere).
    void answer(CommandSetResponder& commands, std::span<const EnumSettings> skipped);

    // -1 for a setting the camera has no value for.
    std::int64_t setting(EnumSettings setting) const;
    std::optional<std::string> timeZone() const;
    void resetToDefaults();

private:
    CommandSetResponder::Handler settingCommand(EnumSettings setting);
    CommandSetResponder::Handler timeZoneCommand();

    const CameraProfile& profile_;
    mutable std::mutex mutex_;
    std::map<EnumSettings, std::int64_t> settings_;
    std::optional<std::string> timeZone_;
};
