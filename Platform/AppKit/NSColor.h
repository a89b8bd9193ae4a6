#pragma once

#include <QColor>

#include <optional>
#include <string>

// A colour with its components as given (no 8-bit rounding), so that values
// such as 122/255 compare exactly.
class NSColor {
public:
    enum class ColorSpace { sRGB, calibratedRGB };

    static NSColor colorWithRed(double red, double green, double blue, double alpha);
    static NSColor colorWithCalibratedRed(double red, double green, double blue, double alpha);

    // The system colours, as the light appearance shows them.
    static NSColor blackColor();
    static NSColor whiteColor();
    static NSColor clearColor();
    static NSColor grayColor();
    static NSColor lightGrayColor();
    static NSColor darkGrayColor();
    static NSColor redColor();
    static NSColor blueColor();
    static NSColor systemBlueColor();
    static NSColor systemRedColor();
    static NSColor controlColor();
    static NSColor labelColor();
    static NSColor textBackgroundColor();
    static NSColor windowBackgroundColor();

    // Colour assets by name; nullopt when there is none of that name.
    static std::optional<NSColor> colorNamed(const std::string& name);
    static void registerColorNamed(const std::string& name, const NSColor& color);

    double redComponent() const { return red_; }
    double greenComponent() const { return green_; }
    double blueComponent() const { return blue_; }
    double alphaComponent() const { return alpha_; }
    ColorSpace colorSpace() const { return space_; }
    QColor qColor() const { return QColor::fromRgbF(red_, green_, blue_, alpha_); }

    bool operator==(const NSColor&) const = default;

private:
    NSColor(double red, double green, double blue, double alpha, ColorSpace space)
        : red_(red), green_(green), blue_(blue), alpha_(alpha), space_(space) {}

    double red_;
    double green_;
    double blue_;
    double alpha_;
    ColorSpace space_;
};
