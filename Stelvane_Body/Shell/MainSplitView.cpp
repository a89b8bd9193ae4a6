/*
 * Registers the main window's content as a scene whose factory assembles the navigation list and
 * the page area, and registers the page controllers beside it so that they can be created by
 * identifier. Once loaded, the split view gets its divider colour and its panes are kept from
 * collapsing.
 */
#include "Stelvane_Body/Shell/MainSplitView.h"

#include "Platform/AppKit/NSSplitView.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Settings/SettingsViewController.h"
#include "Stelvane_Body/Shell/HomePageViewController.h"
#include "Stelvane_Body/Shell/LeftSplitViewController.h"
#include "Stelvane_Body/Shell/RightSplitViewController.h"
#include "Stelvane_Body/Shell/StartupViewController.h"
#include "Stelvane_Body/Shell/WarningPageViewController.h"
#include "Stelvane_Body/Status/StatusViewController.h"
#include "Stelvane_Body/Tools/QXRToolViewController.h"

namespace {

const NSColor kDividerGrey = NSColor::colorWithRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1);
constexpr int kListWidth = 200;
constexpr int kPageWidth = 760;

}  // namespace

void MainSplitView::registerScene(NSStoryboard& storyboard) {
    // The panes are created inside the factory, so a split view made from this scene gets its own
    // list and page area.
    storyboard.registerController(kIdentifier, [] {
        auto split = std::make_shared<MainSplitView>();
        auto list = std::make_shared<LeftSplitViewController>();
        // The list stays at 200 while the pages take 760 or more, so the content needs at least
        // 960 plus the divider, and extra width goes to the pages.
        list->view()->setFixedWidth(kListWidth);
        auto pages = std::make_shared<RightSplitViewController>();
        pages->view()->setMinimumWidth(kPageWidth);
        // The order of adding sets the order on screen: the list first, on the left.
        split->addSplitViewItem(std::move(list));
        split->addSplitViewItem(std::move(pages));
        return std::static_pointer_cast<NSObject>(split);
    });
    storyboard.registerController<WarningPageViewController>(WarningPageViewController::kIdentifier);
    storyboard.registerController<StartupViewController>(StartupViewController::kIdentifier);
    storyboard.registerController<HomePageViewController>(HomePageViewController::kIdentifier);
    StatusViewController::registerScene(storyboard);
    storyboard.registerController<SettingsViewController>(SettingsViewController::kIdentifier);
    storyboard.registerController<QXRToolViewController>(QXRToolViewController::kIdentifier);
}

void MainSplitView::viewDidLoad() {
    splitView()->setValueForKey(kDividerGrey, "dividerColor");
    // Qt splitters by default let a pane be collapsed to nothing.
    splitView()->setChildrenCollapsible(false);
}
