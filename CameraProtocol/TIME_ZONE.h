#pragma once

#include "CameraProtocol/SettingEnum.h"

#include <string_view>

// The camera's 39 time zones. A name reads as the offset from UTC: N west
// (minus), P east (plus), then hours and minutes (P_05_45 is +05:45).
SETTING_ENUM(TIME_ZONE,
             N_12_00, N_11_00, N_10_00, N_09_30, N_09_00, N_08_00, N_07_00, N_06_00, N_05_00, N_04_00, N_03_30,
             N_03_00, N_02_00, N_01_00, P_00_00, P_01_00, P_02_00, P_03_00, P_03_30, P_04_00, P_04_30, P_05_00,
             P_05_30, P_05_45, P_06_00, P_06_30, P_07_00, P_08_00, P_08_30, P_08_45, P_09_00, P_09_30, P_10_00,
             P_10_30, P_11_00, P_12_00, P_12_45, P_13_00, P_14_00);

// The raw value of the time zone an offset text names ("+05:30" gives
// P_05_30, 22), or -1. The sign is "+" anywhere in the text; the hours are
// its second and third characters, the minutes its fifth and sixth, and the
// characters between are not looked at. The camera answers in ASCII.
constexpr int parseTimeZoneOffset(std::string_view text) {
    const char sign = text.find('+') != std::string_view::npos ? 'P' : 'N';
    const std::string_view hours = text.size() >= 3 ? text.substr(1, 2) : std::string_view{};
    const std::string_view minutes = text.size() >= 6 ? text.substr(4, 2) : std::string_view{};
    for (TIME_ZONE zone : allCases<TIME_ZONE>()) {
        const std::string_view name = caseName(zone);  // S_HH_MM
        if (name[0] == sign && name.substr(2, 2) == hours && name.substr(5, 2) == minutes)
            return static_cast<int>(rawValue(zone));
    }
    return -1;
}
