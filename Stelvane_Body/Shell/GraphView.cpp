/*
 * Runs a stored drawing callback inside a Qt paint event. The painter is made the current graphics
 * context for the callback, which is how strokeCircle finds it without being handed one.
 */
#include "Stelvane_Body/Shell/GraphView.h"

#include "Platform/AppKit/NSGraphicsContext.h"

#include <QPaintEvent>
#include <QPainter>

void GraphView::setDrawHandler(DrawHandler handler) {
    drawHandler_ = std::move(handler);
    update();
}

void GraphView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    NSGraphicsContext::Scope context(painter);
    drawHandler_(QRectF(event->rect()));
}

void strokeCircle(const NSColor& color, const QRectF& rect, double lineWidth) {
    QPainter& painter = NSGraphicsContext::currentContext()->painter();
    // Qt centres a line on its path, so half the width goes inwards: a 10 by 10 rect with a line
    // of 2 gives an 8 by 8 oval, inset by 1.
    const double inset = lineWidth / 2;
    painter.setPen(QPen(color.qColor(), lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect.adjusted(inset, inset, -inset, -inset));
}
