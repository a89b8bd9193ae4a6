#pragma once

// Where the battery gauge's white mask lies over the body picture. The body
// takes three quarters of the gauge; the tip is the last 15 %.
class BatteryMask {
public:
    BatteryMask() = delete;

    // The mask's width for a percentage. The empty share is kept within 0-1,
    // so a reading outside 0-100 (a camera's -1 or 200) never draws a mask
    // of negative width or one wider than the body.
    static double width(double gaugeWidth, int percentage);
    // The mask's trailing edge, from the gauge's: where the tip begins.
    static double trailing(double drawnWidth);
};
