/*
 * Checks when timers fire, and when they stop, by recording the time since the start at each
 * firing. Time is that of the shared clock, which MainLoop::runFor moves forward, so exact
 * durations can be compared. The last test also switches the run loop's mode to see which timers
 * are held back.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

class NSTimerTest : public testing::Test {
protected:
    Duration sinceStart() const { return Clock::shared().now() - start_; }

    std::vector<Duration> fired;
    // The callback keeps a pointer to the fixture, so a repeating timer that uses it must be
    // invalidated before the test ends.
    std::function<void(NSTimer&)> record() {
        return [this](NSTimer&) { fired.push_back(sinceStart()); };
    }

private:
    Clock::Time start_ = Clock::shared().now();
};

TEST_F(NSTimerTest, RepeatsOnTheClockUntilInvalidated) {
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [this](NSTimer& timer) {
        fired.push_back(sinceStart());
        // Invalidating from inside the callback must stop the timer at once: the remaining 7 of
        // the 10 seconds add nothing.
        if (fired.size() == 3) timer.invalidate();
    });
    MainLoop::runFor(10s);
    EXPECT_EQ(fired, (std::vector<Duration>{1s, 2s, 3s}));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(NSTimerTest, OneShotFiresOnceAndEnds) {
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.5, false, record());
    MainLoop::runFor(3s);
    EXPECT_EQ(fired, (std::vector<Duration>{500ms}));
    EXPECT_FALSE(timer->isValid());
}

// The run loop keeps a scheduled timer: dropping the caller's handle does not stop it.
TEST_F(NSTimerTest, RunLoopKeepsTheTimerUntilInvalidated) {
    std::weak_ptr<NSTimer> weak = NSTimer::scheduledTimerWithTimeInterval(1.0, true, record());
    MainLoop::runFor(2500ms);
    EXPECT_EQ(fired, (std::vector<Duration>{1s, 2s}));
    ASSERT_FALSE(weak.expired());
    // The temporary pointer from lock() dies with this statement, so the next check shows that the
    // run loop has let go as well.
    weak.lock()->invalidate();
    EXPECT_TRUE(weak.expired());
    MainLoop::runFor(2s);
    EXPECT_EQ(fired.size(), 2u);
}

// In another mode the loop holds default-mode timers back (once, however many
// periods passed) while main-queue work runs; common-mode timers go on.
TEST_F(NSTimerTest, DefaultModeTimerWaitsOutAnotherMode) {
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, record());
    std::vector<Duration> common;
    // This timer is only created here; it does not run until addTimer puts it into the run loop.
    auto everywhere = NSTimer::timerWithTimeInterval(1.0, true, [&](NSTimer&) { common.push_back(sinceStart()); });
    NSRunLoop::mainRunLoop().addTimer(everywhere, NSRunLoopCommonModes);
    bool blockRan = false;
    {
        NSRunLoop::ModeScope modal(NSModalPanelRunLoopMode);
        EXPECT_EQ(NSRunLoop::mainRunLoop().currentMode(), NSModalPanelRunLoopMode);
        DispatchQueue::main().asyncAfter(2500ms, [&] { blockRan = true; });
        MainLoop::runFor(3500ms);
    }
    EXPECT_TRUE(blockRan);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(common, (std::vector<Duration>{1s, 2s, 3s}));
    EXPECT_EQ(NSRunLoop::mainRunLoop().currentMode(), NSDefaultRunLoopMode);
    MainLoop::runFor(1s);
    // Leaving the modal mode at 3.5s releases one firing for the three missed. The next comes at
    // 4s, as the old schedule has it, not at 4.5s.
    EXPECT_EQ(fired, (std::vector<Duration>{3500ms, 4s}));
    timer->invalidate();
    everywhere->invalidate();
}

}  // namespace
