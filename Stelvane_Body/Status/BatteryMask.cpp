/*
 * Derives the white mask from the drawn gauge; at 75 % the empty share is 0.25, so a 100-wide
 * gauge gets 18.75.
 */
#include "Stelvane_Body/Status/BatteryMask.h"

#include <algorithm>

namespace {
constexpr double kBodyShare = 0.75;
constexpr double kTipShare = 0.15;
}  // namespace

double BatteryMask::width(double gaugeWidth, int percentage) {
    const float empty = std::clamp(1.0f - static_cast<float>(percentage) / 100.0f, 0.0f, 1.0f);
    return gaugeWidth * kBodyShare * empty;
}

double BatteryMask::trailing(double drawnWidth) { return -kTipShare * drawnWidth; }
