/*
 * Runs blocks on detached worker threads, with queue state guarded by the clock's mutex. async
 * adds a block to `pending` and makes sure some worker will take it, while blocks for the main
 * queue go to MainLoopState instead. Workers are counted as clock participants before they start,
 * so virtual time cannot pass over queued work. sync and asyncAfter are built on async.
 */
#include "Platform/Foundation/DispatchQueue.h"

#include "Platform/Foundation/DispatchQueueImpl.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/MainLoopState.h"

#include <array>
#include <thread>

using Impl = DispatchQueue::Impl;

const Impl*& Impl::current() {
    static thread_local const Impl* queue = nullptr;
    return queue;
}

namespace {

// Sets the thread's current queue for the length of the block, which is what isCurrent reads, then
// puts the previous one back. A block that throws would skip the restore.
void runAs(const Impl& queue, const DispatchQueue::Block& block) {
    const Impl* previous = Impl::current();
    Impl::current() = &queue;
    block();
    Impl::current() = previous;
}

// A serial queue's worker runs until its queue is empty, then ends; a
// concurrent queue's workers wait for more work and are reused.
void workerMain(std::shared_ptr<Impl> queue) {
    Clock& clock = Clock::shared();
    clock.adoptReservedParticipant();
    std::unique_lock lock(clock.mutex());
    for (;;) {
        if (queue->pending.empty()) {
            // The lock is held from this test until runningWorkers drops below. So async either
            // finds the worker still counted, and its block gets picked up, or finds 0 and starts
            // a new one; no block is stranded between the two.
            if (queue->kind == Impl::Kind::Serial) break;
            ++queue->idleWorkers;
            queue->workAvailable.wait(lock, std::nullopt, [&] { return !queue->pending.empty(); });
            --queue->idleWorkers;
        }
        DispatchQueue::Block block = std::move(queue->pending.front());
        queue->pending.pop_front();
        lock.unlock();
        runAs(*queue, block);
        block = nullptr;  // destroy captures outside the lock
        lock.lock();
    }
    --queue->runningWorkers;
}

// Needs the clock's mutex held. Both counts rise before the thread exists, so a second async
// cannot start another serial worker. The shared pointer passed along keeps the queue alive while
// the worker runs.
void startWorker(const std::shared_ptr<Impl>& queue) {
    ++queue->runningWorkers;
    Clock::shared().reserveParticipantLocked();
    std::thread(workerMain, queue).detach();
}

}  // namespace

DispatchQueue DispatchQueue::main() { return DispatchQueue(MainLoopState::queue()); }

DispatchQueue DispatchQueue::global(QoS qos) {
    static std::array<std::shared_ptr<Impl>, 5> queues = {
        std::make_shared<Impl>("com.apple.root.user-interactive-qos", Impl::Kind::Concurrent),
        std::make_shared<Impl>("com.apple.root.user-initiated-qos", Impl::Kind::Concurrent),
        std::make_shared<Impl>("com.apple.root.default-qos", Impl::Kind::Concurrent),
        std::make_shared<Impl>("com.apple.root.utility-qos", Impl::Kind::Concurrent),
        std::make_shared<Impl>("com.apple.root.background-qos", Impl::Kind::Concurrent),
    };
    // The array order must match the QoS enumerators, which serve as the index.
    return DispatchQueue(queues[static_cast<std::size_t>(qos)]);
}

DispatchQueue::DispatchQueue(std::string label)
    : impl_(std::make_shared<Impl>(std::move(label), Impl::Kind::Serial)) {}

const std::string& DispatchQueue::label() const { return impl_->label; }

void DispatchQueue::async(Block block) const {
    if (impl_->kind == Impl::Kind::Main) {
        MainLoopState::enqueue(std::move(block));
        return;
    }
    std::lock_guard lock(Clock::shared().mutex());
    impl_->pending.push_back(std::move(block));
    if (impl_->kind == Impl::Kind::Serial) {
        if (impl_->runningWorkers == 0) startWorker(impl_);
    } else if (impl_->idleWorkers > static_cast<int>(impl_->pending.size()) - 1) {
        // The new block is already in `pending`. One idle worker and one pending block gives 1 >
        // 0, so waking is enough; with two pending, 1 > 1 fails and a new worker starts, because
        // the idle one is already spoken for.
        impl_->workAvailable.notifyAll();
    } else {
        startWorker(impl_);
    }
}

bool DispatchQueue::isCurrent() const {
    if (impl_->kind == Impl::Kind::Main) return MainLoop::isMainThread();
    return Impl::current() == impl_.get();
}

void DispatchQueue::sync(const Block& block) const {
    // Queueing from the queue's own work would wait on itself: a serial queue has one worker, and
    // it would be stuck here.
    if (isCurrent()) {
        block();
        return;
    }
    bool done = false;
    ClockCondition finished;
    async([&] {
        block();
        // `done` and `finished` live on the caller's stack. Notifying under the mutex keeps the
        // caller from returning and destroying them while they are still in use.
        std::lock_guard lock(Clock::shared().mutex());
        done = true;
        finished.notifyAll();
    });
    std::unique_lock lock(Clock::shared().mutex());
    finished.wait(lock, std::nullopt, [&] { return done; });
}

void DispatchQueue::asyncAfter(Duration delay, Block block) const {
    // The timer thread only forwards the block, so a slow block does not delay other clock events.
    Clock::shared().scheduleAfter(delay, [queue = *this, block = std::move(block)]() mutable {
        queue.async(std::move(block));
    });
}
