/*
 * Builds the three-item navigation list and turns selections into page changes, which go through
 * leftSplitViewDelegate() to the page area. The list is its own data source and delegate; the
 * select and deselect handlers are also called directly when the code itself moves the selection.
 * Items start unselectable, and the statusDidGet notification leads to CheckDeviceNum, which
 * applies PageEnablingRule to the list, the item titles and the shown page. One index, 0 to 2,
 * links titles, pictures, items and pages.
 */
#include "Stelvane_Body/Shell/LeftSplitViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSCollectionView.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Shell/LeftSplitViewDelegate.h"
#include "Stelvane_Body/Shell/LeftSplitViewItems.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/PageEnablingRule.h"
#include "Stelvane_Body/Shell/RightViewContainer.h"

#include <QVBoxLayout>

namespace {

// Must equal the number of titles and pictures below, which are indexed with it as the bound;
// LeftSplitViewItems keeps arrays of three in the same order.
constexpr long kItems = 3;
constexpr int kItemHeight = 56;
const NSColor kListBackground = NSColor::colorWithRed(205 / 255.0, 205 / 255.0, 209 / 255.0, 1);

void showPageOf(long index) {
    // Without a page for the index, or before the page area has set itself as delegate, the shown
    // page stays as it is.
    NSViewController* page = RightViewContainer::pageAt(index);
    if (page && leftSplitViewDelegate()) leftSplitViewDelegate()->showPage(page->view());
}

}  // namespace

const std::vector<std::string>& navigationTitles() {
    // Looked up once, at the first call, and kept for the life of the process.
    static const std::vector<std::string> titles{LocalizedString::Str::text("Status"),
                                                 LocalizedString::Str::text("Settings"),
                                                 LocalizedString::Str::text("Tools")};
    return titles;
}

const std::vector<std::shared_ptr<const NSImage>>& navigationImages() {
    static const std::vector<std::shared_ptr<const NSImage>> images{
        NSImage::imageNamed("Status_DeSelect"), NSImage::imageNamed("Setting_DeSelect"),
        NSImage::imageNamed("Tool_DeSelect")};
    return images;
}

// The observer's closure holds a bare this, so it must be gone before the controller is.
LeftSplitViewController::~LeftSplitViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

void LeftSplitViewController::loadView() {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 24, 0, 0);
    collectionView = new NSCollectionView;
    collectionView->registerClassForItemWithIdentifier<LeftSplitViewItems>(LeftSplitViewItems::kIdentifier);
    collectionView->setItemHeight(kItemHeight);
    column->addWidget(collectionView, 1);
    setView(view);
}

void LeftSplitViewController::viewDidLoad() {
    collectionView->setDelegate(this);
    collectionView->setDataSource(this);
    CALayer::layerFor(*view()).setBackgroundColor(kListBackground);
    CALayer::layerFor(*collectionView).setBackgroundColor(kListBackground);
    // The user cannot select anything until CheckDeviceNum has run and the rule allows it.
    collectionView->setSelectable(false);
    NotificationCenter::defaultCenter().addObserver(this, notification::statusDidGet,
                                                    [this](const Notification&) { CheckDeviceNum(); });
}

// Puts the list into its starting state: all items plain, then Status selected. The handlers
// change the pictures and the page, while setSelectionIndexPaths records the selection that
// CheckDeviceNum reads later, so both are needed.
void LeftSplitViewController::viewDidAppear() {
    for (long item = 0; item < kItems; ++item)
        collectionViewDidDeselectItemsAtIndexPaths(*collectionView, {NSIndexPath::indexPathForItem(item, 0)});
    const NSIndexPath first = NSIndexPath::indexPathForItem(0, 0);
    collectionViewDidSelectItemsAtIndexPaths(*collectionView, {first});
    collectionView->setSelectionIndexPaths({first});
}

long LeftSplitViewController::collectionViewNumberOfItemsInSection(NSCollectionView&, long) { return kItems; }

