#pragma once

#include <cstdint>
#include <optional>

// How the disk-format and erase tools format a camera; the code is the byte sent.
enum class FormatMode : std::uint8_t { full = 0, fast = 1 };

constexpr std::optional<FormatMode> formatModeFromRawValue(std::uint8_t raw) {
    if (raw > static_cast<std::uint8_t>(FormatMode::fast)) return std::nullopt;
    return static_cast<FormatMode>(raw);
}
