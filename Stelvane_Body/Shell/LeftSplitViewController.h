#pragma once

#include "Platform/AppKit/NSCollectionViewDataSource.h"
#include "Platform/AppKit/NSCollectionViewDelegate.h"
#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Shell/PageEnablingRule.h"

#include <memory>
#include <string>
#include <vector>

class NSCollectionView;
class NSImage;
class LeftSplitViewItems;

// The titles of the three pages, and their plain pictures, in index order.
const std::vector<std::string>& navigationTitles();
const std::vector<std::shared_ptr<const NSImage>>& navigationImages();

// The navigation list: Status, Settings and Tools. Whenever the cameras
// change it decides which pages may be used (one camera at a time; webcam
// mode has only its status).
class LeftSplitViewController : public NSViewController,
                                public NSCollectionViewDataSource,
                                public NSCollectionViewDelegate {
public:
    ~LeftSplitViewController() override;

    NSCollectionView* collectionView = nullptr;

    long collectionViewNumberOfItemsInSection(NSCollectionView& collectionView, long section) override;
    std::shared_ptr<NSCollectionViewItem> collectionViewItemForRepresentedObjectAtIndexPath(
        NSCollectionView& collectionView, const NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemsAtIndexPaths(NSCollectionView& collectionView,
                                                  const std::set<NSIndexPath>& indexPaths) override;
    void collectionViewDidDeselectItemsAtIndexPaths(NSCollectionView& collectionView,
                                                    const std::set<NSIndexPath>& indexPaths) override;

    // The page-enabling rule, on every statusDidGet.
    void CheckDeviceNum();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    LeftSplitViewItems* itemAt(long index);
    void setItemsEnabled(PageEnablingRule::Case decided);
};
