/*
 * Lets a delegate decide which dividers the user can drag. Qt obtains its handles from
 * createHandle, and each Divider asks canDragDivider on enter, press and move, so a refused drag
 * does not reach the base class. Divider indexes are one lower than Qt's handle indexes, because
 * handle 0 lies before the first pane and stays hidden.
 */
#include "Platform/AppKit/NSSplitView.h"

#include "Platform/AppKit/NSSplitViewDelegate.h"

#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

// A divider that paints itself in the split view's colour and takes no drag
// the delegate refuses.
class NSSplitView::Divider : public QSplitterHandle {
public:
    Divider(Qt::Orientation orientation, NSSplitView& owner) : QSplitterHandle(orientation, &owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), owner_.dividerColor().qColor()); }
    void enterEvent(QEnterEvent* event) override {
        // Asked at each entry, so the cursor follows a delegate whose answer changes.
        if (draggable()) setCursor(orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
        else setCursor(Qt::ArrowCursor);
        QSplitterHandle::enterEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // A refused press is accepted all the same, which stops it from passing on to the split
        // view.
        if (draggable()) QSplitterHandle::mousePressEvent(event);
        else event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (draggable()) QSplitterHandle::mouseMoveEvent(event);
        else event->accept();
    }

private:
    // Handle 1, between the first two panes, is divider 0.
    bool draggable() { return owner_.canDragDivider(owner_.indexOf(this) - 1); }

    NSSplitView& owner_;
};

NSSplitView::NSSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setHandleWidth(1);
    setChildrenCollapsible(false);
}

void NSSplitView::setValueForKey(const NSColor& value, const std::string& key) {
    if (key != "dividerColor") throw std::invalid_argument("NSSplitView has no settable key " + key);
    dividerColor_ = value;
    // Dividers read the colour only when they paint, so they must be repainted to show it.
    for (int i = 0; i < count(); ++i) handle(i)->update();
}

bool NSSplitView::canDragDivider(long index) {
    QSplitterHandle* divider = handle(static_cast<int>(index) + 1);
    // An index with no divider also counts as draggable.
    if (!divider || !delegate_) return true;
    const QRect drawn = divider->geometry();
    // Only emptiness matters here: a larger rectangle from the delegate does not widen the area
    // that can be grabbed.
    return !delegate_->splitViewEffectiveRect(*this, drawn, drawn, index).isEmpty();
}

QSplitterHandle* NSSplitView::createHandle() { return new Divider(orientation(), *this); }
