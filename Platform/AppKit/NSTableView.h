#pragma once

#include "Platform/AppKit/NSColor.h"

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
class QVBoxLayout;

// A view-based table: rows one under the other, each a row view holding one
// cell view per column, all made by the delegate. Every row is made at once
// (the tables of this application are short). No header and no selection
// highlight. Usually the document view of an NSScrollView. Main thread only.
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

    // Takes every row out (didRemoveRowView for each old row view, its cells
    // then kept for reuse), then makes every row anew (didAddRowView for
    // each). Done by itself when the table is first shown.
    void reloadData();
    long numberOfRows() const { return static_cast<long>(rows_.size()); }
    // nullptr for a row that is not there.
    NSTableRowView* rowViewAtRow(long row) const;
    QWidget* viewAtColumn(long column, long row) const;

    // The height of every row, unless the delegate answers or the rows size themselves.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    // Each row as high as its content at the table's width (wrapped text).
    bool usesAutomaticRowHeights() const { return automaticRowHeights_; }
    void setUsesAutomaticRowHeights(bool automatic) { automaticRowHeights_ = automatic; }
    // Its height is the gap between two rows.
    QSizeF intercellSpacing() const { return intercellSpacing_; }
    void setIntercellSpacing(QSizeF spacing);
    void setBackgroundColor(const NSColor& color);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void removeRows();
    void addRow(long row);
    void recycle(QWidget* view);

    NSTableViewDataSource* dataSource_ = nullptr;
    NSTableViewDelegate* delegate_ = nullptr;
    std::vector<std::unique_ptr<NSTableColumn>> columns_;
    std::map<std::string, ViewFactory> templates_;
    std::multimap<std::string, QWidget*> reusable_;
    std::vector<NSTableRowView*> rows_;
    QVBoxLayout* layout_;
    bool loaded_ = false;
    double rowHeight_ = 17;
    bool automaticRowHeights_ = false;
    QSizeF intercellSpacing_{3, 2};
};
