/*
 * Turns a hex colour text into a calibrated colour: the prefix is stripped, the digits checked,
 * then scanned into one integer and split into channels.
 */
#include "Stelvane_Body/Shell/NSColorExtension.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

std::string_view digitsAfterPrefix(std::string_view hex) {
    // A bare "0x" or "#" yields no digits, which the caller rejects.
    if (hex.starts_with("0x") && hex.size() >= 3) return hex.substr(2);
    if (hex.starts_with("#") && hex.size() >= 2) return hex.substr(1);
    return {};
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(char c) {
    if (c <= '9') return c - '0';
    // Setting bit 0x20 makes the letter lower case: 'B' becomes 'b', giving 1 + 10 = 11.
    return (c | 0x20) - 'a' + 10;
}

// A hexadecimal scan into 32 bits: a value too large for them reads as their maximum.
std::uint32_t scanHexInt(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        value = value * 16 + static_cast<std::uint64_t>(hexValue(c));
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

// For "#FF8000", shift 8 gives 0x80, so green is 128 / 255, about 0.5. Short forms are not
// expanded: "#fff" has red 0.
double channel(std::uint32_t rgb, int shift) { return ((rgb >> shift) & 0xFF) / 255.0; }

}  // namespace

NSColor NSColorWithHex(std::string_view hex, float alpha) {
    const std::string_view digits = digitsAfterPrefix(hex);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isHexDigit)) {
        throw std::invalid_argument("Unable to parse color?");
    }
    const std::uint32_t rgb = scanHexInt(digits);
    return NSColor::colorWithCalibratedRed(channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha);
}
