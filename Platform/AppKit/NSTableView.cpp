/*
 * Keeps row views only for rows that meet the visible area. reloadData fixes the row count and a
 * height for each row; tile then compares the visible span with those heights, drops the rows
 * outside it, builds the missing ones and sets their geometry. Show, hide, move and resize events,
 * and resizes of the parent, lead back to tile, which does nothing before the first load. Removed
 * views that have an object name wait hidden in a pool, and makeViewWithIdentifier draws from it
 * before using a template.
 */
#include "Platform/AppKit/NSTableView.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSTableColumn.h"
#include "Platform/AppKit/NSTableRowView.h"
#include "Platform/AppKit/NSTableViewDataSource.h"
#include "Platform/AppKit/NSTableViewDelegate.h"

#include <QEvent>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <numeric>

NSTableView::NSTableView(QWidget* parent) : QWidget(parent) { watchParent(); }

NSTableView::~NSTableView() {
    if (watchedParent_) watchedParent_->removeEventFilter(this);
}

NSTableColumn& NSTableView::addTableColumn(const std::string& identifier) {
    columns_.push_back(std::make_unique<NSTableColumn>(identifier));
    return *columns_.back();
}

void NSTableView::registerViewForIdentifier(const std::string& identifier, ViewFactory make) {
    templates_[identifier] = std::move(make);
}

QWidget* NSTableView::makeViewWithIdentifier(const std::string& identifier, QObject*) {
    // A kept view leaves the pool, so it cannot serve two cells at once. Nothing here resets it:
    // the caller must overwrite what it showed before.
    if (auto kept = reusable_.find(identifier); kept != reusable_.end()) {
        QWidget* view = kept->second;
        reusable_.erase(kept);
        return view;
    }
    auto made = templates_.find(identifier);
    if (made == templates_.end()) return nullptr;
    QWidget* view = made->second();
    // recycle files the view under this name later; without it the view would be deleted instead
    // of reused.
    view->setObjectName(QString::fromStdString(identifier));
    return view;
}

void NSTableView::recycle(QWidget* view) {
    if (!view) return;
    view->hide();
    // The table becomes the parent so that a kept cell survives the deletion of the row view it
    // came from.
    view->setParent(this);
    const std::string identifier = view->objectName().toStdString();
    if (identifier.empty()) {
        delete view;
    } else {
        reusable_.emplace(identifier, view);
    }
}

void NSTableView::reloadData() {
    // Set first, because tile returns early while it is false.
    loaded_ = true;
    while (!rows_.empty()) removeRow(rows_.begin()->first, -1);
    // Without a data source, or with a negative count, the table is empty.
    rowCount_ = dataSource_ ? std::max(0L, dataSource_->numberOfRowsInTableView(*this)) : 0;
    heights_.assign(static_cast<std::size_t>(rowCount_), static_cast<int>(std::lround(rowHeight_)));
    if (!automaticRowHeights_ && delegate_) {
        for (long row = 0; row < rowCount_; ++row)
            if (const double asked = delegate_->tableViewHeightOfRow(*this, row); asked >= 0)
                heights_[row] = static_cast<int>(std::lround(asked));
    }
    // A changed minimum can resize the table and so run tile through the event; the call below
    // covers the case where the size stays the same.
    setMinimumHeight(contentHeight());
    tile();
}

NSTableView::Span NSTableView::visibleSpan() const {
    // The empty span contains no row, so a hidden table gives up all its row views.
    if (!isVisible()) return {};
    Span visible{0, contentHeight()};
    int offset = 0;  // of the table's top in the ancestor reached
    // Each ancestor up to the window narrows the span. With 1000 of content, a table at y -200 in
    // a viewport 300 high has offset -200, so top becomes 200 and bottom 300 + 200 = 500.
    for (const QWidget* view = this; !view->isWindow() && view->parentWidget(); view = view->parentWidget()) {
        offset += view->y();
        visible.top = std::max(visible.top, -offset);
        visible.bottom = std::min(visible.bottom, view->parentWidget()->height() - offset);
    }
    return visible;
}

void NSTableView::tile() {
    // Setting the minimum height below can send a resize that calls tile again; the flag stops
    // that nested run from changing rows_ midway.
    if (!loaded_ || tiling_) return;
    tiling_ = true;
    // A measured height that differs from the assumed one moves the rows below it, so the span and
    // the rows are worked out again until a pass changes no height.
    for (;;) {
        const Span visible = visibleSpan();
        removeRowsOutside(visible);
        if (!makeVisibleRows(visible)) break;
    }
    placeRows();
    tiling_ = false;
}

void NSTableView::removeRowsOutside(const Span& visible) {
    // Collected first, since removeRow erases from the map being walked.
    std::vector<long> gone;
    for (const auto& [row, view] : rows_)
        if (!visible.contains(rowTop(row), heights_[row])) gone.push_back(row);
    for (long row : gone) removeRow(row, row);
}

