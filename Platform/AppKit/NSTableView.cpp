#include "Platform/AppKit/NSTableView.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSTableColumn.h"
#include "Platform/AppKit/NSTableRowView.h"
#include "Platform/AppKit/NSTableViewDataSource.h"
#include "Platform/AppKit/NSTableViewDelegate.h"

#include <QVBoxLayout>

#include <cmath>

NSTableView::NSTableView(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(static_cast<int>(intercellSpacing_.height()));
    layout_->addStretch();
}

NSTableView::~NSTableView() = default;

NSTableColumn& NSTableView::addTableColumn(const std::string& identifier) {
    columns_.push_back(std::make_unique<NSTableColumn>(identifier));
    return *columns_.back();
}

void NSTableView::registerViewForIdentifier(const std::string& identifier, ViewFactory make) {
    templates_[identifier] = std::move(make);
}

QWidget* NSTableView::makeViewWithIdentifier(const std::string& identifier, QObject*) {
    if (auto kept = reusable_.find(identifier); kept != reusable_.end()) {
        QWidget* view = kept->second;
        reusable_.erase(kept);
        return view;
    }
    auto made = templates_.find(identifier);
    if (made == templates_.end()) return nullptr;
    QWidget* view = made->second();
    view->setObjectName(QString::fromStdString(identifier));
    return view;
}

void NSTableView::recycle(QWidget* view) {
    if (!view) return;
    view->hide();
    view->setParent(this);
    const std::string identifier = view->objectName().toStdString();
    if (identifier.empty()) {
        delete view;
    } else {
        reusable_.emplace(identifier, view);
    }
}

void NSTableView::reloadData() {
    loaded_ = true;
    removeRows();
    const long count = dataSource_ ? dataSource_->numberOfRowsInTableView(*this) : 0;
    for (long row = 0; row < count; ++row) addRow(row);
}

void NSTableView::removeRows() {
    for (NSTableRowView* rowView : std::exchange(rows_, {})) {
        layout_->removeWidget(rowView);
        rowView->hide();
        if (delegate_) delegate_->tableViewDidRemoveRowView(*this, *rowView, -1);
        for (QWidget* cell : rowView->takeCells()) recycle(cell);
        recycle(rowView);
    }
}

void NSTableView::addRow(long row) {
    NSTableRowView* rowView = delegate_ ? delegate_->tableViewRowViewForRow(*this, row) : nullptr;
    if (!rowView) rowView = new NSTableRowView;
    for (const auto& column : columns_) {
        QWidget* cell = delegate_ ? delegate_->tableViewViewForTableColumn(*this, *column, row) : nullptr;
        const bool last = column == columns_.back();
        rowView->addCell(cell, last ? 0 : static_cast<int>(std::lround(column->width())));
    }
    if (!automaticRowHeights_) {
        const double asked = delegate_ ? delegate_->tableViewHeightOfRow(*this, row) : -1;
        rowView->setFixedHeight(static_cast<int>(std::lround(asked < 0 ? rowHeight_ : asked)));
    }
    layout_->insertWidget(static_cast<int>(rows_.size()), rowView);
    rowView->show();
    rows_.push_back(rowView);
    if (delegate_) delegate_->tableViewDidAddRowView(*this, *rowView, row);
}

NSTableRowView* NSTableView::rowViewAtRow(long row) const {
    return row >= 0 && row < numberOfRows() ? rows_[row] : nullptr;
}

QWidget* NSTableView::viewAtColumn(long column, long row) const {
    NSTableRowView* rowView = rowViewAtRow(row);
    return rowView ? rowView->viewAtColumn(column) : nullptr;
}

void NSTableView::setIntercellSpacing(QSizeF spacing) {
    intercellSpacing_ = spacing;
    layout_->setSpacing(static_cast<int>(std::lround(spacing.height())));
}

void NSTableView::setBackgroundColor(const NSColor& color) { CALayer::layerFor(*this).setBackgroundColor(color); }

void NSTableView::showEvent(QShowEvent* event) {
    if (!loaded_) reloadData();
    QWidget::showEvent(event);
}
