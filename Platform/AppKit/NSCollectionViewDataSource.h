#pragma once

#include "Platform/AppKit/NSIndexPath.h"

#include <memory>

class NSCollectionView;
class NSCollectionViewItem;

// Where a collection view gets its sections and items.
class NSCollectionViewDataSource {
public:
    virtual ~NSCollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(NSCollectionView& collectionView) { return 1; }
    virtual long collectionViewNumberOfItemsInSection(NSCollectionView& collectionView, long section) = 0;
    // Usually made with collectionView.makeItemWithIdentifier; nullptr leaves the place empty.
    virtual std::shared_ptr<NSCollectionViewItem> collectionViewItemForRepresentedObjectAtIndexPath(
        NSCollectionView& collectionView, const NSIndexPath& indexPath) = 0;
};
