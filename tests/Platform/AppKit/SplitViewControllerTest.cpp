/*
 * Opens real windows holding a two-pane split and checks three things: when the panes appear, how
 * the divider gets its colour, and whether a mouse drag moves it. ShownSplit builds and shows the
 * window for whichever controller class it is given, so the same setup serves the plain controller
 * and FixedSplit. The panes write into an events vector owned by the test, which therefore has to
 * outlive them. Drags are sent as synthetic mouse events straight to the divider widget.
 */
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSSplitView.h"
#include "Platform/AppKit/NSSplitViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QMouseEvent>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

class Pane : public NSViewController {
public:
    Pane(std::vector<std::string>& events, std::string name, NSColor colour)
        : events_(events), name_(std::move(name)), colour_(colour) {}

protected:
    void viewDidLoad() override {
        view()->setMinimumSize(120, 120);
        CALayer::layerFor(*view()).setBackgroundColor(colour_);
    }
    void viewWillAppear() override { events_.push_back(name_ + " willAppear"); }

private:
    // Held by reference, so the tests declare the vector before the ShownSplit that uses it.
    std::vector<std::string>& events_;
    std::string name_;
    NSColor colour_;
};

// The main window's split: a divider the user cannot drag.
class FixedSplit : public NSSplitViewController {
public:
    // An empty rectangle leaves nothing to grab, so canDragDivider answers false and a drag leaves
    // the panes as they are.
    QRect splitViewEffectiveRect(NSSplitView&, QRect, QRect, long) override { return {}; }
};

// Presses at the divider's centre, moves dx pixels sideways and releases there. The events are
// delivered synchronously, so widths can be read as soon as this returns.
void drag(QWidget& divider, int dx) {
    const QPointF from(divider.width() / 2.0, divider.height() / 2.0);
    const QPointF to = from + QPointF(dx, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, divider.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    // A move changes no button, hence NoButton, but the left one must be listed as held for this
    // to count as a drag.
    QMouseEvent move(QEvent::MouseMove, to, divider.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, to, divider.mapToGlobal(to), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(&divider, &press);
    QCoreApplication::sendEvent(&divider, &move);
    QCoreApplication::sendEvent(&divider, &release);
}

template <class Split>
struct ShownSplit {
    // The split member has its initializer, so it already exists when this body runs.
    explicit ShownSplit(std::vector<std::string>& events) {
        split->addSplitViewItem(std::make_shared<Pane>(events, "left", NSColor::colorWithRed(205 / 255.0, 205 / 255.0, 209 / 255.0, 1)));
        split->addSplitViewItem(std::make_shared<Pane>(events, "right", NSColor::whiteColor()));
        split->splitView()->setValueForKey(NSColor::colorWithRed(1, 0, 0, 1), "dividerColor");
        window = NSWindow::windowWithContentViewController(split);
        window->setContentSize({400, 200});
        window->makeKeyAndOrderFront();
    }
    ~ShownSplit() { window->close(); }
    int leftWidth() const { return split->splitViewItems()[0]->view()->width(); }

    std::shared_ptr<Split> split = std::make_shared<Split>();
    std::shared_ptr<NSWindow> window;
};

using SplitViewControllerTest = QtAppTest;

TEST_F(SplitViewControllerTest, PanesAppearWithTheWindowAndTheDividerTakesItsColourByKey) {
    std::vector<std::string> events;
    ShownSplit<NSSplitViewController> shown(events);
    EXPECT_THAT(events, testing::UnorderedElementsAre("left willAppear", "right willAppear"));
    EXPECT_EQ(shown.split->splitView()->dividerColor(), NSColor::colorWithRed(1, 0, 0, 1));
    EXPECT_THROW(shown.split->splitView()->setValueForKey(NSColor::blackColor(), "backgroundColor"),
                 std::invalid_argument);
    saveScreen(*shown.window, "NSSplitViewController-red-divider");
}

TEST_F(SplitViewControllerTest, OnlyADividerWithAnEffectiveRectCanBeDragged) {
    std::vector<std::string> events;
    ShownSplit<NSSplitViewController> movable(events);
    ShownSplit<FixedSplit> fixed(events);
    EXPECT_TRUE(movable.split->splitView()->canDragDivider(0));
    EXPECT_FALSE(fixed.split->splitView()->canDragDivider(0));

    // The panes ask for at least 120 of the 400 pixels, so the test asserts that the width changed
    // and not by how much.
    const int movableBefore = movable.leftWidth();
    const int fixedBefore = fixed.leftWidth();
    // Handle 1 lies between the first and second panes; canDragDivider counts that same divider as
    // 0.
    drag(*movable.split->splitView()->handle(1), 40);
    drag(*fixed.split->splitView()->handle(1), 40);
    EXPECT_NE(movable.leftWidth(), movableBefore);
    EXPECT_EQ(fixed.leftWidth(), fixedBefore);
}

}  // namespace
