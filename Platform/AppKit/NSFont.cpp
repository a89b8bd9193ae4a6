/*
 * Builds the default font at a whole number of pixels, so a size of 12.5 becomes 13.
 */
#include "Platform/AppKit/NSFont.h"

#include <cmath>

QFont NSFont::systemFontOfSize(double size, Weight weight) {
    // Indexed by Weight, so the order must match the enum's.
    static constexpr QFont::Weight qtWeights[] = {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold};
    QFont font;
    font.setPixelSize(static_cast<int>(std::lround(size)));
    font.setWeight(qtWeights[static_cast<int>(weight)]);
    return font;
}
