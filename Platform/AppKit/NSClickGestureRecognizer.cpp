/*
 * Runs an action on a left-button release by acting as an event filter on the attached view.
 */
#include "Platform/AppKit/NSClickGestureRecognizer.h"

#include <QMouseEvent>

void NSClickGestureRecognizer::addGestureRecognizer(QWidget& view, NSClickGestureRecognizer& recognizer) {
    // Takes the filter off the former view first, so one recognizer never serves two.
    if (recognizer.view_) removeGestureRecognizer(*recognizer.view_, recognizer);
    recognizer.view_ = &view;
    view.installEventFilter(&recognizer);
}

void NSClickGestureRecognizer::removeGestureRecognizer(QWidget& view, NSClickGestureRecognizer& recognizer) {
    if (recognizer.view_ != &view) return;
    view.removeEventFilter(&recognizer);
    recognizer.view_ = nullptr;
}

bool NSClickGestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_ || event->type() != QEvent::MouseButtonRelease) return false;
    auto* release = static_cast<QMouseEvent*>(event);
    // Qt sends the release to the widget that got the press, even when the pointer has left it,
    // hence the rect check. Returning true keeps the release from the view.
    if (release->button() == Qt::LeftButton && view_->isEnabled() && view_->rect().contains(release->position().toPoint())) {
        action_(*this);
        return true;
    }
    return false;
}
