/*
 * Checks where windows open: a modal one centred over the window in front but kept on the screen,
 * an alert over the dialog that raised it, and a presented one over its presenter's window. A
 * modal run blocks its caller, so measuring and ending it happen in blocks put on the main queue
 * beforehand. Those blocks write to local variables by reference, which works because the run
 * returns only after they have ended it.
 */
#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// The window gets its size from its content, which is fixed so that no layout can change it.
std::shared_ptr<NSWindow> windowOfSize(QSize size) {
    auto window = std::make_shared<NSWindow>();
    auto* content = new QWidget;
    content->setFixedSize(size);
    window->setContentView(content);
    return window;
}

class WindowPlacementTest : public QtAppTest {
protected:
    // Clears away windows a test has left open, for instance after a fatal check, since they could
    // be the window in front for the next test. The idle run then lets queued work finish.
    ~WindowPlacementTest() override {
        const auto shown = NSApplication::shared().windows();  // ordering out takes them off the list
        for (const auto& window : shown) window->orderOut();
        MainLoop::runUntilIdle();
    }
    // A window on screen at `where`.
    static std::shared_ptr<NSWindow> shownAt(QRect where) {
        auto window = windowOfSize(where.size());
        window->makeKeyAndOrderFront();
        // Placed after showing, so that this position replaces the one the window was given when
        // it opened.
        window->widget()->setGeometry(where);
        return window;
    }
    // Where `dialog` stands, with and without its frame, while its modal run goes on.
    static std::pair<QRect, QRect> runModally(NSWindow& dialog) {
        std::pair<QRect, QRect> shown;
        // Queued before the run starts, because the next call does not return until something ends
        // it. The block measures the dialog while it is on screen and then ends the run.
        DispatchQueue::main().async([&] {
            shown = {dialog.widget()->frameGeometry(), dialog.widget()->geometry()};
            NSApplication::shared().abortModal();
        });
        NSApplication::shared().runModalForWindow(dialog);
        dialog.close();
        return shown;
    }
    // The part of the screen left free by panels and task bars.
    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(WindowPlacementTest, AModalWindowOpensCentredOverTheWindowInFrontKeptOnTheScreen) {
    struct Case {
        const char* name;
        QRect owner;
        std::function<void(const QRect& frame, const QRect& content, const QRect& owner)> check;
    };
    const QRect area = screen();
    // The first owner is well inside the screen, so the centres must agree. The second starts 150
    // and 100 pixels before the corner and is 400 by 300, so its centre lies about 50 pixels past
    // both edges; the third has its centre at (-100, -50). There the dialog must stop at the
    // screen's corner, and its frame counts, not just its content.
    const Case cases[] = {
        {"over the window", {60, 50, 500, 400},
         [](const QRect&, const QRect& content, const QRect& owner) { EXPECT_EQ(content.center(), owner.center()); }},
        {"owner past the bottom right", {area.right() - 150, area.bottom() - 100, 400, 300},
         [&](const QRect& frame, const QRect&, const QRect&) { EXPECT_EQ(frame.bottomRight(), area.bottomRight()); }},
        {"owner past the top left", {-300, -200, 400, 300},
         [&](const QRect& frame, const QRect&, const QRect&) { EXPECT_EQ(frame.topLeft(), area.topLeft()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = shownAt(c.owner);
        auto dialog = windowOfSize({200, 100});
        const auto [frame, content] = runModally(*dialog);
        // Keeping the dialog on the screen may move it but not shrink it.
        EXPECT_EQ(content.size(), QSize(200, 100));
        c.check(frame, content, owner->widget()->geometry());
        // Leaves the next case's owner as the only window in front.
        owner->orderOut();
    }
}

TEST_F(WindowPlacementTest, AnAlertFromADialogOpensCentredOverTheDialog) {
    auto main = shownAt({20, 20, 700, 500});
    auto dialog = windowOfSize({400, 200});
    QRect dialogShown;
    QRect alertShown;
    // Runs inside the dialog's modal run and starts a second one for the alert. The inner block is
    // queued before that second run blocks, so it executes while the alert is up.
    DispatchQueue::main().async([&] {
        dialogShown = dialog->widget()->geometry();
        NSAlert alert;
        alert.setMessageText("Erase the camera?");
        alert.addButtonWithTitle("Erase");
        alert.addButtonWithTitle("Cancel");
        DispatchQueue::main().async([&] {
            alertShown = alert.window()->widget()->geometry();
            saveDesktop("Placement-alert-over-a-dialog");
            // Buttons keep the order in which they were added, so index 1 is Cancel. The click
            // ends the alert's run and lets the outer block go on.
            alert.buttons()[1]->click();
        });
        alert.runModal();
        // Reached only after the alert's run is over; this ends the dialog's run.
        NSApplication::shared().abortModal();
    });
    NSApplication::shared().runModalForWindow(*dialog);
    dialog->close();
    EXPECT_EQ(dialogShown.center(), main->widget()->geometry().center());
    EXPECT_EQ(alertShown.center(), dialogShown.center());
}

TEST_F(WindowPlacementTest, APresentedWindowOpensCentredOverItsPresentersWindow) {
    auto presenter = std::make_shared<NSViewController>();
    auto presenterWindow = NSWindow::windowWithContentViewController(presenter);
    presenter->view()->setFixedSize(300, 200);
    presenterWindow->makeKeyAndOrderFront();
    presenterWindow->widget()->setGeometry(400, 300, 300, 200);
    // Shown last, so it stands in front of the presenter's window. Its centre is near (110, 85)
    // and the presenter's near (550, 400), so centring over the wrong one cannot pass.
    auto inFront = shownAt({10, 10, 200, 150});

    auto panel = std::make_shared<NSViewController>();
    panel->view()->setFixedSize(160, 80);
    presenter->presentViewControllerAsModalWindow(panel);
    ASSERT_NE(panel->window(), nullptr);
    EXPECT_EQ(panel->window()->widget()->geometry().center(), presenterWindow->widget()->geometry().center());
    panel->dismissViewController(*panel);
}

}  // namespace
