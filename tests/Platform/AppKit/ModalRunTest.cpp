/*
 * Checks how modal runs on the shared application start, nest and end, and what they serve
 * meanwhile. runModalForWindow returns only when its run ends, so the tests first queue blocks on
 * the main queue or a background one; these run during the modal loop and end it by a stop, an
 * abort or a code. Time is read from the shared virtual clock, so the tests can compare waits
 * exactly. Windows closed by the user go through a delegate, which may refuse.
 */
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowDelegate.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DispatchSourceTimer.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QEventLoop>

#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class ModalRunTest : public QtAppTest {
protected:
    static std::shared_ptr<NSWindow> makeWindow(const std::string& title) {
        auto window = std::make_shared<NSWindow>();
        window->setTitle(title);
        window->setContentView(new QWidget);
        return window;
    }
    static Clock::Time now() { return Clock::shared().now(); }

    NSApplication& app = NSApplication::shared();
};

TEST_F(ModalRunTest, NestedRunsEndInnermostFirst) {
    auto outer = makeWindow("outer");
    auto inner = makeWindow("inner");
    std::vector<std::string> order;
    DispatchQueue::main().async([&] {
        // Queued from inside the outer run, this block gets its turn only when the inner run below
        // serves the main queue. Its abort therefore ends the inner run and not the outer one.
        DispatchQueue::main().async([&] {
            EXPECT_EQ(app.modalWindow(), inner.get());
            app.abortModal();
        });
        EXPECT_EQ(app.runModalForWindow(*inner), NSModalResponseAbort);
        order.push_back("inner");
        // With the inner run over, the outer window is the modal one again, so the stop that
        // follows ends the outer run.
        EXPECT_EQ(app.modalWindow(), outer.get());
        app.stopModal();
    });
    EXPECT_EQ(app.runModalForWindow(*outer), NSModalResponseStop);
    order.push_back("outer");
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(app.modalWindow(), nullptr);
}

TEST_F(ModalRunTest, EndsFromABackgroundThreadWhileVirtualTimePasses) {
    struct Case {
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*end)(NSApplication&);
        NSModalResponse expected;
    };
    const Case cases[] = {
        {[](NSApplication& a) { a.abortModal(); }, NSModalResponseAbort},
        {[](NSApplication& a) { a.stopModal(); }, NSModalResponseStop},
        {[](NSApplication& a) { a.stopModalWithCode(42); }, 42},
    };
    for (const Case& c : cases) {
        auto window = makeWindow("dialog");
        const auto start = now();
        // The block captures the loop's variables by reference; they are still alive when it uses
        // them, since the run below waits for it to end the run.
        DispatchQueue::global().async([&] {
            Clock::shared().sleepFor(30s);
            c.end(app);
        });
        EXPECT_EQ(app.runModalForWindow(*window), c.expected);
        // The run must let virtual time pass while the worker sleeps, and must add none of its own
        // when it is ended from another thread.
        EXPECT_EQ(now() - start, 30s);
        window->close();
    }
}

TEST_F(ModalRunTest, ServesMainQueueTimersAndNotificationsWhileRunning) {
    auto window = makeWindow("dialog");
    const auto start = now();
    std::vector<Clock::Time> ticks;
    int notified = 0;
    NotificationCenter::defaultCenter().addObserver(this, "ModalRunTestTick", [&](const Notification&) { ++notified; });
    DispatchSourceTimer timer(DispatchQueue::main());
    timer.schedule(0s, 1s);
    timer.setEventHandler([&] {
        ticks.push_back(now() - start);
        DispatchQueue::global().async([] { NotificationCenter::defaultCenter().post("ModalRunTestTick"); });
        // The third tick comes at 2 s and the stop at 2.5 s, before the tick due at 3 s. That
        // fixes the count at three and leaves half a second for the last notification.
        if (ticks.size() == 3) DispatchQueue::main().asyncAfter(500ms, [&] { app.stopModal(); });
    });
    timer.resume();
    EXPECT_EQ(app.runModalForWindow(*window), NSModalResponseStop);
    timer.cancel();
    // The observer captures a local variable by reference, so it has to go before the test
    // returns.
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(ticks, (std::vector<Clock::Time>{0s, 1s, 2s}));
    EXPECT_EQ(notified, 3);
    window->close();
}

// A dialog closes, aborts its run and is opened again in the same main-queue
// block: the abort ends the first run, which returns only after the second.
TEST_F(ModalRunTest, DialogReopenedWhileItsAbortedRunUnwinds) {
    auto dialog = makeWindow("dialog");
    std::vector<std::string> order;
    DispatchQueue::main().async([&] {
        dialog->close();
        // This ends the first run, but that run cannot return yet: the present block is still on
        // the stack inside it.
        app.abortModal();
        DispatchQueue::main().async([&] {
            order.push_back(dialog->isVisible() ? "reopened shown" : "reopened hidden");
            dialog->close();
            app.abortModal();
        });
        // The earlier abort must not carry over to this new run for the same window, which stays
        // up until the block queued above aborts it.
        EXPECT_EQ(app.runModalForWindow(*dialog), NSModalResponseAbort);
        order.push_back("second run returned");
    });
    EXPECT_EQ(app.runModalForWindow(*dialog), NSModalResponseAbort);
    order.push_back("first run returned");
    EXPECT_EQ(order, (std::vector<std::string>{"reopened shown", "second run returned", "first run returned"}));
}

