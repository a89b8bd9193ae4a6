#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QEventLoop>
#include <QTimer>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class RunLoopModeTest : public QtAppTest {
protected:
    Duration sinceStart() const { return Clock::shared().now() - start_; }

    std::vector<Duration> ticks;
    std::shared_ptr<NSTimer> everySecond() {
        return NSTimer::scheduledTimerWithTimeInterval(1.0, true, [this](NSTimer&) { ticks.push_back(sinceStart()); });
    }

private:
    Clock::Time start_ = Clock::shared().now();
};

// An application-modal run holds the default-mode timer back on the virtual
// clock while main-queue blocks run; it fires once when the run is over.
TEST_F(RunLoopModeTest, DefaultModeTimerWaitsOutAnApplicationModalRun) {
    auto timer = everySecond();
    auto window = std::make_shared<NSWindow>();
    window->setContentView(new QWidget);
    std::vector<Duration> blocks;
    DispatchQueue::main().asyncAfter(1500ms, [&] { blocks.push_back(sinceStart()); });
    DispatchQueue::main().asyncAfter(4500ms, [&] {
        blocks.push_back(sinceStart());
        NSApplication::shared().stopModal();
    });
    EXPECT_EQ(NSApplication::shared().runModalForWindow(*window), NSModalResponseStop);
    EXPECT_EQ(blocks, (std::vector<Duration>{1500ms, 4500ms}));
    EXPECT_TRUE(ticks.empty());
    window->close();
    MainLoop::runFor(1s);
    EXPECT_EQ(ticks, (std::vector<Duration>{4500ms, 5s}));
    timer->invalidate();
}

// Blocks queued together, served by the event loop: the first runs a modal
// loop, which must serve the rest (and let the clock go on) although nothing
// new is queued meanwhile.
TEST_F(RunLoopModeTest, AModalRunFromAQueuedBlockServesTheBlocksQueuedBehindIt) {
    auto window = std::make_shared<NSWindow>();
    window->setContentView(new QWidget);
    QEventLoop loop;
    std::vector<std::string> events;
    DispatchQueue::main().async([&] {
        events.push_back("modal");
        NSApplication::shared().runModalForWindow(*window);
        events.push_back("modal over");
        loop.quit();
    });
    DispatchQueue::main().async([&] {
        events.push_back("behind");
        DispatchQueue::main().asyncAfter(2s, [&] {
            events.push_back("later");
            NSApplication::shared().stopModal();
        });
    });
    // Bounds a failure only: without its fix the modal run never ends.
    QTimer::singleShot(10s, [] { NSApplication::shared().stopModal(); });
    loop.exec();
    EXPECT_EQ(events, (std::vector<std::string>{"modal", "behind", "later", "modal over"}));
    window->close();
}

class Panel : public NSViewController {
public:
    explicit Panel(std::vector<std::string>& events) : events_(events) {}

protected:
    void viewWillDisappear() override { events_.push_back("willDisappear"); }

private:
    std::vector<std::string>& events_;
};

// A window presented as modal runs no modal loop: presenting returns at once
// and the timer goes on firing while it is up.
TEST_F(RunLoopModeTest, TimersKeepFiringUnderAPresentedModalWindow) {
    auto timer = everySecond();
    std::vector<std::string> events;
    auto presenter = std::make_shared<NSViewController>();
    auto panel = std::make_shared<Panel>(events);
    presenter->presentViewControllerAsModalWindow(panel);
    ASSERT_NE(panel->window(), nullptr);
    EXPECT_TRUE(panel->window()->isVisible());
    EXPECT_TRUE(ticks.empty());
    MainLoop::runFor(3500ms);
    EXPECT_EQ(ticks, (std::vector<Duration>{1s, 2s, 3s}));
    panel->dismissViewController(*panel);
    EXPECT_EQ(events, (std::vector<std::string>{"willDisappear"}));
    timer->invalidate();
}

// A panel that presents another and then dismisses itself (the webcam test
// when it finds no device): the one it presented stays up, modal, on its own.
TEST_F(RunLoopModeTest, PresentedByAPanelThatDismissesItself) {
    std::vector<std::string> panelEvents, reminderEvents;
    auto page = std::make_shared<NSViewController>();
    auto panel = std::make_shared<Panel>(panelEvents);
    auto reminder = std::make_shared<Panel>(reminderEvents);
    page->presentViewControllerAsModalWindow(panel);
    panel->presentViewControllerAsModalWindow(reminder);
    panel->dismissViewController(*panel);
    EXPECT_EQ(panelEvents, (std::vector<std::string>{"willDisappear"}));
    EXPECT_TRUE(reminderEvents.empty());
    ASSERT_NE(reminder->window(), nullptr);
    EXPECT_TRUE(reminder->window()->isVisible());
    EXPECT_EQ(reminder->window()->widget()->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(reminder->presentingViewController(), panel);
    panel.reset();
    MainLoop::runUntilIdle();  // the application lets go of the closed window, and of the panel
    EXPECT_EQ(reminder->presentingViewController(), nullptr);
    reminder->dismissViewController(*reminder);
    EXPECT_EQ(reminderEvents, (std::vector<std::string>{"willDisappear"}));
    MainLoop::runUntilIdle();
}

}  // namespace