std::shared_ptr<NSCollectionViewItem> LeftSplitViewController::collectionViewItemForRepresentedObjectAtIndexPath(
    NSCollectionView& view, const NSIndexPath& indexPath) {
    auto item = view.makeItemWithIdentifier(LeftSplitViewItems::kIdentifier, indexPath);
    if (auto* navigation = dynamic_cast<LeftSplitViewItems*>(item.get());
        navigation && indexPath.item >= 0 && indexPath.item < kItems) {
        navigation->text = navigationTitles()[indexPath.item];
        navigation->image = navigationImages()[indexPath.item];
        navigation->itemIndex = indexPath.item;
        // Until the rule has been applied, only the Status title is black; the other two start
        // grey.
        navigation->setTitleColor(indexPath.item == 0);
    }
    return item;
}

void LeftSplitViewController::collectionViewDidSelectItemsAtIndexPaths(NSCollectionView& view,
                                                                       const std::set<NSIndexPath>& indexPaths) {
    if (indexPaths.empty()) return;
    // Only the lowest index path counts, since the set is ordered.
    const long index = indexPaths.begin()->item;
    auto* item = dynamic_cast<LeftSplitViewItems*>(view.itemAtIndexPath(*indexPaths.begin()).get());
    // Without an item the page is not changed either, so highlight and page stay together.
    if (!item) return;
    item->showSelection(true, index);
    showPageOf(index);
}

void LeftSplitViewController::collectionViewDidDeselectItemsAtIndexPaths(NSCollectionView& view,
                                                                         const std::set<NSIndexPath>& indexPaths) {
    if (indexPaths.empty()) return;
    auto* item = dynamic_cast<LeftSplitViewItems*>(view.itemAtIndexPath(*indexPaths.begin()).get());
    if (item) item->showSelection(false, indexPaths.begin()->item);
}

// Null when the list has no item at the index or it is of another type; setItemsEnabled skips
// those.
LeftSplitViewItems* LeftSplitViewController::itemAt(long index) {
    return dynamic_cast<LeftSplitViewItems*>(
        collectionView->itemAtIndexPath(NSIndexPath::indexPathForItem(index, 0)).get());
}

void LeftSplitViewController::setItemsEnabled(PageEnablingRule::Case decided) {
    for (long index = 0; index < kItems; ++index) {
        if (LeftSplitViewItems* item = itemAt(index)) {
            // The flag must be stored first, because refreshTextColor takes the colour from it.
            item->isEnabled = PageEnablingRule::isEnabled(decided, static_cast<std::size_t>(index));
            item->refreshTextColor();
        }
    }
}

void LeftSplitViewController::CheckDeviceNum() {
    const auto& cameras = deviceModelList();
    // The mode is read from the first camera only, and the empty check comes first because front()
    // on an empty list is undefined; with no cameras the rule gets 0 and false.
    const auto decided = PageEnablingRule::decide(cameras.size(), !cameras.empty() && cameras.front()->isWebcamMode);
    collectionView->setSelectable(PageEnablingRule::isSelectable(decided));
    const std::set<NSIndexPath> selection = collectionView->selectionIndexPaths();
    switch (decided) {
    case PageEnablingRule::Case::severalCameras:
        // The warning covers the page but the recorded selection is left alone, so a later
        // allPages can bring the selected page back.
        if (leftSplitViewDelegate()) leftSplitViewDelegate()->showPage(RightViewContainer::warningPage().view());
        setItemsEnabled(decided);
        return;
    case PageEnablingRule::Case::allPages:
        // An empty selection means there is no page to return to, so the items keep their state
        // too.
        if (selection.empty()) return;
        showPageOf(selection.begin()->item);
        setItemsEnabled(decided);
        return;
    case PageEnablingRule::Case::statusOnly: {
        if (selection.empty()) return;
        // Moves the selection to Status. With item 2 selected, item 2 turns plain, item 0 is
        // highlighted and its page shown. Deselecting must come first: if item 0 was already
        // selected, the opposite order would leave it looking plain.
        collectionViewDidDeselectItemsAtIndexPaths(*collectionView, {*selection.begin()});
        const NSIndexPath first = NSIndexPath::indexPathForItem(0, 0);
        collectionViewDidSelectItemsAtIndexPaths(*collectionView, {first});
        collectionView->setSelectionIndexPaths({first});
        setItemsEnabled(decided);
        return;
    }
    }
}
