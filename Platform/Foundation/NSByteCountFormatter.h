#pragma once

#include <cstdint>
#include <string>

// Byte counts as the system shows file sizes, in English: decimal units (1 KB
// is 1000 bytes), the unit chosen so the number stays under 1000, no fraction
// for bytes and KB, one digit for MB, two from GB on (trailing zeros dropped,
// halves rounded away from zero), and "Zero KB" for nothing.
class NSByteCountFormatter {
public:
    enum class CountStyle { File };

    CountStyle countStyle = CountStyle::File;

    std::string stringFromByteCount(std::int64_t byteCount) const;
};
