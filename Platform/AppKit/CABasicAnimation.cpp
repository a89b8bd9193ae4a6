/*
 * Works out how long an animation lasts and how far it has got at a given time. Elapsed seconds
 * are folded into one cycle (a pass, or a pass and its return), turned into a linear share of the
 * pass, then bent by the timing curve. No clock is read here: the caller supplies the time.
 */
#include "Platform/AppKit/CABasicAnimation.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <limits>

namespace {

constexpr double kDefaultDuration = 0.25;

// The platform's named curves, as cubic Bezier control points.
QEasingCurve curveOf(CAMediaTimingFunctionName name) {
    const auto bezier = [](QPointF first, QPointF second) {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(first, second, QPointF(1, 1));
        return curve;
    };
    switch (name) {
    case CAMediaTimingFunctionName::Linear: return QEasingCurve(QEasingCurve::Linear);
    case CAMediaTimingFunctionName::EaseIn: return bezier({0.42, 0}, {1, 1});
    case CAMediaTimingFunctionName::EaseOut: return bezier({0, 0}, {0.58, 1});
    case CAMediaTimingFunctionName::EaseInEaseOut: return bezier({0.42, 0}, {0.58, 1});
    case CAMediaTimingFunctionName::Default: break;
    }
    return bezier({0.25, 0.1}, {0.25, 1});
}

}  // namespace

CABasicAnimation CABasicAnimation::animationWithKeyPath(std::string keyPath) {
    CABasicAnimation animation;
    animation.keyPath = std::move(keyPath);
    return animation;
}

double CABasicAnimation::passDuration() const { return duration > 0 ? duration : kDefaultDuration; }

double CABasicAnimation::activeDuration() const {
    if (std::isinf(repeatCount)) return std::numeric_limits<double>::infinity();
    const double cycle = passDuration() * (autoreverses ? 2 : 1);
    // A count below one still plays once. With a duration of 0.5, autoreverse and a count of 3,
    // this gives 1 * 3 = 3 seconds.
    return cycle * std::max(1.0, static_cast<double>(repeatCount));
}

double CABasicAnimation::progressAt(double elapsedSeconds) const {
    const double pass = passDuration();
    const double cycle = pass * (autoreverses ? 2 : 1);
    const double within = std::fmod(std::clamp(elapsedSeconds, 0.0, activeDuration()), cycle);
    // The end of the last pass lands on 0 of the next: it is the end of this one.
    const double local = within == 0 && elapsedSeconds > 0 ? cycle : within;
    const double forward = std::min(local, pass) / pass;
    // The way back runs the share down again: with a pass of 1 s, 1.5 s gives 1 - 0.5 = 0.5, and
    // the end at 2 s gives 0.
    const double linear = local > pass ? 1 - (local - pass) / pass : forward;
    return curveOf(timingFunction).valueForProgress(linear);
}
