/*
 * Turns one-shot clock events into a timer that can repeat. Once both schedule and resume have
 * been called, armLocked registers an event; when it fires, the handler is passed to the queue and
 * the next event is registered. Events and queued blocks hold only weak references to the shared
 * State, so a pending tick does not keep the timer alive.
 */
#include "Platform/Foundation/DispatchSourceTimer.h"

#include <mutex>
#include <optional>

struct DispatchSourceTimer::State : std::enable_shared_from_this<State> {
    explicit State(DispatchQueue queue) : queue(std::move(queue)) {}

    DispatchQueue queue;
    std::mutex mutex;  // taken before the clock's, never inside a clock wait
    DispatchQueue::Block handler;
    Clock::Time due{0};
    Duration interval{0};
    bool scheduled = false;
    bool resumed = false;
    bool cancelled = false;
    std::optional<Clock::EventId> event;

    // Called from both schedule and resume, so the two may come in either order; the last one
    // needed does the arming.
    void armLocked() {
        if (!scheduled || !resumed || cancelled) return;
        event = Clock::shared().schedule(due, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->fire();
        });
    }

    void disarmLocked() {
        if (event) Clock::shared().cancel(*event);
        event.reset();
    }

    void fire() {
        std::lock_guard lock(mutex);
        event.reset();
        if (cancelled) return;
        // Cancellation is checked again when the block runs, since it can happen while the tick is
        // queued. The handler is copied out and called without the mutex, so it may itself call
        // cancel or schedule.
        queue.async([weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            DispatchQueue::Block handler;
            {
                std::lock_guard lock(self->mutex);
                if (self->cancelled) return;
                handler = self->handler;
            }
            if (handler) handler();
        });
        if (interval > Duration::zero()) {
            // Counted from the previous due time, not from now, so delays do not add up: a start
            // at 100 with interval 50 stays on 150, 200, 250.
            due += interval;
            armLocked();
        }
    }
};

DispatchSourceTimer::DispatchSourceTimer(DispatchQueue queue)
    : state_(std::make_shared<State>(std::move(queue))) {}

DispatchSourceTimer::~DispatchSourceTimer() { cancel(); }

void DispatchSourceTimer::schedule(Duration deadline, Duration interval) {
    std::lock_guard lock(state_->mutex);
    state_->disarmLocked();
    state_->due = Clock::shared().now() + deadline;
    state_->interval = interval;
    state_->scheduled = true;
    state_->armLocked();
}

void DispatchSourceTimer::setEventHandler(DispatchQueue::Block handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

void DispatchSourceTimer::resume() {
    std::lock_guard lock(state_->mutex);
    if (state_->resumed) return;
    state_->resumed = true;
    state_->armLocked();
}

void DispatchSourceTimer::cancel() {
    std::lock_guard lock(state_->mutex);
    // Permanent: armLocked refuses from here on, so a later schedule or resume has no effect.
    state_->cancelled = true;
    state_->disarmLocked();
}
