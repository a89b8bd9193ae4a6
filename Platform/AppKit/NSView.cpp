#include "Platform/AppKit/NSView.h"

#include "Platform/AppKit/NSGraphicsContext.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {

// Runs the display pass of a window when Qt is about to repaint it.
class DisplayPassBeforePaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) NSView::displayIfNeeded(*widget);
        }
        return false;
    }
};

void runDisplayPassBeforePaints() {
    static DisplayPassBeforePaint* filter = [] {
        auto* made = new DisplayPassBeforePaint;
        made->moveToThread(qApp->thread());
        qApp->installEventFilter(made);
        return made;
    }();
    (void)filter;
}

}  // namespace

NSView::NSView(QWidget* parent) : QWidget(parent) { runDisplayPassBeforePaints(); }

void NSView::setNeedsDisplay(bool needed) {
    needsDisplay_ = needed;
    if (needed) update();
}

void NSView::displayIfNeeded() { displayIfNeeded(*this); }

void NSView::displayIfNeeded(QWidget& root) {
    if (auto* view = dynamic_cast<NSView*>(&root); view && view->needsDisplay_) view->display();
    // A hidden view, such as a table cell kept for reuse, waits for the pass after it is shown.
    for (NSView* inner : root.findChildren<NSView*>())
        if (inner->needsDisplay_ && inner->isVisibleTo(&root)) inner->display();
}

void NSView::drawRect(const QRectF&) {}

void NSView::display() {
    needsDisplay_ = false;
    const qreal scale = devicePixelRatioF();
    QImage picture((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        NSGraphicsContext::Scope context(painter);
        drawRect(QRectF(rect()));
    }
    drawn_ = std::move(picture);
    update();
}

void NSView::paintEvent(QPaintEvent*) {
    // A grab straight after a change comes before the pass; draw it now then.
    if (needsDisplay_) display();
    if (drawn_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), drawn_);
}

void NSView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setNeedsDisplay(true);
}
