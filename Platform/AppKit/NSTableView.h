#pragma once

#include "Platform/AppKit/NSColor.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NSTableColumn;
class NSTableRowView;
class NSTableViewDataSource;
class NSTableViewDelegate;

// A view-based table: rows one under the other, each a row view holding one
// cell view per column, made by the delegate. Only the rows inside the
// table's visible area have views: as it scrolls, rows that leave it go
// (didRemoveRowView) and their cells wait for reuse, rows that come into it
// are made (didAddRowView). A table that is not on screen has no row views.
// No header and no selection highlight. Usually the document view of an
// NSScrollView. Main thread only.
class NSTableView : public QWidget {
public:
    using ViewFactory = std::function<QWidget*()>;

    explicit NSTableView(QWidget* parent = nullptr);
    ~NSTableView() override;

    // Not owned: they must outlive the table or be reset.
    NSTableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(NSTableViewDataSource* dataSource) { dataSource_ = dataSource; }
    NSTableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(NSTableViewDelegate* delegate) { delegate_ = delegate; }

    NSTableColumn& addTableColumn(const std::string& identifier);
    const std::vector<std::unique_ptr<NSTableColumn>>& tableColumns() const { return columns_; }

    // The cell template of an identifier, as an interface file holds it.
    void registerViewForIdentifier(const std::string& identifier, ViewFactory make);
    // A view of the identifier that left the table earlier, else a new one
    // from its template, else nullptr. Its objectName is the identifier.
    QWidget* makeViewWithIdentifier(const std::string& identifier, QObject* owner = nullptr);

    // Takes every row view out (didRemoveRowView with row -1 for each, its
    // cells then kept for reuse), asks the data source for the number of rows
    // and makes the visible ones anew (didAddRowView for each). Done by itself
    // when the table is first shown.
    void reloadData();
    // The data source's count at the last reload.
    long numberOfRows() const { return rowCount_; }
    // The row's view while the row is visible, else nullptr.
    NSTableRowView* rowViewAtRow(long row) const;
    QWidget* viewAtColumn(long column, long row) const;
    // Scrolls the enclosing scroll view just far enough to show the whole row.
    void scrollRowToVisible(long row);

    // The height of every row, unless the delegate answers or the rows size themselves.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    // Each row as high as its content at the table's width (wrapped text);
    // a row not yet shown counts as rowHeight until it is.
    bool usesAutomaticRowHeights() const { return automaticRowHeights_; }
    void setUsesAutomaticRowHeights(bool automatic) { automaticRowHeights_ = automatic; }
    // Its height is the gap between two rows.
    QSizeF intercellSpacing() const { return intercellSpacing_; }
    void setIntercellSpacing(QSizeF spacing);
    void setBackgroundColor(const NSColor& color);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // From the top of the rows to the bottom; empty when top >= bottom.
    struct Span {
        int top = 0;
        int bottom = 0;
        bool contains(int y, int height) const { return y < bottom && y + height > top; }
    };
    // The part of the rows' area that is on screen, in the table's coordinates.
    Span visibleSpan() const;
    // Makes the rows that came into view, takes out those that left it, and places them all.
    void tile();
    void removeRowsOutside(const Span& visible);
    // False when none of them turned out higher or lower than counted.
    bool makeVisibleRows(const Span& visible);
    void placeRows();
    NSTableRowView* makeRow(long row);
    void removeRow(long row, long reported);
    int rowTop(long row) const;
    int contentHeight() const;
    int measuredHeight(NSTableRowView& rowView) const;
    void watchParent();
    void recycle(QWidget* view);

    NSTableViewDataSource* dataSource_ = nullptr;
    NSTableViewDelegate* delegate_ = nullptr;
    std::vector<std::unique_ptr<NSTableColumn>> columns_;
    std::map<std::string, ViewFactory> templates_;
    std::multimap<std::string, QWidget*> reusable_;
    std::map<long, NSTableRowView*> rows_;  // the visible rows' views
    std::vector<int> heights_;  // each row's, as asked at the reload or measured once shown
    long rowCount_ = 0;
    QPointer<QWidget> watchedParent_;  // its size clips the rows (a scroll view's viewport)
    bool loaded_ = false;
    bool tiling_ = false;
    double rowHeight_ = 17;
    bool automaticRowHeights_ = false;
    QSizeF intercellSpacing_{3, 2};
};
