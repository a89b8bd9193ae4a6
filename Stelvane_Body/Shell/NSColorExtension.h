#pragma once

#include "Platform/AppKit/NSColor.h"

#include <string_view>

// A calibrated colour from "#rrggbb" or "0xrrggbb" (the low 24 bits of up to
// eight digits). Any other text is a programming error: std::invalid_argument
// "Unable to parse color?".
NSColor NSColorWithHex(std::string_view hex, float alpha);
