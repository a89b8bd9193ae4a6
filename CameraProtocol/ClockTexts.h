#pragma once

// A local date and time as the camera clocks take them: the date as
// yyyyMMdd and the time of day as HHmmss (24-hour). Header-only, so that the
// simulated camera answers in the same form.

#include <chrono>
#include <cstdio>
#include <string>

struct ClockTexts {
    std::string date;  // yyyyMMdd
    std::string time;  // HHmmss

    static ClockTexts of(std::chrono::local_seconds at) {
        using namespace std::chrono;
        const auto midnight = floor<days>(at);
        const year_month_day day(midnight);
        const hh_mm_ss time(at - midnight);
        char dateText[16];
        char timeText[16];
        std::snprintf(dateText, sizeof dateText, "%04d%02u%02u", static_cast<int>(day.year()),
                      static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
        std::snprintf(timeText, sizeof timeText, "%02d%02d%02d", static_cast<int>(time.hours().count()),
                      static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
        return {dateText, timeText};
    }
};
