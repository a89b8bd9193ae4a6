/*
 * Turns the Qt enter and leave events of a view into mouseEntered and mouseExited calls on the
 * owner, by way of an event filter on the view. The area is a child of the view, so trackingAreas
 * finds it among the view's children and it is deleted along with the view. inside_ pairs the
 * calls: an exit is sent only after an entry was.
 */
#include "Platform/AppKit/NSTrackingArea.h"

#include "Platform/AppKit/NSResponder.h"

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

NSTrackingArea::NSTrackingArea(QWidget& view, const QRectF& rect, NSTrackingAreaOptions options, NSResponder* owner)
    : QObject(&view), view_(view), rect_(rect), options_(options), owner_(owner) {
    view.installEventFilter(this);
}

NSTrackingArea* NSTrackingArea::addTrackingArea(QWidget& view, const QRectF& rect, NSTrackingAreaOptions options,
                                                NSResponder* owner) {
    return new NSTrackingArea(view, rect, options, owner);
}

QList<NSTrackingArea*> NSTrackingArea::trackingAreas(const QWidget& view) {
    return view.findChildren<NSTrackingArea*>(QString(), Qt::FindDirectChildrenOnly);
}

QRectF NSTrackingArea::rect() const { return (options_ & NSTrackingInVisibleRect) ? QRectF(view_.rect()) : rect_; }

bool NSTrackingArea::isActive() const {
    if (options_ & NSTrackingActiveAlways) return true;
    if (options_ & NSTrackingActiveInKeyWindow) return view_.isActiveWindow();
    if (options_ & NSTrackingActiveInActiveApp) return QApplication::activeWindow() != nullptr;
    return false;
}

bool NSTrackingArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &view_ || !owner_ || !(options_ & NSTrackingMouseEnteredAndExited)) return false;
    if (event->type() == QEvent::Enter && !inside_ && isActive() &&
        rect().contains(static_cast<QEnterEvent*>(event)->position())) {
        inside_ = true;
        owner_->mouseEntered(NSEvent(NSEventType::mouseEntered, *this));
    } else if (event->type() == QEvent::Leave && inside_) {
        // isActive is not asked here: an owner told of the entry hears the exit too, even if the
        // window stopped being key meanwhile.
        inside_ = false;
        owner_->mouseExited(NSEvent(NSEventType::mouseExited, *this));
    }
    return false;
}
