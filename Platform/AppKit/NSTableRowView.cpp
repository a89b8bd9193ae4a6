/*
 * Lays cells out from left to right and keeps two parallel lists, so a missing cell still reads as
 * nullptr while a blank widget holds its column's place.
 */
#include "Platform/AppKit/NSTableRowView.h"

#include <QHBoxLayout>

NSTableRowView::NSTableRowView(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

QWidget* NSTableRowView::viewAtColumn(long column) const {
    return column >= 0 && column < numberOfColumns() ? cells_[column] : nullptr;
}

void NSTableRowView::addCell(QWidget* cell, int width) {
    QWidget* placed = cell ? cell : new QWidget;
    cells_.push_back(cell);
    placed_.push_back(placed);
    if (width > 0) placed->setFixedWidth(width);
    layout_->addWidget(placed, width > 0 ? 0 : 1);
    placed->show();
}

std::vector<QWidget*> NSTableRowView::takeCells() {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Leaving the layout does not change a cell's parent: it stays this row's child until the
        // table reparents it.
        if (cells_[i]) layout_->removeWidget(cells_[i]);
        else delete placed_[i];
    }
    placed_.clear();
    return std::exchange(cells_, {});
}
