/*
 * Checks that threads, queues, timers, locks and semaphores all follow one shared virtual clock.
 * Time moves on when the threads taking part are waiting, straight to the next due event, so long
 * waits cost almost no real time and elapsed times can be compared exactly. The main thread drives
 * its own queue through MainLoop, while worker threads sleep on the clock. Each test measures from
 * its own start, since the clock is not reset between them.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DispatchSemaphore.h"
#include "Platform/Foundation/DispatchSourceTimer.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NSLock.h"
#include "Platform/Foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace std::chrono_literals;

namespace {

Clock::Time now() { return Clock::shared().now(); }

// The worker looks at 1s, 2s, 3s and 4s, and the event comes at 3.5s, so the fourth look is the
// first to see it.
TEST(VirtualTime, SleepingWorkerSeesMainLoopEventAtItsFourthLook) {
    // Repeated because a wrong order between the two threads might show up only now and then.
    for (int run = 0; run < 100; ++run) {
        const auto start = now();
        std::atomic<bool> eventHandled{false};
        int seenAtLook = -1;
        DispatchQueue::main().asyncAfter(3500ms, [&] { eventHandled = true; });
        Thread worker([&] {
            for (int look = 1; look <= 10; ++look) {
                Clock::shared().sleepFor(1s);
                if (eventHandled) {
                    seenAtLook = look;
                    return;
                }
            }
        });
        EXPECT_TRUE(MainLoop::runUntil([&] { return eventHandled.load(); }));
        EXPECT_EQ(now() - start, 3500ms);
        // runUntil returned at 3.5s; waiting in join must let the clock go on to 4s, or the worker
        // would never wake.
        worker.join();
        ASSERT_EQ(seenAtLook, 4) << "run " << run;
        EXPECT_EQ(now() - start, 4s);
    }
}

TEST(VirtualTime, LongTimeOutCostsNoRealTime) {
    // The real clock is read as well, to prove that the 60 seconds passed only virtually.
    const auto realStart = std::chrono::steady_clock::now();
    const auto start = now();
    DispatchSemaphore never(0);
    EXPECT_FALSE(never.wait(60s));
    EXPECT_EQ(now() - start, 60s);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 1s);
}

TEST(VirtualTime, SemaphoreSignalledFromGlobalQueueEndsTheWaitEarly) {
    const auto start = now();
    DispatchSemaphore done(0);
    DispatchQueue::global().async([&] {
        Clock::shared().sleepFor(2s);
        done.signal();
    });
    EXPECT_TRUE(done.wait(60s));
    EXPECT_EQ(now() - start, 2s);
}

// The first tick is due at 0s, so 3.5 seconds hold four ticks: 0, 1, 2 and 3. The 2 seconds after
// cancel() must add none.
TEST(VirtualTime, TimerTicksAtOnceThenEveryInterval) {
    const auto start = now();
    std::vector<Clock::Time> ticks;
    DispatchSourceTimer timer(DispatchQueue::main());
    timer.schedule(0s, 1s);
    timer.setEventHandler([&] { ticks.push_back(now() - start); });
    timer.resume();
    MainLoop::runFor(3500ms);
    timer.cancel();
    MainLoop::runFor(2s);
    EXPECT_EQ(ticks, (std::vector<Clock::Time>{0s, 1s, 2s, 3s}));
}

TEST(VirtualTime, LockHeldAcrossASleepLetsTimePass) {
    NSLock lock;
    DispatchSemaphore holding(0);
    const auto start = now();
    DispatchQueue::global(QoS::utility).async([&] {
        lock.lock();
        holding.signal();
        Clock::shared().sleepFor(5s);
        lock.unlock();
    });
    // Makes sure that the other thread owns the lock before this one asks for it. Otherwise the
    // main thread could take it first and no time would pass.
    holding.wait();
    lock.lock();
    EXPECT_EQ(now() - start, 5s);
    // The lock is not recursive: even the thread that holds it cannot take it a second time.
    EXPECT_FALSE(lock.tryLock());
    lock.unlock();
}

TEST(VirtualTime, ClockEventsRunInTimeThenSubmissionOrder) {
    const auto start = now();
    std::mutex m;
    std::vector<int> order;
    // n is captured by value because the parameter is gone by the time the event runs.
    auto record = [&](int n) { return [&, n] { std::lock_guard l(m); order.push_back(n); }; };
    // Submitted first but due last, so the order must come from the due time. The two events at 1s
    // then show that equal times keep the order of submission.
    Clock::shared().schedule(start + 2s, record(3));
    Clock::shared().schedule(start + 1s, record(1));
    Clock::shared().schedule(start + 1s, record(2));
    const auto cancelled = Clock::shared().schedule(start + 1500ms, record(99));
    EXPECT_TRUE(Clock::shared().cancel(cancelled));
    // The event is no longer pending, so a second cancel reports false.
    EXPECT_FALSE(Clock::shared().cancel(cancelled));
    MainLoop::runFor(3s);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainLoop, RunUntilStopsAtTheLimitOrWhenIdle) {
    const auto start = now();
    // The condition never holds, so only the limit ends the call, after exactly 10 seconds of
    // virtual time.
    EXPECT_FALSE(MainLoop::runUntil([] { return false; }, 10s));
    EXPECT_EQ(now() - start, 10s);
    MainLoop::runUntilIdle();  // nothing pending: returns without moving time
    EXPECT_EQ(now() - start, 10s);
}

TEST(MainLoop, WorkQueuedFromAnotherThreadRunsOnTheMainThread) {
    bool ranOnMain = false;
    bool done = false;
    DispatchQueue::global().async([&] {
        // The detour over a global queue makes sure that the block is submitted from a thread
        // other than the main one.
        DispatchQueue::main().async([&] {
            ranOnMain = MainLoop::isMainThread() && DispatchQueue::main().isCurrent();
            done = true;
        });
    });
    EXPECT_TRUE(MainLoop::runUntil([&] { return done; }));
    EXPECT_TRUE(ranOnMain);
}

TEST(DispatchQueue, SerialQueueRunsInOrderAndSyncWaits) {
    DispatchQueue serial("com.velmora.test.serial");
    std::vector<int> order;
    for (int i = 0; i < 50; ++i) {
        serial.async([&, i] {
            // Tasks 0, 10, 20, 30 and 40 sleep; if the queue ran tasks in parallel, later ones
            // would overtake them and break the order.
            if (i % 10 == 0) Clock::shared().sleepFor(10ms);
            order.push_back(i);
        });
    }
    bool inlineOnQueue = false;
    // The outer sync returns only after the 50 tasks queued before it. The inner one must run in
    // place, since waiting for its own queue would never end.
    serial.sync([&] { serial.sync([&] { inlineOnQueue = serial.isCurrent(); }); });
    EXPECT_TRUE(inlineOnQueue);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST(DispatchQueue, GlobalQueueRunsBlockingWorkConcurrently) {
    const auto start = now();
    DispatchSemaphore finished(0);
    for (int i = 0; i < 8; ++i) {
        DispatchQueue::global(QoS::userInitiated).async([&] {
            Clock::shared().sleepFor(1s);
            finished.signal();
        });
    }
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(finished.wait(5s));
    // Eight sleeps of 1s overlap and end together at 1s; one after another they would take 8s.
    EXPECT_EQ(now() - start, 1s);
}

}  // namespace