// A dialog whose worker ends its run while another run (an alert, an
// offer) is on top: the dialog's own run ends, the one on top goes on.
TEST_F(ModalRunTest, AbortForAWindowEndsItsRunUnderTheRunOnTop) {
    // The abort is issued in two ways: straight from the current main-queue block, or handed to a
    // background queue.
    const std::pair<const char*, void (*)(std::function<void()>)> fromThreads[] = {
        {"main thread", [](std::function<void()> end) { end(); }},
        {"worker", [](std::function<void()> end) { DispatchQueue::global().async(std::move(end)); }},
    };
    for (const auto& [thread, run] : fromThreads) {
        SCOPED_TRACE(thread);
        auto dialog = makeWindow("dialog");
        auto offer = makeWindow("offer");
        std::vector<std::string> order;
        DispatchQueue::main().async([&] {
            // Called directly, the abort comes before the offer's run has even started; from the
            // worker it can also come later. In both cases it must reach the dialog's run alone.
            run([&] { app.abortModalForWindow(*dialog); });
            DispatchQueue::main().asyncAfter(1s, [&] {
                // A second after the abort, the offer must still be the modal window. Its own stop
                // then ends it, and only after that can the dialog's run underneath return.
                order.push_back(app.modalWindow() == offer.get() ? "offer still on top" : "offer ended");
                app.stopModal();
            });
            EXPECT_EQ(app.runModalForWindow(*offer), NSModalResponseStop);
            order.push_back("offer returned");
            offer->close();
        });
        EXPECT_EQ(app.runModalForWindow(*dialog), NSModalResponseAbort);
        order.push_back("dialog returned");
        EXPECT_EQ(order, (std::vector<std::string>{"offer still on top", "offer returned", "dialog returned"}));
        EXPECT_EQ(app.modalWindow(), nullptr);
        dialog->close();
    }
}

TEST_F(ModalRunTest, AbortForAWindowWithoutARunDoesNothing) {
    auto idle = makeWindow("idle");
    auto dialog = makeWindow("dialog");
    DispatchQueue::main().async([&] {
        app.abortModalForWindow(*idle);
        EXPECT_EQ(app.modalWindow(), dialog.get());
        // Getting 7 back shows that the abort for the idle window neither ended the dialog's run
        // nor left an abort waiting for it.
        app.stopModalWithCode(7);
    });
    EXPECT_EQ(app.runModalForWindow(*dialog), 7);
    dialog->close();
}

TEST_F(ModalRunTest, EndingWithNoRunDoesNothing) {
    // Neither call may be remembered: the next run has to end with its own code 7, not at once
    // with a left-over abort or stop.
    app.abortModal();
    app.stopModal();
    EXPECT_EQ(app.modalWindow(), nullptr);
    auto window = makeWindow("dialog");
    DispatchQueue::main().async([&] { app.stopModalWithCode(7); });
    EXPECT_EQ(app.runModalForWindow(*window), 7);
    window->close();
}

class CloseCounter : public NSWindowDelegate {
public:
    void windowWillClose(const Notification& notification) override {
        ++closes;
        // Kept only to compare addresses; the counter does not own the window.
        window = static_cast<const NSWindow*>(notification.object);
    }
    int closes = 0;
    const NSWindow* window = nullptr;
};

TEST_F(ModalRunTest, TitleBarCloseEndsTheRunAsAnAbort) {
    auto window = makeWindow("dialog");
    auto delegate = std::make_shared<CloseCounter>();
    window->setDelegate(delegate);
    DispatchQueue::main().async([&] {
        // The window is application-modal only during the run; the checks after the run expect it
        // to be non-modal again.
        EXPECT_EQ(window->widget()->windowModality(), Qt::ApplicationModal);
        window->widget()->close();  // what the title bar's close button does
    });
    EXPECT_EQ(app.runModalForWindow(*window), NSModalResponseAbort);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->widget()->windowModality(), Qt::NonModal);
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_EQ(delegate->window, window.get());
}

// A delegate that refuses (a dialog while it works) keeps the window open
// and its run going when the user closes it from the title bar.
class CloseRefuser : public CloseCounter {
public:
    bool windowShouldClose(NSWindow&) override {
        // Counting the question shows that the close was really asked about and refused, while the
        // inherited count of closes stays at 0.
        ++asked;
        return false;
    }
    int asked = 0;
};

TEST_F(ModalRunTest, TitleBarCloseRefusedByTheDelegateLeavesTheWindowAndItsRun) {
    auto window = makeWindow("dialog");
    auto delegate = std::make_shared<CloseRefuser>();
    window->setDelegate(delegate);
    DispatchQueue::main().async([&] {
        window->widget()->close();
        // The delay gives a wrongly ended run time to show itself. The later stop is then what
        // ends the run, so the result is a stop and not the abort that a title-bar close gives.
        DispatchQueue::main().asyncAfter(1s, [&] {
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(app.modalWindow(), window.get());
            app.stopModal();
        });
    });
    EXPECT_EQ(app.runModalForWindow(*window), NSModalResponseStop);
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_EQ(delegate->closes, 0);
    window->close();
}

TEST_F(ModalRunTest, PlainQtLoopServesWorkQueuedFromOtherThreads) {
    // No modal run is involved here: a bare Qt loop has to be woken by a block queued from another
    // thread.
    QEventLoop loop;
    bool ranOnMain = false;
    const auto start = now();
    DispatchQueue::global().async([&] {
        Clock::shared().sleepFor(2s);
        DispatchQueue::main().async([&] {
            // Being on the main thread is not enough; the main queue must also count as current
            // while a plain Qt loop serves its block.
            ranOnMain = MainLoop::isMainThread() && DispatchQueue::main().isCurrent();
            loop.quit();
        });
    });
    loop.exec();
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(now() - start, 2s);
}

}  // namespace