bool NSTableView::makeVisibleRows(const Span& visible) {
    // Rows the data source no longer has wait for the reload that says so.
    const long count = dataSource_ ? std::min(rowCount_, dataSource_->numberOfRowsInTableView(*this)) : 0;
    bool resized = false;
    // A running top avoids summing the heights again for each row, and the loop ends at the first
    // row below the visible area.
    int top = 0;
    for (long row = 0; row < count && top < visible.bottom; ++row) {
        if (visible.contains(top, heights_[row])) {
            const auto shown = rows_.find(row);
            NSTableRowView* rowView = shown != rows_.end() ? shown->second : makeRow(row);
            if (automaticRowHeights_) {
                const int height = measuredHeight(*rowView);
                resized = resized || height != heights_[row];
                heights_[row] = height;
            }
        }
        top += heights_[row] + static_cast<int>(std::lround(intercellSpacing_.height()));
    }
    if (resized) setMinimumHeight(contentHeight());
    return resized;
}

void NSTableView::placeRows() {
    for (const auto& [row, view] : rows_) view->setGeometry(0, rowTop(row), width(), heights_[row]);
}

NSTableRowView* NSTableView::makeRow(long row) {
    NSTableRowView* rowView = delegate_ ? delegate_->tableViewRowViewForRow(*this, row) : nullptr;
    if (!rowView) rowView = new NSTableRowView;
    rowView->setParent(this);
    for (const auto& column : columns_) {
        QWidget* cell = delegate_ ? delegate_->tableViewViewForTableColumn(*this, *column, row) : nullptr;
        // The last column passes width 0, which makes its cell stretch over what is left.
        const bool last = column == columns_.back();
        rowView->addCell(cell, last ? 0 : static_cast<int>(std::lround(column->width())));
    }
    // Entered before the delegate hears of the row, so rowViewAtRow already finds it during that
    // call.
    rows_[row] = rowView;
    rowView->setGeometry(0, rowTop(row), width(), heights_[row]);
    rowView->show();
    if (delegate_) delegate_->tableViewDidAddRowView(*this, *rowView, row);
    return rowView;
}

// `reported` is the row number the delegate is told, -1 during a reload. The cells are taken out
// after that call, so the delegate can still read them, and before the row view is recycled, since
// deleting it would delete its children too.
void NSTableView::removeRow(long row, long reported) {
    NSTableRowView* rowView = rows_.at(row);
    rows_.erase(row);
    rowView->hide();
    if (delegate_) delegate_->tableViewDidRemoveRowView(*this, *rowView, reported);
    for (QWidget* cell : rowView->takeCells()) recycle(cell);
    recycle(rowView);
}

int NSTableView::rowTop(long row) const {
    const int gap = static_cast<int>(std::lround(intercellSpacing_.height()));
    // With heights of 17 and a gap of 2, row 3 starts at 3 * 17 + 3 * 2 = 57.
    return std::accumulate(heights_.begin(), heights_.begin() + row, 0) + static_cast<int>(row) * gap;
}

// No gap follows the last row: three such rows end at 38 + 17 = 55.
int NSTableView::contentHeight() const { return rowCount_ == 0 ? 0 : rowTop(rowCount_ - 1) + heights_.back(); }

int NSTableView::measuredHeight(NSTableRowView& rowView) const {
    // Wrapped text needs the table's width to know its height; other content gives a fixed hint.
    return rowView.hasHeightForWidth() ? rowView.heightForWidth(width()) : rowView.sizeHint().height();
}

NSTableRowView* NSTableView::rowViewAtRow(long row) const {
    const auto shown = rows_.find(row);
    return shown == rows_.end() ? nullptr : shown->second;
}

QWidget* NSTableView::viewAtColumn(long column, long row) const {
    NSTableRowView* rowView = rowViewAtRow(row);
    return rowView ? rowView->viewAtColumn(column) : nullptr;
}

void NSTableView::scrollRowToVisible(long row) {
    if (row < 0 || row >= rowCount_ || !watchedParent_) return;
    auto* scrollView = qobject_cast<QScrollArea*>(watchedParent_->parentWidget());
    // Scrolls only when the table itself is the scroll area's widget, its parent then being the
    // viewport.
    if (!scrollView || scrollView->widget() != this) return;
    const int half = heights_[row] / 2;
    // The row's middle with half its height as margin covers the row: top 100 and height 40 give
    // point 120 with margin 20, so 100 to 140.
    scrollView->ensureVisible(0, rowTop(row) + half, 0, half);
}

void NSTableView::setIntercellSpacing(QSizeF spacing) {
    intercellSpacing_ = spacing;
    if (!loaded_) return;
    setMinimumHeight(contentHeight());
    tile();
}

void NSTableView::setBackgroundColor(const NSColor& color) { CALayer::layerFor(*this).setBackgroundColor(color); }

// Its parent's size clips it: within a scroll view the viewport's.
void NSTableView::watchParent() {
    // The filter moves along with the parent, or resizes of the old one would still be watched.
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    watchedParent_ = parentWidget();
    if (watchedParent_) watchedParent_->installEventFilter(this);
}

bool NSTableView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
        // The first show loads the data; later ones rebuild the visible rows from the counts and
        // heights already held.
        if (!loaded_) reloadData();
        else tile();
        break;
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize: tile(); break;
    case QEvent::ParentChange: watchParent(); break;
    default: break;
    }
    return handled;
}

bool NSTableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedParent_ && event->type() == QEvent::Resize) tile();
    // The parent still handles its own resize.
    return false;
}
