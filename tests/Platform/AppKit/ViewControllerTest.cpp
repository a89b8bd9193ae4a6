/*
 * Follows a view controller through loading, appearing and disappearing, whether its view is a
 * window's content, a subview that gets swapped, or a modal panel. RecordingController turns the
 * lifecycle calls into an ordered list, so the tests check sequence as well as count. Loading
 * happens once, on the first call of view(), while the appearance events repeat as the view really
 * becomes visible or hidden.
 */
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/MainLoop.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

class RecordingController : public NSViewController {
public:
    explicit RecordingController(Events& events, std::string name = "") : events_(events), name_(std::move(name)) {}

protected:
    void viewDidLoad() override { record("load"); }
    void viewWillAppear() override { record("willAppear"); }
    void viewDidAppear() override { record("didAppear"); }
    void viewWillDisappear() override { record("willDisappear"); }
    void viewDidDisappear() override { record("didDisappear"); }

private:
    // Without a name the bare event is stored; a name goes in front when several controllers share
    // one list.
    void record(const std::string& event) { events_.push_back(name_.empty() ? event : name_ + " " + event); }
    Events& events_;
    std::string name_;
};

using ViewControllerTest = QtAppTest;

TEST_F(ViewControllerTest, LoadsItsViewOnceOnFirstUse) {
    Events events;
    RecordingController controller(events);
    EXPECT_FALSE(controller.isViewLoaded());
    QWidget* view = controller.view();
    EXPECT_EQ(controller.view(), view);
    EXPECT_TRUE(controller.isViewLoaded());
    EXPECT_EQ(events, Events{"load"});
}

TEST_F(ViewControllerTest, AppearsAndDisappearsWithItsWindow) {
    Events events;
    auto controller = std::make_shared<RecordingController>(events);
    auto window = NSWindow::windowWithContentViewController(controller);
    // Making the window asks for the view and so loads it, but nothing appears until the window is
    // shown.
    EXPECT_EQ(events, Events{"load"});
    EXPECT_EQ(controller->window(), window.get());
    window->makeKeyAndOrderFront();
    window->close();
    window->makeKeyAndOrderFront();
    // A closed window can be shown again: the appearance events repeat, the load does not.
    EXPECT_EQ(events, (Events{"load", "willAppear", "didAppear", "willDisappear", "didDisappear", "willAppear",
                              "didAppear"}));
    window->close();
}

// Pages are swapped as plain subviews of a shown view.
TEST_F(ViewControllerTest, SubviewSwapGivesEachAppearanceEventOnce) {
    Events events;
    RecordingController first(events, "first");
    RecordingController second(events, "second");
    auto window = std::make_shared<NSWindow>();
    auto* area = new QWidget;
    area->setLayout(new QVBoxLayout);
    window->setContentView(area);
    area->layout()->addWidget(first.view());
    window->makeKeyAndOrderFront();
    // Drops the first page's load and appearance, so the lists below cover the swaps alone.
    events.clear();

    // Taking the parent away hides the view and removes it from the layout. The widget lives on
    // and is put back further down.
    first.view()->setParent(nullptr);
    area->layout()->addWidget(second.view());
    // Qt does not show a child at once when it is added to a visible parent, so without this the
    // events would not be there yet.
    second.view()->show();
    // The second page loads after the first has gone because its view() is first called in
    // addWidget.
    EXPECT_EQ(events, (Events{"first willDisappear", "first didDisappear", "second load", "second willAppear",
                              "second didAppear"}));
    events.clear();

    second.view()->setParent(nullptr);
    area->layout()->addWidget(first.view());
    first.view()->show();
    // No load this time: the first page kept its view while it was out of the window.
    EXPECT_EQ(events, (Events{"second willDisappear", "second didDisappear", "first willAppear", "first didAppear"}));
    window->close();
}

TEST_F(ViewControllerTest, ViewPutIntoAHiddenWindowAppearsWhenTheWindowIsShown) {
    Events events;
    auto controller = std::make_shared<RecordingController>(events);
    auto window = NSWindow::windowWithContentViewController(controller);
    // Showing a child of a hidden window only marks it to be shown, so no appearance event may
    // come yet.
    controller->view()->show();
    EXPECT_EQ(events, Events{"load"});
    window->makeKeyAndOrderFront();
    EXPECT_EQ(events, (Events{"load", "willAppear", "didAppear"}));
    window->close();
}

TEST_F(ViewControllerTest, PresentedAsAModalWindowUntilDismissed) {
    Events events;
    auto presenter = std::make_shared<RecordingController>(events, "presenter");
    auto presented = std::make_shared<RecordingController>(events, "panel");
    presented->setTitle("Panel");
    // Watches the controller without keeping it alive, to see at the end whether it was let go.
    std::weak_ptr<RecordingController> released = presented;

    presenter->presentViewControllerAsModalWindow(presented);
    NSWindow* window = presented->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->title(), "Panel");
    EXPECT_EQ(window->widget()->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(presented->presentingViewController(), presenter);
    // The presenter adds no events: presenting does not even load its view.
    EXPECT_EQ(events, (Events{"panel load", "panel willAppear", "panel didAppear"}));

    presented->dismissViewController(*presented);
    EXPECT_EQ(presented->presentingViewController(), nullptr);
    EXPECT_EQ(events, (Events{"panel load", "panel willAppear", "panel didAppear", "panel willDisappear",
                              "panel didDisappear"}));
    // Gives up the test's own reference; one is still held until the main loop has run, so the
    // check has to come after that.
    presented.reset();
    MainLoop::runUntilIdle();  // the application lets go of the closed window
    EXPECT_TRUE(released.expired());
}

}  // namespace
