/*
 * Ties the label's cursor to its enabled state, once at construction and again whenever Qt reports
 * that the state changed.
 */
#include "Stelvane_Body/Shell/HandCursorNSTextField.h"

#include "Platform/AppKit/NSCursor.h"
#include "Platform/AppKit/NSTrackingArea.h"

#include <QEvent>

HandCursorNSTextField::HandCursorNSTextField(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // changeEvent reports only later changes, so the starting state needs its cursor set here.
    resetCursorRects();
}

void HandCursorNSTextField::awakeFromNib() {
    NSTrackingArea::addTrackingArea(*this, rect(),
                                    NSTrackingMouseEnteredAndExited | NSTrackingActiveInKeyWindow |
                                        NSTrackingInVisibleRect,
                                    this);
}

void HandCursorNSTextField::resetCursorRects() {
    const bool enabled = isEnabled();
    // The other state's cursor is taken off before this state's is added, so the two do not pile
    // up as the label is switched back and forth.
    NSCursor::removeCursorRect(*this, enabled ? NSCursor::arrowCursor() : NSCursor::pointingHandCursor());
    NSCursor::addCursorRect(*this, enabled ? NSCursor::pointingHandCursor() : NSCursor::arrowCursor());
}

void HandCursorNSTextField::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) resetCursorRects();
}
