#include "Platform/AppKit/CALayer.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

CALayer::CALayer(QWidget& view) : QObject(&view), view_(view) { view.installEventFilter(this); }

CALayer& CALayer::layerFor(QWidget& view) {
    if (CALayer* layer = layerOf(view)) return *layer;
    return *new CALayer(view);
}

CALayer* CALayer::layerOf(const QWidget& view) {
    return view.findChild<CALayer*>(QString(), Qt::FindDirectChildrenOnly);
}

void CALayer::setBackgroundColor(std::optional<NSColor> color) {
    backgroundColor_ = std::move(color);
    changed();
}

void CALayer::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    changed();
}

void CALayer::setBorderWidth(double width) {
    borderWidth_ = width;
    changed();
}

void CALayer::setBorderColor(const NSColor& color) {
    borderColor_ = color;
    changed();
}

void CALayer::changed() { view_.update(); }

bool CALayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && event->type() == QEvent::Paint) paint();
    return false;
}

void CALayer::paint() {
    QPainter painter(&view_);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the bounds, as a layer draws it.
    const double inset = borderWidth_ / 2;
    const QRectF outline = QRectF(view_.rect()).adjusted(inset, inset, -inset, -inset);
    const double radius = std::max(0.0, cornerRadius_ - inset);
    if (backgroundColor_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(backgroundColor_->qColor());
        painter.drawRoundedRect(view_.rect(), cornerRadius_, cornerRadius_);
    }
    if (borderWidth_ > 0) {
        painter.setPen(QPen(borderColor_.qColor(), borderWidth_));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outline, radius, radius);
    }
}
