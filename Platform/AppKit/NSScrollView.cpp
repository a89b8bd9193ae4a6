/*
 * Sets up a frameless scroll area that never shows a horizontal scroller and derives the vertical
 * one from two flags.
 */
#include "Platform/AppKit/NSScrollView.h"

NSScrollView::NSScrollView(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    updateScroller();
}

void NSScrollView::setHasVerticalScroller(bool has) {
    hasVerticalScroller_ = has;
    updateScroller();
}

void NSScrollView::setAutohidesScrollers(bool autohides) {
    autohidesScrollers_ = autohides;
    updateScroller();
}

void NSScrollView::updateScroller() {
    // Having no scroller wins over autohiding, which counts only once a scroller is asked for.
    if (!hasVerticalScroller_) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else setVerticalScrollBarPolicy(autohidesScrollers_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}

void NSScrollView::setDrawsBackground(bool draws) {
    viewport()->setAutoFillBackground(draws);
    // The document covers the viewport, so both must agree. Qt turns this fill on when a widget
    // becomes the document, so call this after setDocumentView.
    if (QWidget* document = widget()) document->setAutoFillBackground(draws);
}
