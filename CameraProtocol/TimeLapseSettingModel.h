#pragma once

#include <array>

// One time-lapse schedule, as the camera keeps it in its TIME_LAPSE word.
struct TimeLapseSettingModel {
    int startHour = 0;  // 0-23
    int endHour = 0;    // 0-23; not after startHour means the next day
    std::array<bool, 7> days{};  // Sunday first
    int timeLapseInterval = 0;  // interval code; 0 means time-lapse is off

    friend constexpr bool operator==(const TimeLapseSettingModel&, const TimeLapseSettingModel&) = default;
};
