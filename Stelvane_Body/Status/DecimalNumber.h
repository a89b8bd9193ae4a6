#pragma once

#include <optional>
#include <string_view>

// The text as a whole read as a finite decimal floating-point number: digits
// with an optional sign, point and exponent. A blank, a trailing character,
// "inf", "nan" or a hexadecimal form makes it no number.
std::optional<double> decimalNumber(std::string_view text);
