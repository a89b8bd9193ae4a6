/*
 * Checks what three selection controls tell their delegate or action. The combo box and the pop-up
 * button stay silent when code changes the selection and report the user's choice, while the tab
 * view asks its delegate first in both cases. User input is imitated by sending key and mouse
 * events straight to the widgets, and the handlers record what they get in lists for the tests to
 * compare.
 */
#include "Platform/AppKit/NSComboBox.h"
#include "Platform/AppKit/NSComboBoxDelegate.h"
#include "Platform/AppKit/NSPopUpButton.h"
#include "Platform/AppKit/NSTabView.h"
#include "Platform/AppKit/NSTabViewDelegate.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>

#include <vector>

namespace {

class ComboEvents : public NSComboBoxDelegate {
public:
    void comboBoxSelectionDidChange(NSComboBox& comboBox) override { seen.push_back(comboBox.indexOfSelectedItem()); }
    std::vector<long> seen;
};

void pressDown(QWidget& widget) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent delivers at once, so any handler has run when this returns, and the event can live
    // on the stack.
    QCoreApplication::sendEvent(&widget, &down);
}

using SelectionControlsTest = QtAppTest;

// A selection made by code tells the delegate nothing; the user's choice does.
TEST_F(SelectionControlsTest, ComboBoxTellsTheDelegateOnlyOfTheUsersChoice) {
    NSComboBox combo;
    ComboEvents events;
    combo.setDelegate(&events);
    combo.addItemsWithObjectValues({"OFF", "1", "2"});
    combo.selectItemAtIndex(1);
    EXPECT_EQ(combo.indexOfSelectedItem(), 1);
    EXPECT_EQ(combo.stringValue(), "1");
    combo.resize(120, 28);
    saveScreen(combo, "NSComboBox-selected");
    EXPECT_TRUE(events.seen.empty());

    // The key moves the selection from index 1 to 2. The delegate reads the index during the
    // callback, so the combo box must update it before calling.
    pressDown(combo);
    EXPECT_EQ(events.seen, (std::vector<long>{2}));

    // Emptying the box by code drops the selection to -1 without a report; the single event
    // counted below is the earlier key press.
    combo.removeAllItems();
    combo.setEnabled(false);
    combo.setStringValue("");
    EXPECT_EQ(combo.indexOfSelectedItem(), -1);
    EXPECT_EQ(combo.stringValue(), "");
    saveScreen(combo, "NSComboBox-emptied-disabled");
    EXPECT_EQ(events.seen.size(), 1u);
}

TEST_F(SelectionControlsTest, PopUpRunsItsActionOnlyOnTheUsersChoice) {
    NSPopUpButton popUp;
    std::vector<std::string> chosen;
    // The identifier is read when the action runs, so it may be set after the action.
    popUp.setAction([&](NSPopUpButton& sender) { chosen.push_back(sender.identifier() + " " + sender.titleOfSelectedItem()); });
    popUp.setIdentifier("resolution");
    for (const char* title : {"1080P", "720P", "480P"}) popUp.addItemWithTitle(title);
    // Index -1 clears the selection, and the selected title is then empty.
    popUp.selectItemAtIndex(-1);
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
    EXPECT_EQ(popUp.titleOfSelectedItem(), "");
    popUp.selectItemAtIndex(0);
    EXPECT_TRUE(chosen.empty());
    pressDown(popUp);
    EXPECT_EQ(chosen, (std::vector<std::string>{"resolution 720P"}));
    popUp.resize(120, 28);
    saveScreen(popUp, "NSPopUpButton-720P");
}

class TabGuard : public NSTabViewDelegate {
public:
    bool tabViewShouldSelectTabViewItem(NSTabView&, NSTabViewItem* item) override {
        // Recorded before the answer, so refused selections appear in the list too.
        asked.push_back(item->label());
        return item->label() != "Video Settings";
    }
    std::vector<std::string> asked;
};

TEST_F(SelectionControlsTest, TabViewAsksItsDelegateBeforeEverySelection) {
    NSTabView tabs;
    TabGuard guard;
    for (const char* label : {"Device Settings", "Video Settings", "Video Stamp"}) {
        tabs.addTabViewItem(label, new QLabel(QString(label) + " page"));
    }
    // Set once the tabs are in place, so the delegate is not asked about the first tab, which is
    // already selected.
    tabs.setDelegate(&guard);
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 0);
    // The delegate refuses this tab, so the selection stays at 0 although code asked for the
    // change.
    tabs.selectTabViewItemAtIndex(1);
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 0);

    tabs.resize(360, 120);
    tabs.show();
    auto* bar = tabs.findChild<QTabBar*>();
    const QPointF onStamp = bar->tabRect(2).center();
    QMouseEvent click(QEvent::MouseButtonPress, onStamp, bar->mapToGlobal(onStamp), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(bar, &click);
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 2);
    // The tab view's own index and that of the Qt tab bar inside it must agree after a click.
    EXPECT_EQ(bar->currentIndex(), 2);
    EXPECT_EQ(guard.asked, (std::vector<std::string>{"Video Settings", "Video Stamp"}));
    tabs.setLabel(0, "Device");
    EXPECT_EQ(tabs.tabViewItems()[0]->label(), "Device");
    saveScreen(tabs, "NSTabView-third-tab");
}

}  // namespace
