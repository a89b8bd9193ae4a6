#pragma once

#include "Platform/AppKit/CGImage.h"

#include <cmath>
#include <string>
#include <variant>

// The value an animation runs from or to: none, a number (opacity, a scale,
// an angle) or a bitmap (contents).
using CAAnimationValue = std::variant<std::monostate, double, CGImageRef>;

enum class CAMediaTimingFunctionName { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };

// An animation of one layer property between two values, from the moment it
// is added to a layer: each pass runs over `duration` (and back again when it
// autoreverses), `repeatCount` passes in all, and then the layer drops it.
struct CABasicAnimation {
    static CABasicAnimation animationWithKeyPath(std::string keyPath);

    std::string keyPath;
    CAAnimationValue fromValue;
    CAAnimationValue toValue;
    double duration = 0;  // 0: the platform's default of a quarter second
    bool autoreverses = false;
    float repeatCount = 0;  // 0: once; HUGE_VALF: without end
    CAMediaTimingFunctionName timingFunction = CAMediaTimingFunctionName::Default;

    // Seconds from its start to its end; infinite for one without end.
    double activeDuration() const;
    // How far from fromValue towards toValue it is, 0 to 1, after its timing function.
    double progressAt(double elapsedSeconds) const;

    bool operator==(const CABasicAnimation&) const = default;

private:
    double passDuration() const;
};
