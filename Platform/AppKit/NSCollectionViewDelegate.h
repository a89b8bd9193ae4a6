#pragma once

#include "Platform/AppKit/NSIndexPath.h"

#include <set>

class NSCollectionView;

// Told of the selection changes the user makes; a selection set by code is not reported.
class NSCollectionViewDelegate {
public:
    virtual ~NSCollectionViewDelegate() = default;
    virtual void collectionViewDidSelectItemsAtIndexPaths(NSCollectionView& collectionView,
                                                          const std::set<NSIndexPath>& indexPaths) {}
    virtual void collectionViewDidDeselectItemsAtIndexPaths(NSCollectionView& collectionView,
                                                            const std::set<NSIndexPath>& indexPaths) {}
};
