#pragma once

#include <QWidget>

#include <vector>

class QHBoxLayout;

// One row of a table: its cell views side by side, one per column.
class NSTableRowView : public QWidget {
public:
    explicit NSTableRowView(QWidget* parent = nullptr);

    // The cell of the column, or nullptr when the delegate gave none.
    QWidget* viewAtColumn(long column) const;
    long numberOfColumns() const { return static_cast<long>(cells_.size()); }

private:
    friend class NSTableView;

    // The row takes the cell over; nullptr leaves the column blank, `width` 0 lets it stretch.
    void addCell(QWidget* cell, int width);
    // Hands the cells back to the table, which keeps them for reuse.
    std::vector<QWidget*> takeCells();

    QHBoxLayout* layout_;
    std::vector<QWidget*> cells_;
    std::vector<QWidget*> placed_;  // the cells, and a blank widget for each missing one
};
