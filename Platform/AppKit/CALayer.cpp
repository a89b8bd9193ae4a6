/*
 * Paints a layer's look around a widget's own drawing and plays its animations. An event filter on
 * the widget takes over each paint event: background and contents first, then the widget itself,
 * then the border. Opacity, scale and rotation go through a graphics effect instead, since they
 * also cover child widgets. Both ways read presentation(), which computes the current values from
 * the clock, so no animated value is stored. Each change to the animation list must pass through
 * animationsChanged(), which keeps the effect, the frame timer and the removal timer in step with
 * it.
 */
#include "Platform/AppKit/CALayer.h"

#include "Platform/AppKit/CAAnimationTimer.h"
#include "Platform/AppKit/NSView.h"
#include "Platform/Foundation/DispatchSourceTimer.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <chrono>

namespace {

bool isOpacity(const std::string& keyPath) { return keyPath == "opacity"; }
bool isScale(const std::string& keyPath) { return keyPath == "transform.scale"; }
bool isRotation(const std::string& keyPath) {
    return keyPath == "transform.rotation" || keyPath == "transform.rotation.z";
}
bool isContents(const std::string& keyPath) { return keyPath == "contents"; }
bool movesTheView(const std::string& keyPath) { return isOpacity(keyPath) || isScale(keyPath) || isRotation(keyPath); }
bool isDrawn(const std::string& keyPath) { return movesTheView(keyPath) || isContents(keyPath); }

double secondsBetween(Clock::Time from, Clock::Time to) { return std::chrono::duration<double>(to - from).count(); }

// On the clock's own steps, so that a removal due at an instant finds the animation over at it.
std::optional<Clock::Time> endOf(const CALayer::Animation& a) {
    const double active = a.animation.activeDuration();
    // An endless animation has no end to schedule; only an explicit removal or a replacement under
    // its key takes it away.
    if (std::isinf(active)) return std::nullopt;
    return a.beginTime + std::chrono::ceil<Clock::Time>(std::chrono::duration<double>(active));
}

// A missing end stays at the layer's own value.
double numberOr(const CAAnimationValue& value, double model) {
    const double* number = std::get_if<double>(&value);
    return number ? *number : model;
}

CGImageRef bitmapOf(const CAAnimationValue& value) {
    const CGImageRef* image = std::get_if<CGImageRef>(&value);
    return image ? *image : nullptr;
}

// Turned and scaled about the centre of `rect`; Qt turns clockwise, the screen's angles go the other way.
QTransform transformAbout(const QRectF& rect, const CALayer::Presentation& shown) {
    QTransform transform;
    // Qt applies these to a point in reverse order: the centre moves to the origin, the scale and
    // the turn happen there, and the centre moves back.
    transform.translate(rect.center().x(), rect.center().y());
    transform.rotateRadians(-shown.rotation);
    transform.scale(shown.scale, shown.scale);
    transform.translate(-rect.center().x(), -rect.center().y());
    return transform;
}

// Draws the view, and what is inside it, with the layer's animated opacity and transform.
class PresentationEffect : public QGraphicsEffect {
public:
    PresentationEffect(const CALayer& layer, QObject* parent) : QGraphicsEffect(parent), layer_(layer) {}

    QRectF boundingRectFor(const QRectF& rect) const override {
        // The area the effect may paint. A scale of 2 on a 100 by 100 rect at 0,0 gives -50 to 150
        // on both axes; the union with the plain rect keeps the full area covered when the scale
        // is below 1.
        return transformAbout(rect, layer_.presentation()).mapRect(rect).united(rect);
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (source.isNull()) return;
        const CALayer::Presentation shown = layer_.presentation();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Multiplied into the painter's opacity and, below, combined with its transform, so that
        // whatever the painter already carries stays in force.
        painter->setOpacity(painter->opacity() * shown.opacity);
        painter->setTransform(transformAbout(sourceBoundingRect(Qt::LogicalCoordinates), shown), true);
        painter->drawPixmap(offset, source);
        painter->restore();
    }

private:
    const CALayer& layer_;
};

}  // namespace

// Being a child of the view ties the layer's lifetime to it, and is also how layerOf() finds it
// again.
CALayer::CALayer(QWidget& view) : QObject(&view), view_(view) { view.installEventFilter(this); }

