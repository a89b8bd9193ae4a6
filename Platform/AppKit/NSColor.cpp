/*
 * Builds colours from four components and a colour space tag, and keeps a process-wide table of
 * named ones. The predefined colours are fixed sRGB values, so they do not follow the system's
 * appearance.
 */
#include "Platform/AppKit/NSColor.h"

#include <map>

namespace {

// Built on first use, so colours can be registered during static initialisation whatever the order
// of the source files.
std::map<std::string, NSColor>& colorAssets() {
    static std::map<std::string, NSColor> assets;
    return assets;
}

// Takes channels from 0 to 255 but alpha from 0 to 1: green 122 becomes about 0.478.
NSColor rgb255(int red, int green, int blue, double alpha = 1) {
    return NSColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

NSColor white(double level, double alpha = 1) { return NSColor::colorWithRed(level, level, level, alpha); }

}  // namespace

NSColor NSColor::colorWithRed(double red, double green, double blue, double alpha) {
    return NSColor(red, green, blue, alpha, ColorSpace::sRGB);
}

NSColor NSColor::colorWithCalibratedRed(double red, double green, double blue, double alpha) {
    // The components are stored as given; only the tag differs from colorWithRed, and nothing is
    // converted here.
    return NSColor(red, green, blue, alpha, ColorSpace::calibratedRGB);
}

NSColor NSColor::blackColor() { return white(0); }
NSColor NSColor::whiteColor() { return white(1); }
NSColor NSColor::clearColor() { return white(0, 0); }
NSColor NSColor::grayColor() { return white(0.5); }
NSColor NSColor::lightGrayColor() { return white(2.0 / 3.0); }
NSColor NSColor::darkGrayColor() { return white(1.0 / 3.0); }
NSColor NSColor::redColor() { return colorWithRed(1, 0, 0, 1); }
NSColor NSColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
NSColor NSColor::systemBlueColor() { return rgb255(0, 122, 255); }
NSColor NSColor::systemRedColor() { return rgb255(255, 59, 48); }
NSColor NSColor::controlColor() { return white(1); }
// Black at 85 percent opacity, so the background shows through slightly.
NSColor NSColor::labelColor() { return white(0, 0.85); }
NSColor NSColor::textBackgroundColor() { return white(1); }
NSColor NSColor::windowBackgroundColor() { return white(236.0 / 255); }

std::optional<NSColor> NSColor::colorNamed(const std::string& name) {
    auto it = colorAssets().find(name);
    if (it == colorAssets().end()) return std::nullopt;
    return it->second;
}

void NSColor::registerColorNamed(const std::string& name, const NSColor& color) {
    // A name registered again takes the new colour; copies colorNamed() gave out before keep the
    // old one.
    colorAssets().insert_or_assign(name, color);
}
