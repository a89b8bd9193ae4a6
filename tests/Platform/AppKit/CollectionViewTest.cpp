/*
 * Checks how a collection view builds its items from a data source and which selections reach its
 * delegate. One ThreeItems object plays both parts: the view asks it for an item, and it calls
 * back into the view to make one by identifier before filling in the label. Its selection
 * callbacks append strings to one event list, which the tests compare with the view's selected
 * paths and with the state of the items.
 */
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSCollectionView.h"
#include "Platform/AppKit/NSCollectionViewDataSource.h"
#include "Platform/AppKit/NSCollectionViewDelegate.h"
#include "Platform/AppKit/NSCollectionViewItem.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QLabel>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

class LabelItem : public NSCollectionViewItem {
public:
    void setSelected(bool selected) override {
        NSCollectionViewItem::setSelected(selected);
        CALayer::layerFor(*view()).setBackgroundColor(selected ? NSColor::whiteColor() : NSColor::clearColor());
    }
    // Null until loadView() has run; the label belongs to the item's view through Qt parentage.
    QLabel* label = nullptr;

protected:
    void loadView() override {
        auto* view = new QWidget;
        label = new QLabel(view);
        (new QVBoxLayout(view))->addWidget(label);
        setView(view);
    }
};

class ThreeItems : public NSCollectionViewDataSource, public NSCollectionViewDelegate {
public:
    long collectionViewNumberOfItemsInSection(NSCollectionView&, long) override { return 3; }
    std::shared_ptr<NSCollectionViewItem> collectionViewItemForRepresentedObjectAtIndexPath(
        NSCollectionView& view, const NSIndexPath& path) override {
        auto item = view.makeItemWithIdentifier("LabelItem", path);
        // The cast relies on the fixture registering LabelItem under this identifier. The label is
        // used at once, so the view must have loaded the item before handing it over.
        static_cast<LabelItem&>(*item).label->setText(QString("Item %1").arg(path.item));
        return item;
    }
    void collectionViewDidSelectItemsAtIndexPaths(NSCollectionView&, const std::set<NSIndexPath>& paths) override {
        for (const auto& path : paths) events.push_back("select " + std::to_string(path.item));
    }
    void collectionViewDidDeselectItemsAtIndexPaths(NSCollectionView&, const std::set<NSIndexPath>& paths) override {
        for (const auto& path : paths) events.push_back("deselect " + std::to_string(path.item));
    }
    std::vector<std::string> events;
};

class CollectionViewTest : public QtAppTest {
protected:
    CollectionViewTest() {
        view.registerClassForItemWithIdentifier<LabelItem>("LabelItem");
        view.setDataSource(&items);
        view.setDelegate(&items);
        view.setItemHeight(40);
        view.resize(160, 140);
        view.show();
    }
    // geometry() is relative to the parent widget, so the centre is in the coordinates of whatever
    // holds the item's view.
    QPoint centreOf(long item) { return view.itemAtIndexPath({0, item})->view()->geometry().center(); }
    bool selected(long item) { return view.itemAtIndexPath({0, item})->isSelected(); }

    // Declared before the view and so destroyed after it, since the view is given this object's
    // address twice.
    ThreeItems items;
    NSCollectionView view;
};

TEST_F(CollectionViewTest, MakesItemsFromItsDataSourceByIdentifier) {
    for (long item = 0; item < 3; ++item) {
        auto made = std::dynamic_pointer_cast<LabelItem>(view.itemAtIndexPath({0, item}));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->label->text(), QString("Item %1").arg(item));
        EXPECT_EQ(made->view()->height(), 40);
    }
    // Index 3 is one past the last item: the lookup answers null, while making an item for an
    // unregistered identifier throws.
    EXPECT_EQ(view.itemAtIndexPath({0, 3}), nullptr);
    EXPECT_THROW(view.makeItemWithIdentifier("Unknown", {0, 0}), std::invalid_argument);
}

// The selection set by code marks the items and tells the delegate nothing;
// the user's click does, and only while the view is selectable.
TEST_F(CollectionViewTest, OnlyTheUsersSelectionReachesTheDelegate) {
    view.setSelectionIndexPaths({{0, 0}});
    EXPECT_TRUE(selected(0));
    EXPECT_TRUE(items.events.empty());

    // Selection by the user is still off here, so the click changes neither the selection nor the
    // event list.
    view.clickAt(centreOf(2));
    EXPECT_TRUE(items.events.empty());
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<NSIndexPath>{{0, 0}}));
    saveScreen(view, "NSCollectionView-item0-selected");

    view.setSelectable(true);
    view.clickAt(centreOf(2));
    // Item 0 was selected by code, yet its deselection is reported, and before the new selection.
    EXPECT_EQ(items.events, (std::vector<std::string>{"deselect 0", "select 2"}));
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<NSIndexPath>{{0, 2}}));
    EXPECT_FALSE(selected(0));
    EXPECT_TRUE(selected(2));
    view.clickAt(centreOf(2));  // already selected
    EXPECT_EQ(items.events.size(), 2u);
    saveScreen(view, "NSCollectionView-item2-clicked");
}

}  // namespace
