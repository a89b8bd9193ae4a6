/*
 * Runs the main queue's blocks on the main thread, either in runUntil's own loop or through a
 * driver that calls drain(). The pending list and the driver pointer are guarded by the clock's
 * mutex, the same one the waits use. Queued work therefore signals the condition runUntil waits
 * on, and also wakes the driver if one is set.
 */
#include "Platform/Foundation/MainLoop.h"

#include "Platform/Foundation/MainLoopState.h"

#include <atomic>
#include <thread>

namespace {

// A default id matches no running thread, so isMainThread() is false everywhere until a thread is
// adopted.
std::atomic<std::thread::id> gMainThread{};

}  // namespace

const std::shared_ptr<DispatchQueue::Impl>& MainLoopState::queue() {
    static auto impl = std::make_shared<DispatchQueue::Impl>("com.apple.main-thread", DispatchQueue::Impl::Kind::Main);
    return impl;
}

MainLoopDriver*& MainLoopState::driver() {
    static MainLoopDriver* driver = nullptr;
    return driver;
}

ClockExternalWait& MainLoopState::externalWait() {
    static ClockExternalWait wait;
    return wait;
}

void MainLoopState::enqueue(DispatchQueue::Block block) {
    MainLoopDriver* toWake;
    {
        std::lock_guard lock(Clock::shared().mutex());
        queue()->pending.push_back(std::move(block));
        queue()->workAvailable.notifyAll();
        externalWait().wakeLocked();
        toWake = driver();
    }
    // Called with the mutex released, so the driver's wake() may use code that takes it.
    if (toWake) toWake->wake();
}

void MainLoop::adoptCurrentThread() { gMainThread = std::this_thread::get_id(); }

bool MainLoop::isMainThread() { return gMainThread.load() == std::this_thread::get_id(); }

void MainLoop::drain() {
    auto& queue = *MainLoopState::queue();
    // With two blocks queued, the first of which queues a third, two run and the third stays. The
    // test for empty covers a block that runs a nested loop and empties the queue itself.
    std::unique_lock lock(Clock::shared().mutex());
    // Only what is queued now: work that queues more work yields to the caller.
    for (std::size_t n = queue.pending.size(); n > 0 && !queue.pending.empty(); --n) {
        DispatchQueue::Block block = std::move(queue.pending.front());
        queue.pending.pop_front();
        lock.unlock();
        // Saved and put back because drains nest when a block runs a loop of its own.
        const auto* previous = DispatchQueue::Impl::current();
        DispatchQueue::Impl::current() = &queue;
        block();
        DispatchQueue::Impl::current() = previous;
        // Destroys the block's captures before the mutex is taken again, so their destructors may
        // queue work.
        block = nullptr;
        lock.lock();
    }
}

bool MainLoop::runUntil(const std::function<bool()>& done, std::optional<Duration> limit) {
    Clock& clock = Clock::shared();
    std::optional<Clock::Time> deadline;
    // Fixed once, before the loop, so blocks served on the way do not extend the limit.
    if (limit) deadline = clock.now() + *limit;
    auto& queue = *MainLoopState::queue();
    for (;;) {
        drain();
        if (done()) return true;
        std::unique_lock lock(clock.mutex());
        // The predicate is tested under the mutex, so work queued since drain() returned is not
        // missed.
        auto result = queue.workAvailable.wait(lock, deadline, [&] { return !queue.pending.empty(); },
                                               /*wakeWhenIdle=*/true);
        if (result != ClockCondition::Result::Satisfied) {
            // `done` runs without the mutex, as it may need the clock; it is asked again because
            // its answer may have changed during the wait.
            lock.unlock();
            return done();
        }
    }
}

void MainLoop::runUntilIdle() {
    runUntil([] { return false; });
}

void MainLoop::runFor(Duration d) {
    runUntil([] { return false; }, d);
}

void MainLoop::setDriver(MainLoopDriver* driver) {
    std::lock_guard lock(Clock::shared().mutex());
    MainLoopState::driver() = driver;
}

void MainLoop::driverAboutToBlock() {
    MainLoopDriver* toWake = nullptr;
    {
        // The test for pending work and the start of the wait share one hold of the mutex, so
        // enqueue() cannot slip a block in between them.
        std::lock_guard lock(Clock::shared().mutex());
        if (MainLoopState::queue()->pending.empty()) MainLoopState::externalWait().beginLocked();
        else toWake = MainLoopState::driver();
    }
    // Work left behind by a block that runs a loop of its own (a modal run)
    // has no drain coming: this loop serves it, or it and the clock wait for ever.
    if (toWake) toWake->wake();
}

void MainLoop::driverAwake() { MainLoopState::externalWait().end(); }
