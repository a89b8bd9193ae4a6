#pragma once

#include "Platform/AppKit/NSIndexPath.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class NSCollectionViewDataSource;
class NSCollectionViewDelegate;
class NSCollectionViewItem;
class QVBoxLayout;

// Items from a data source, one under the other across the full width,
// section after section. A click on an item selects it (one at a time) when
// the view is selectable. Main thread only.
class NSCollectionView : public QWidget {
public:
    using ItemFactory = std::function<std::shared_ptr<NSCollectionViewItem>()>;

    explicit NSCollectionView(QWidget* parent = nullptr);

    // Not owned: they must outlive the view or be reset.
    NSCollectionViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(NSCollectionViewDataSource* dataSource) { dataSource_ = dataSource; }
    NSCollectionViewDelegate* delegate() const { return delegate_; }
    void setDelegate(NSCollectionViewDelegate* delegate) { delegate_ = delegate; }

    // The item class of an identifier, as an interface file registers it.
    void registerClassForItemWithIdentifier(const std::string& identifier, ItemFactory make);
    template <class Item>
    void registerClassForItemWithIdentifier(const std::string& identifier) {
        registerClassForItemWithIdentifier(identifier, [] { return std::make_shared<Item>(); });
    }
    // A new item of the identifier's class, its view loaded; throws
    // std::invalid_argument for an identifier nobody registered.
    std::shared_ptr<NSCollectionViewItem> makeItemWithIdentifier(const std::string& identifier,
                                                                 const NSIndexPath& indexPath);

    // Asks the data source again for every item. Done by itself the first time
    // the items are needed (shown, or asked for).
    void reloadData();
    // nullptr for a place without an item.
    std::shared_ptr<NSCollectionViewItem> itemAtIndexPath(const NSIndexPath& indexPath);

    // Each item's height; its width is the view's.
    void setItemHeight(int height);

    // While not selectable, clicks select nothing; the selection set by code stays.
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    const std::set<NSIndexPath>& selectionIndexPaths() const { return selection_; }
    // Marks the items and tells the delegate nothing.
    void setSelectionIndexPaths(std::set<NSIndexPath> indexPaths);

    // What a click at `point` (in the view's coordinates) does.
    void clickAt(QPoint point);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void loadIfNeeded();
    void markSelection();

    NSCollectionViewDataSource* dataSource_ = nullptr;
    NSCollectionViewDelegate* delegate_ = nullptr;
    std::map<std::string, ItemFactory> itemClasses_;
    std::map<NSIndexPath, std::shared_ptr<NSCollectionViewItem>> items_;
    bool loaded_ = false;
    QVBoxLayout* layout_;
    int itemHeight_ = 0;
    bool selectable_ = false;
    std::set<NSIndexPath> selection_;
};
