#pragma once

class NSTableColumn;
class NSTableRowView;
class NSTableView;
class QWidget;

// Makes a table's views and hears when rows come and go. The base answers
// with the table's own defaults.
class NSTableViewDelegate {
public:
    virtual ~NSTableViewDelegate() = default;
    // The cell of a column in a row (the table takes it over); nullptr leaves it blank.
    virtual QWidget* tableViewViewForTableColumn(NSTableView& tableView, NSTableColumn& column, long row) {
        return nullptr;
    }
    // A row view of the delegate's own class; nullptr makes a plain one.
    virtual NSTableRowView* tableViewRowViewForRow(NSTableView& tableView, long row) { return nullptr; }
    // Used unless the table sizes its rows to their content; negative means the table's rowHeight.
    virtual double tableViewHeightOfRow(NSTableView& tableView, long row) { return -1; }
    // After the row view went into the table, its cells made.
    virtual void tableViewDidAddRowView(NSTableView& tableView, NSTableRowView& rowView, long row) {}
    // After the row view left the table, its cells still in it; `row` is -1
    // for a row that is no longer in the table (every row, on reloadData).
    virtual void tableViewDidRemoveRowView(NSTableView& tableView, NSTableRowView& rowView, long row) {}
};
