/*
 * Reads the whole text with from_chars, which accepts no leading plus, so one is dropped first:
 * "+5" gives 5, while "+-5", "5 " and "1e999" give nothing.
 */
#include "Stelvane_Body/Status/DecimalNumber.h"

#include <charconv>
#include <cmath>

std::optional<double> decimalNumber(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}
