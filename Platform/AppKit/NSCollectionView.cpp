/*
 * Stacks the views of data source items in a vertical layout and tracks which of them are
 * selected. Items load lazily: showing the view, asking for an item or clicking goes through
 * loadIfNeeded(), which calls reloadData() the first time. items_ maps index paths to the loaded
 * items, while selection_ is kept apart from it and survives a reload. Clicks change the selection
 * through the same setter as code does, then tell the delegate.
 */
#include "Platform/AppKit/NSCollectionView.h"

#include "Platform/AppKit/NSCollectionViewDataSource.h"
#include "Platform/AppKit/NSCollectionViewDelegate.h"
#include "Platform/AppKit/NSCollectionViewItem.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <stdexcept>

NSCollectionView::NSCollectionView(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The stretch stays last and takes the spare height, so the items keep to the top.
    layout_->addStretch();
}

void NSCollectionView::registerClassForItemWithIdentifier(const std::string& identifier, ItemFactory make) {
    itemClasses_[identifier] = std::move(make);
}

std::shared_ptr<NSCollectionViewItem> NSCollectionView::makeItemWithIdentifier(const std::string& identifier,
                                                                               const NSIndexPath&) {
    auto itemClass = itemClasses_.find(identifier);
    if (itemClass == itemClasses_.end()) throw std::invalid_argument("no collection view item class " + identifier);
    auto item = itemClass->second();
    item->view();
    return item;
}

void NSCollectionView::reloadData() {
    // Set before the data source is asked, so a source that calls itemAtIndexPath() meanwhile does
    // not start a second reload. A load without a data source counts too: one set afterwards needs
    // an explicit reloadData().
    loaded_ = true;
    // The old views leave the layout while their items can still be reached through items_.
    for (auto& [path, item] : items_) item->view()->setParent(nullptr);
    items_.clear();
    if (!dataSource_) return;
    // Counts the views placed, not the indexes. If the source gives nullptr for item 1 of 3, items
    // 0 and 2 take positions 0 and 1 but keep their own paths in items_.
    int position = 0;
    const long sections = dataSource_->numberOfSectionsInCollectionView(*this);
    for (long section = 0; section < sections; ++section) {
        const long count = dataSource_->collectionViewNumberOfItemsInSection(*this, section);
        for (long index = 0; index < count; ++index) {
            const auto path = NSIndexPath::indexPathForItem(index, section);
            auto item = dataSource_->collectionViewItemForRepresentedObjectAtIndexPath(*this, path);
            if (!item) continue;
            QWidget* view = item->view();
            // Zero means no height was set, and the view keeps its own.
            if (itemHeight_ > 0) view->setFixedHeight(itemHeight_);
            layout_->insertWidget(position++, view);
            view->show();
            items_[path] = std::move(item);
        }
    }
    // The new items know nothing of the selection kept from before the reload.
    markSelection();
}

void NSCollectionView::loadIfNeeded() {
    if (!loaded_) reloadData();
}

std::shared_ptr<NSCollectionViewItem> NSCollectionView::itemAtIndexPath(const NSIndexPath& indexPath) {
    loadIfNeeded();
    auto found = items_.find(indexPath);
    return found == items_.end() ? nullptr : found->second;
}

void NSCollectionView::setItemHeight(int height) {
    itemHeight_ = height;
    for (auto& [path, item] : items_) item->view()->setFixedHeight(height);
}

void NSCollectionView::setSelectionIndexPaths(std::set<NSIndexPath> indexPaths) {
    selection_ = std::move(indexPaths);
    markSelection();
}

void NSCollectionView::markSelection() {
    for (auto& [path, item] : items_) {
        const bool selected = selection_.contains(path);
        // Only items whose state differs are told, so overrides of setSelected run just on a
        // change. Selected paths without an item are passed over.
        if (item->isSelected() != selected) item->setSelected(selected);
    }
}

void NSCollectionView::clickAt(QPoint point) {
    if (!selectable_) return;
    loadIfNeeded();
    for (auto& [path, item] : items_) {
        if (!item->view()->geometry().contains(point)) continue;
        // A click on a selected item changes nothing and is not reported.
        if (selection_.contains(path)) return;
        // Both sets are copies, since the setter overwrites selection_ and a delegate that reloads
        // would clear items_, and `path` with it. The loop is left right after the calls for the
        // same reason. With {0} selected, a click on item 2 selects {2}, then reports {0}
        // deselected and {2} selected.
        const auto deselected = selection_;
        const auto selected = std::set<NSIndexPath>{path};
        setSelectionIndexPaths(selected);
        if (!delegate_) return;
        if (!deselected.empty()) delegate_->collectionViewDidDeselectItemsAtIndexPaths(*this, deselected);
        delegate_->collectionViewDidSelectItemsAtIndexPaths(*this, selected);
        return;
    }
}

void NSCollectionView::showEvent(QShowEvent* event) {
    loadIfNeeded();
    QWidget::showEvent(event);
}

void NSCollectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) clickAt(event->position().toPoint());
    // Accepted for every button, so the press does not go on to the parent widget.
    event->accept();
}
