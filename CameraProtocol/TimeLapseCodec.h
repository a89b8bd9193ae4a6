#pragma once

// The camera's time-lapse word: interval code in bits 0-2, the seven days
// (Sunday first) in bits 8-14, the start hour in bits 15-19 and the end hour
// in bits 20-24; every other bit is 0. Header-only, so that the simulated
// camera reads its schedule the same way.

#include "CameraProtocol/TimeLapseSettingModel.h"

#include <algorithm>
#include <cstdint>
#include <span>

// What a camera answers for a time-lapse it has no setting for.
inline constexpr std::uint32_t kTimeLapseNotSet = 16;

// A value that is not a 32-bit word (-1 for a setting not read) gives the
// schedule of the word 0: time-lapse off, no day.
constexpr TimeLapseSettingModel decodeTimeLapseSetting(std::int64_t word) {
    if (word < 0 || word > 0xFFFF'FFFF) word = 0;
    TimeLapseSettingModel model;
    model.timeLapseInterval = static_cast<int>(word & 0x7);
    for (std::size_t day = 0; day < model.days.size(); ++day) model.days[day] = (word >> (8 + day)) & 1;
    model.startHour = static_cast<int>((word >> 15) & 0x1F);
    model.endHour = static_cast<int>((word >> 20) & 0x1F);
    return model;
}

// Each field is masked to its width; days beyond the seventh are ignored and
// missing ones count as off.
constexpr std::uint32_t encodeTimeLapseSetting(std::int64_t startHour, std::int64_t endHour,
                                               std::span<const bool> days, std::int64_t timeLapseInterval) {
    std::uint32_t dayBits = 0;
    for (std::size_t day = 0; day < std::min<std::size_t>(days.size(), 7); ++day)
        if (days[day]) dayBits |= 1u << day;
    return static_cast<std::uint32_t>((endHour & 0x1F) << 20) | static_cast<std::uint32_t>((startHour & 0x1F) << 15) |
           dayBits << 8 | static_cast<std::uint32_t>(timeLapseInterval & 0x7);
}
