#pragma once

#include <optional>
#include <string>

// A length of time in hours and minutes, abbreviated as the system shows it in
// English ("1h 40m"). The seconds below a whole minute are dropped, so a
// remaining time is never shown longer than it is; a zero unit is left out
// unless nothing else is shown ("2h", "0m").
class NSDateComponentsFormatter {
public:
    enum Unit : unsigned { NSCalendarUnitHour = 1U << 0, NSCalendarUnitMinute = 1U << 1 };
    enum class UnitsStyle { Abbreviated };

    unsigned allowedUnits = NSCalendarUnitHour | NSCalendarUnitMinute;
    UnitsStyle unitsStyle = UnitsStyle::Abbreviated;

    // None for a value that is not finite, or without an allowed unit.
    std::optional<std::string> stringFromTimeInterval(double seconds) const;
};
