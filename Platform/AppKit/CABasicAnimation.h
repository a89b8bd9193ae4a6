#pragma once

#include "Platform/AppKit/CGImage.h"

#include <cmath>
#include <string>
#include <variant>

// The value an animation runs from or to: none, a number (opacity) or a bitmap (contents).
using CAAnimationValue = std::variant<std::monostate, double, CGImageRef>;

enum class CAMediaTimingFunctionName { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };

// An animation of one layer property between two values. Kept on the layer it
// is added to, where tests read it; nothing is interpolated on screen.
struct CABasicAnimation {
    static CABasicAnimation animationWithKeyPath(std::string keyPath);

    std::string keyPath;
    CAAnimationValue fromValue;
    CAAnimationValue toValue;
    double duration = 0;  // 0: the platform's default of a quarter second
    bool autoreverses = false;
    float repeatCount = 0;  // HUGE_VALF: without end
    CAMediaTimingFunctionName timingFunction = CAMediaTimingFunctionName::Default;

    bool operator==(const CABasicAnimation&) const = default;
};
