/*
 * Plugs, unplugs and switches simulated cameras and checks that the list on the left and the page
 * on the right follow. The helpers reach both sides through the content view controller of the
 * fixture's window, so openWindow() has to come before them. Clicks go through the collection view
 * by position, and a title's colour tells whether its item can be used. The last test does without
 * the window and builds a list controller of its own.
 */
#include "Platform/AppKit/NSCollectionView.h"
#include "Stelvane_Body/Shell/LeftSplitViewController.h"
#include "Stelvane_Body/Shell/LeftSplitViewItems.h"
#include "Stelvane_Body/Shell/RightSplitViewController.h"
#include "Stelvane_Body/Shell/RightViewContainer.h"
#include "tests/fixtures/CameraWindowFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

namespace {

using namespace std::chrono_literals;

class NavigationTest : public CameraWindowTest {
protected:
    // A dynamic_cast to a reference throws std::bad_cast on a wrong type, so a changed window
    // layout fails the test at once instead of handing on a null. The helpers below do the same.
    MainSplitView& split() const { return dynamic_cast<MainSplitView&>(*window->contentViewController()); }
    LeftSplitViewController& list() const {
        return dynamic_cast<LeftSplitViewController&>(*split().splitViewItems().at(0));
    }
    RightSplitViewController& pages() const {
        return dynamic_cast<RightSplitViewController&>(*split().splitViewItems().at(1));
    }
    LeftSplitViewItems& item(long index) const {
        return dynamic_cast<LeftSplitViewItems&>(
            *list().collectionView->itemAtIndexPath(NSIndexPath::indexPathForItem(index, 0)));
    }
    // Black titles, as the user sees them.
    std::vector<bool> usable() const {
        // Only exact black counts as usable; a grey such as 145, 145, 145 gives false.
        std::vector<bool> black;
        for (long i = 0; i < 3; ++i)
            black.push_back(item(i).itemText->palette().color(QPalette::WindowText) == QColor(Qt::black));
        return black;
    }
    QWidget* shown() const { return pages().shownPage(); }
    // A click on the item, where the laid-out list shows it.
    void choose(long index) {
        // The item's geometry is right only once pending events are delivered and the layout has
        // run; before that the click could land on another item or on none.
        QCoreApplication::sendPostedEvents();
        list().collectionView->layout()->activate();
        QWidget& target = *item(index).view();
        // geometry() is relative to the item's parent widget, so its centre serves as a point in
        // the list.
        list().collectionView->clickAt(target.geometry().center());
        settle();
    }
    long selected() const {
        // Gives -1 for an empty selection, which no item index can be.
        const auto& selection = list().collectionView->selectionIndexPaths();
        return selection.empty() ? -1 : selection.begin()->item;
    }
};

TEST_F(NavigationTest, WithoutACameraOnlyTheStatusPageIsOpen) {
    openWindow();
    EXPECT_EQ(shown(), RightViewContainer::statusPage().view());
    EXPECT_FALSE(list().collectionView->isSelectable());
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(usable(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(item(0).itemText->text(), "Status");
    EXPECT_EQ(item(2).itemText->text(), "Tools");
    EXPECT_EQ(window->title(), Bundle::main()->name().value());
    // The click is delivered as usual; it is the list that has to ignore it while it is not
    // selectable.
    choose(2);
    EXPECT_EQ(shown(), RightViewContainer::statusPage().view()) << "a list that is not selectable chooses nothing";
    screen("main-window-no-camera");
}

TEST_F(NavigationTest, OneCameraAtATime) {
    openWindow();
    const auto first = plug("KV7488");
    EXPECT_TRUE(list().collectionView->isSelectable());
    EXPECT_EQ(usable(), (std::vector<bool>{true, true, true}));
    choose(1);
    EXPECT_EQ(shown(), RightViewContainer::settingsPage().view());
    EXPECT_EQ(selected(), 1);
    screen("main-window-settings-KV7488");

    const auto second = plug("KV7454");
    EXPECT_EQ(shown(), RightViewContainer::warningPage().view()) << "a second camera shows the warning at once";
    EXPECT_FALSE(list().collectionView->isSelectable());
    EXPECT_EQ(usable(), (std::vector<bool>{false, false, false}));
    // Item 1 stays selected although no title is black, and the settings page returns after the
    // unplugging without another click.
    EXPECT_EQ(selected(), 1) << "the selection stays";
    screen("main-window-two-cameras");

    unplug(*second);
    EXPECT_EQ(shown(), RightViewContainer::settingsPage().view()) << "the page that was chosen comes back";
    EXPECT_EQ(usable(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(list().collectionView->isSelectable());
}

// The page the area takes while its window is away is the one seen when it comes back.
TEST_F(NavigationTest, APageShownWhileTheWindowIsAwayIsSeenWhenItComesBack) {
    openWindow();
    const auto firmware = plug("KV7488");
    waitPastQuickRemoval();
    choose(1);
    ASSERT_EQ(shown(), RightViewContainer::settingsPage().view());
    // The window goes away before the camera does, so the change to the status page happens while
    // nothing is on screen.
    window->orderOut();
    unplug(*firmware);
    ASSERT_EQ(shown(), RightViewContainer::statusPage().view());
    window->makeKeyAndOrderFront();
    settle();
    // shownPage() already named the status page while the window was away; isVisible() checks that
    // its widget really came up with the window.
    EXPECT_TRUE(RightViewContainer::statusPage().view()->isVisible());
    screen("main-window-back-without-camera");
}

TEST_F(NavigationTest, ACameraInWebcamModeHasOnlyItsStatus) {
    openWindow();
    const auto firmware = plug("KV7488");
    choose(2);
    ASSERT_EQ(shown(), RightViewContainer::toolsPage().view());
    deviceModelList().front()->isModeChanging = true;  // as the row's webcam button does
    reEnumerator.switchToWebcam(cameraOf(*firmware), 2s);
    // The emptiness test has to come first, because front() on an empty list is undefined and the
    // camera may be off the list while it changes mode.
    ASSERT_TRUE(MainLoop::runUntil([] { return !deviceModelList().empty() && deviceModelList().front()->isWebcamMode; },
                                   10s));
    settle();
    EXPECT_EQ(shown(), RightViewContainer::statusPage().view());
    // The selection falls back from item 2 to item 0, unlike with two cameras, where it stays on
    // the chosen item.
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(usable(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(list().collectionView->isSelectable());
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// The list on its own, loaded but never shown.
TEST_F(NavigationTest, ACameraBeforeTheListFirstAppearsOnlyMakesItSelectable) {
    // This local hides the fixture's list() helper, which would need an open window.
    auto list = std::make_shared<LeftSplitViewController>();
    // Asking for the view loads it, so collectionView is there before the camera is plugged in.
    list->view();
    const auto firmware = plug("KV7488");
    EXPECT_TRUE(list->collectionView->isSelectable());
    EXPECT_TRUE(list->collectionView->selectionIndexPaths().empty());
    auto* settings = dynamic_cast<LeftSplitViewItems*>(
        list->collectionView->itemAtIndexPath(NSIndexPath::indexPathForItem(1, 0)).get());
    ASSERT_NE(settings, nullptr);
    // An empty optional means that the item has been told neither enabled nor disabled, which
    // differs from false.
    EXPECT_FALSE(settings->isEnabled.has_value()) << "the titles keep their colours until the next change";
    EXPECT_EQ(settings->itemText->palette().color(QPalette::WindowText), QColor(145, 145, 145));
}

}  // namespace
