#include "Platform/AppKit/CALayer.h"

#include "Platform/AppKit/NSView.h"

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

// A view may set its layer's look from its own drawing: the same value again
// must not ask for another pass, or the view draws for ever.
template <typename Value>
void CALayer::assign(Value& field, Value value) {
    if (field == value) return;
    field = std::move(value);
    changed();
}

void CALayer::setBackgroundColor(std::optional<NSColor> color) { assign(backgroundColor_, std::move(color)); }

void CALayer::setCornerRadius(double radius) { assign(cornerRadius_, radius); }

void CALayer::setBorderWidth(double width) { assign(borderWidth_, width); }

void CALayer::setBorderColor(const NSColor& color) { assign(borderColor_, color); }

void CALayer::setContents(CGImageRef contents) {
    contents_ = std::move(contents);
    changed();
}

void CALayer::contentsFromView() {
    contents_.reset();
    changed();
}

void CALayer::addAnimation(CABasicAnimation animation, std::optional<std::string> key) {
    if (key) removeAnimationForKey(*key);
    animations_.push_back({std::move(key), std::move(animation)});
}

void CALayer::removeAnimationForKey(const std::string& key) {
    std::erase_if(animations_, [&](const Animation& a) { return a.key == key; });
}

void CALayer::removeAllAnimations() { animations_.clear(); }

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& a : animations_)
        if (a.key) keys.push_back(*a.key);
    return keys;
}

const CABasicAnimation* CALayer::animationForKey(const std::string& key) const {
    for (const auto& a : animations_)
        if (a.key == key) return &a.animation;
    return nullptr;
}

// A view that draws in a display pass may draw differently now (contents hide its own drawing).
void CALayer::changed() {
    if (auto* view = qobject_cast<NSView*>(&view_)) view->setNeedsDisplay(true);
    else view_.update();
}

// The view draws between the two: a layer's border lies over what the view
// draws (a text field's own frame and base too).
bool CALayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &view_ || event->type() != QEvent::Paint) return false;
    paintUnderView();
    static_cast<QObject&>(view_).event(event);
    paintBorder();
    return true;
}

void CALayer::paintUnderView() {
    QPainter painter(&view_);
    painter.setRenderHint(QPainter::Antialiasing);
    if (backgroundColor_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(backgroundColor_->qColor());
        painter.drawRoundedRect(view_.rect(), cornerRadius_, cornerRadius_);
    }
    if (CGImageRef image = contents()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(view_.rect()), *image);
    }
}

void CALayer::paintBorder() {
    if (borderWidth_ <= 0) return;
    QPainter painter(&view_);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the bounds, as a layer draws it.
    const double inset = borderWidth_ / 2;
    const QRectF outline = QRectF(view_.rect()).adjusted(inset, inset, -inset, -inset);
    const double radius = std::max(0.0, cornerRadius_ - inset);
    painter.setPen(QPen(borderColor_.qColor(), borderWidth_));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);
}
