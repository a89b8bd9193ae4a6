/*
 * Divides the count by 1000 until it fits a unit, rounds it to that unit's digits, and moves up
 * one more unit if rounding reached 1000. The sign is set aside first and put back in front of the
 * finished text.
 */
#include "Platform/Foundation/NSByteCountFormatter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

struct Unit {
    std::string_view name;
    int fractionDigits;
};

// The index is the power of 1000. The largest 64-bit count is about 9.22 EB, so the table does not
// run out.
constexpr std::array<Unit, 7> kUnits{{{"bytes", 0}, {"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

// `value` rounded to `digits` fraction digits, halves away from zero.
double rounded(double value, int digits) {
    // Rounding before printing matters for exact halves: 1.25 MB becomes 1.3, where printf alone
    // would typically give 1.2.
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

std::string numberText(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string shown = text;
    // "1.50" becomes "1.5" and "2.00" becomes "2"; without fraction digits the zeros belong to the
    // number, as in "100".
    if (digits > 0) {
        while (shown.back() == '0') shown.pop_back();
        if (shown.back() == '.') shown.pop_back();
    }
    return shown;
}

}  // namespace

std::string NSByteCountFormatter::stringFromByteCount(std::int64_t byteCount) const {
    if (byteCount == 0) return "Zero KB";
    // Converted to double before the sign is dropped, since the lowest 64-bit value has no
    // positive counterpart.
    const double magnitude = std::fabs(static_cast<double>(byteCount));
    std::size_t unit = 0;
    double value = magnitude;
    while (unit + 1 < kUnits.size() && value >= 1000) {
        value /= 1000;
        ++unit;
    }
    value = rounded(value, kUnits[unit].fractionDigits);
    // 999.96 MB shows as 1 GB, not as 1000 MB.
    if (value >= 1000 && unit + 1 < kUnits.size()) {
        ++unit;
        value = rounded(value / 1000, kUnits[unit].fractionDigits);
    }
    const std::string sign = byteCount < 0 ? "-" : "";
    if (unit == 0) return sign + numberText(value, 0) + (magnitude == 1 ? " byte" : " bytes");
    return sign + numberText(value, kUnits[unit].fractionDigits) + " " + std::string(kUnits[unit].name);
}