// The timer holds plain pointers, so a layer must leave its list before it goes.
CALayer::~CALayer() { CAAnimationTimer::shared().remove(*this); }

CALayer& CALayer::layerFor(QWidget& view) {
    if (CALayer* layer = layerOf(view)) return *layer;
    return *new CALayer(view);
}

CALayer* CALayer::layerOf(const QWidget& view) {
    // Direct children only, or the layer of a subview could be taken for this view's own.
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
    // Holding a null pointer is not the same as holding nothing: a null bitmap still hides the
    // view's own drawing, and only contentsFromView() brings that back.
    contents_ = std::move(contents);
    changed();
}

void CALayer::contentsFromView() {
    contents_.reset();
    changed();
}

bool CALayer::replacesViewDrawing() const { return hasOwnContents() || animates(isContents); }

void CALayer::addAnimation(CABasicAnimation animation, std::optional<std::string> key) {
    // Only a keyed animation replaces another. Those added without a key pile up, and for one
    // property the last of them shows.
    if (key) std::erase_if(animations_, [&](const Animation& a) { return a.key == key; });
    animations_.push_back({std::move(key), std::move(animation), Clock::shared().now()});
    animationsChanged();
}

void CALayer::removeAnimationForKey(const std::string& key) {
    if (std::erase_if(animations_, [&](const Animation& a) { return a.key == key; }) > 0) animationsChanged();
}

void CALayer::removeAllAnimations() {
    if (animations_.empty()) return;
    animations_.clear();
    animationsChanged();
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& a : animations_)
        if (a.key) keys.push_back(*a.key);
    return keys;
}

const CABasicAnimation* CALayer::animationForKey(const std::string& key) const {
    // The pointer leads into animations_, so it holds only until the list next changes.
    for (const auto& a : animations_)
        if (a.key == key) return &a.animation;
    return nullptr;
}

bool CALayer::animates(bool (*keyPath)(const std::string&)) const {
    return std::any_of(animations_.begin(), animations_.end(),
                       [&](const Animation& a) { return keyPath(a.animation.keyPath); });
}

CALayer::Presentation CALayer::presentation() const {
    Presentation shown;
    const Clock::Time now = Clock::shared().now();
    for (const Animation& a : animations_) {
        const CABasicAnimation& animation = a.animation;
        const double progress = animation.progressAt(secondsBetween(a.beginTime, now));
        const auto between = [&](double model) {
            const double from = numberOr(animation.fromValue, model);
            return from + (numberOr(animation.toValue, model) - from) * progress;
        };
        if (isOpacity(animation.keyPath)) shown.opacity = between(1);
        else if (isScale(animation.keyPath)) shown.scale = between(1);
        else if (isRotation(animation.keyPath)) shown.rotation = between(0);
        else if (isContents(animation.keyPath))
            shown.contents = ContentsFade{bitmapOf(animation.fromValue), bitmapOf(animation.toValue), progress};
    }
    return shown;
}

bool CALayer::isAnimatingOnScreen() const { return view_.isVisible() && animates(isDrawn); }

void CALayer::drawAnimationFrame() {
    // The effect redraws for opacity and transform; the view's own update is what repaints a
    // contents fade.
    if (auto* effect = view_.graphicsEffect()) effect->update();
    view_.update();
}

// Every change of the list: the frames and the effect follow it, and a view
// whose drawing a contents animation replaces draws again.
void CALayer::animationsChanged() {
    usePresentationEffect(animates(movesTheView));
    // An animation with any other key path asks for no frames, but it stays in the list and is
    // still removed at its end.
    if (animates(isDrawn)) CAAnimationTimer::shared().add(*this);
    else CAAnimationTimer::shared().remove(*this);
    scheduleRemovalOfTheNextToFinish();
    changed();
}

void CALayer::usePresentationEffect(bool use) {
    // The cast tells this layer's kind of effect from another, so that an effect of a different
    // kind is not cleared when no animation needs one.
    const bool used = dynamic_cast<PresentationEffect*>(view_.graphicsEffect()) != nullptr;
    if (use && !used) view_.setGraphicsEffect(new PresentationEffect(*this, &view_));
    else if (!use && used) view_.setGraphicsEffect(nullptr);
}

