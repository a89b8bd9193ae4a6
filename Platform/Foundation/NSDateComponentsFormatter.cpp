/*
 * Reduces the interval to whole minutes, splits them over the allowed units, and joins the parts
 * that are not zero.
 */
#include "Platform/Foundation/NSDateComponentsFormatter.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Thousands grouped with commas, as English writes them.
std::string grouped(std::int64_t value) {
    std::string digits = std::to_string(value);
    // Works from the right so earlier positions stay valid: 1234567 becomes "1234,567", then
    // "1,234,567". Stopping above 0 keeps "123" free of a leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

}  // namespace

std::optional<std::string> NSDateComponentsFormatter::stringFromTimeInterval(double seconds) const {
    const bool hours = allowedUnits & NSCalendarUnitHour;
    const bool minutes = allowedUnits & NSCalendarUnitMinute;
    if (!std::isfinite(seconds) || (!hours && !minutes)) return std::nullopt;
    // Whole minutes toward zero; a minute count that no integer holds is not shown.
    const double wholeMinutes = std::trunc(std::fabs(seconds) / 60);
    // Keeps the cast to a 64-bit integer within range.
    if (wholeMinutes > 9.0e15) return std::nullopt;
    const auto total = static_cast<std::int64_t>(wholeMinutes);
    struct Part {
        std::int64_t value;
        const char* unit;
    };
    std::vector<Part> parts;
    if (hours) parts.push_back({total / 60, "h"});
    // Without hours, minutes carry the whole length: 6000 seconds is "100m" instead of "1h 40m".
    if (minutes) parts.push_back({hours ? total % 60 : total, "m"});
    std::string text;
    for (const Part& part : parts) {
        if (part.value == 0) continue;
        text += (text.empty() ? "" : " ") + grouped(part.value) + part.unit;
    }
    // `parts` has at least one element, as the check at the top requires an allowed unit.
    if (text.empty()) text = std::string("0") + parts.back().unit;
    // -30 seconds comes to no whole minute, so it shows "0m" without a sign.
    return (seconds < 0 && total > 0 ? "-" : "") + text;
}
