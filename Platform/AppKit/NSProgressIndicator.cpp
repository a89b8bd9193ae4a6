/*
 * Paints a bar or a spinner from stored settings, each change of which asks for a repaint. The
 * animating flag moves nothing; together with displayedWhenStopped_ it decides whether anything is
 * drawn. The value is clamped whenever it or a limit changes, so limits should be set first: 150
 * set under a maximum of 100 is stored as 100, and raising the maximum later does not bring it
 * back.
 */
#include "Platform/AppKit/NSProgressIndicator.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSpokes = 12;
const QColor kTrack(0, 0, 0, 30);
const QColor kFill(10, 100, 230);

}  // namespace

NSProgressIndicator::NSProgressIndicator(NSProgressIndicatorStyle style, QWidget* parent)
    : QWidget(parent), style_(style) {
    // A bar takes up spare width, while a spinner stays at its hinted size.
    setSizePolicy(style == NSProgressIndicatorStyle::bar ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
}

void NSProgressIndicator::startAnimation() {
    animating_ = true;
    update();
}

void NSProgressIndicator::stopAnimation() {
    animating_ = false;
    update();
}

void NSProgressIndicator::setDisplayedWhenStopped(bool displayed) {
    displayedWhenStopped_ = displayed;
    update();
}

void NSProgressIndicator::setIndeterminate(bool indeterminate) {
    indeterminate_ = indeterminate;
    update();
}

void NSProgressIndicator::setDoubleValue(double value) {
    // The inner max keeps the bounds in order, as std::clamp requires: with a minimum of 50 and a
    // maximum of 20 the value becomes 50.
    value_ = std::clamp(value, minValue_, std::max(minValue_, maxValue_));
    update();
}

void NSProgressIndicator::setMinValue(double value) {
    minValue_ = value;
    // Clamps the stored value again: 10 becomes 30 when the minimum rises to 30.
    setDoubleValue(value_);
}

void NSProgressIndicator::setMaxValue(double value) {
    maxValue_ = value;
    setDoubleValue(value_);
}

QSize NSProgressIndicator::sizeHint() const {
    return style_ == NSProgressIndicatorStyle::bar ? QSize(160, 12) : QSize(32, 32);
}

void NSProgressIndicator::paintEvent(QPaintEvent*) {
    if (!animating_ && !displayedWhenStopped_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (style_ == NSProgressIndicatorStyle::spinning) paintSpinner(painter);
    else paintBar(painter);
}

void NSProgressIndicator::paintSpinner(QPainter& painter) {
    const double radius = std::min(width(), height()) / 2.0;
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen;
    // At radius 16 the pen is about 2.7 wide; the floor of 1.5 applies below radius 9.
    pen.setWidthF(std::max(1.5, radius / 6));
    pen.setCapStyle(Qt::RoundCap);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Alpha climbs from 40 at the first spoke to 210 at the last, with integer division
        // between: spoke 6 gets 40 + 1020 / 11 = 132.
        pen.setColor(QColor(0, 0, 0, 40 + 170 * spoke / (kSpokes - 1)));
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        // Turns add up, so the same upward line lands 30 degrees further round each time.
        painter.rotate(360.0 / kSpokes);
    }
}

void NSProgressIndicator::paintBar(QPainter& painter) {
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double corner = track.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, corner, corner);
    painter.fillPath(shape, kTrack);
    // Keeps the stripes and the square-cornered fill inside the rounded ends.
    painter.setClipPath(shape);
    if (indeterminate_) {
        // Diagonal stripes: busy, amount unknown.
        painter.setPen(QPen(kFill, track.height() / 2));
        // Stripes lean right by one track height, so they start that far to the left to cover the
        // near end. With a height of 11 they begin at -11 and repeat every 16.5.
        for (double x = -track.height(); x < track.width() + track.height(); x += track.height() * 1.5) {
            painter.drawLine(QPointF(x, track.bottom()), QPointF(x + track.height(), track.top()));
        }
        return;
    }
    const double span = maxValue_ - minValue_;
    // Equal limits give an empty bar instead of a division by zero.
    const double fraction = span > 0 ? (value_ - minValue_) / span : 0;
    painter.fillRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), kFill);
}