void CALayer::removeFinishedAnimations() {
    const Clock::Time now = Clock::shared().now();
    // Takes out all that have ended by now, so animations due at the same instant go together. The
    // call below then sets the timer for the next one.
    std::erase_if(animations_, [&](const Animation& a) {
        const auto end = endOf(a);
        return end && now >= *end;
    });
    animationsChanged();
}

// One timer serves the whole list, set for the earliest end. With ends 0.25 s and 1 s away it
// fires at 0.25 s, and the removal leads back here to set it for the remaining 0.75 s.
void CALayer::scheduleRemovalOfTheNextToFinish() {
    std::optional<Clock::Time> next;
    for (const Animation& a : animations_) {
        const auto end = endOf(a);
        if (end && (!next || *end < *next)) next = end;
    }
    removal_.reset();
    if (!next) return;
    removal_ = std::make_unique<DispatchSourceTimer>(DispatchQueue::main());
    // An end may already have passed when the list changes, hence no wait below zero.
    removal_->schedule(std::max(Duration::zero(), *next - Clock::shared().now()));
    removal_->setEventHandler([this] { removeFinishedAnimations(); });
    removal_->resume();
}

// A view that draws in a display pass may draw differently now (contents hide its own drawing).
void CALayer::changed() {
    if (auto* view = qobject_cast<NSView*>(&view_)) view->setNeedsDisplay(true);
    else view_.update();
}

// The view draws between the two: a layer's border lies over what the view
// draws (a text field's own frame and base too).
bool CALayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &view_) return false;
    // Visibility decides whether the layer counts as animating, so the frame timer has to look
    // again when it changes.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) CAAnimationTimer::shared().update();
    if (event->type() != QEvent::Paint) return false;
    paintUnderView();
    // Calling event() directly goes past the event filters, so this one is not entered again for
    // the same paint. The cast is needed because QWidget narrows event() to protected while
    // QObject has it public.
    static_cast<QObject&>(view_).event(event);
    paintBorder();
    // The view has already had the event; passing it on would draw the view a second time, over
    // the border.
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
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A running fade takes precedence over contents that were set; these show again once the fade
    // is gone from the list.
    if (const auto fade = presentation().contents) {
        paintContentsFade(painter, *fade);
    } else if (CGImageRef image = contents()) {
        painter.drawImage(QRectF(view_.rect()), *image);
    }
}

// The bitmaps mixed pixel by pixel: drawn in Source mode at an opacity, the
// second replaces that share of the first, whatever their transparency.
void CALayer::paintContentsFade(QPainter& painter, const ContentsFade& fade) {
    // Mixed at the screen's own resolution: a view of 100 by 50 at a ratio of 2 gets a frame of
    // 200 by 100 pixels.
    const qreal scale = view_.devicePixelRatioF();
    QImage frame((QSizeF(view_.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        // This painter must be finished before the frame is drawn, hence the block. The frame's
        // pixel ratio is set only afterwards, so `whole` is measured in pixels here.
        QPainter mix(&frame);
        mix.setRenderHint(QPainter::SmoothPixmapTransform);
        mix.setCompositionMode(QPainter::CompositionMode_Source);
        const QRectF whole(QPointF(0, 0), QSizeF(frame.size()));
        if (fade.from) mix.drawImage(whole, *fade.from);
        // At a progress of 0.25 a pixel becomes a quarter of the second bitmap and three quarters
        // of the first, or of transparency when there is no first.
        mix.setOpacity(fade.progress);
        mix.drawImage(whole, fade.to ? *fade.to : QImage());
    }
    frame.setDevicePixelRatio(scale);
    painter.drawImage(QRectF(view_.rect()), frame);
}

void CALayer::paintBorder() {
    // Qt draws a pen of width 0 as a hairline, so no border has to mean no drawing at all.
    if (borderWidth_ <= 0) return;
    QPainter painter(&view_);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the bounds, as a layer draws it.
    const double inset = borderWidth_ / 2;
    const QRectF outline = QRectF(view_.rect()).adjusted(inset, inset, -inset, -inset);
    // The pen is centred on the outline, so the radius shrinks with the inset. A width of 2 and a
    // corner radius of 8 give a line of radius 7, whose outer edge has the 8 of the background.
    const double radius = std::max(0.0, cornerRadius_ - inset);
    painter.setPen(QPen(borderColor_.qColor(), borderWidth_));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);
}
