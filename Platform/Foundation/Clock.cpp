/*
 * Keeps the time, and in virtual mode decides when it may move, by comparing two counters under
 * one mutex: known threads (participants_) and those blocked on the clock (blocked_). A wait links
 * a Waiter into a shared list, raises blocked_ and, if nobody is left running, triggers the jump
 * to the earliest deadline. Whoever wakes a waiter lowers blocked_ on its behalf. Scheduled events
 * run on a lazily started timer thread that is itself an ordinary participant, so timers and
 * sleeps share the same rule. Functions ending in Locked expect the mutex to be held.
 */
#include "Platform/Foundation/Clock.h"

#include <algorithm>

namespace {

enum WakeReason { kNotWoken, kNotified, kDeadline, kIdle };

}  // namespace

// One blocked wait. It lives on the waiting thread's stack, so it must be unlinked before that
// thread leaves the loop pass that made it. The mutex guards its fields.
struct Clock::Waiter {
    ClockCondition* condition = nullptr;
    std::optional<Time> deadline;
    bool wakeWhenIdle = false;
    bool blocked = true;
    int reason = kNotWoken;
    std::condition_variable cv;
    Waiter* next = nullptr;
    Waiter* prev = nullptr;
};

// Unregisters a known thread when it exits.
struct Clock::ThreadRecord {
    bool registered = false;
    ~ThreadRecord() {
        if (registered) Clock::shared().unregisterThread();
    }
};

static thread_local Clock::ThreadRecord tRecord;

Clock& Clock::shared() {
    static Clock* clock = new Clock();  // never destroyed: threads may outlive static destruction
    return *clock;
}

void Clock::useVirtualTime() { shared().virtual_ = true; }

Clock::Time Clock::realNow() const {
    return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now() - epoch_);
}

Clock::Time Clock::now() {
    if (!virtual_) return realNow();
    return Time(virtualNowNs_.load(std::memory_order_acquire));
}

void Clock::sleepFor(Duration d) { sleepUntil(now() + d); }

// The condition is local and its predicate is false, so only the deadline can end the wait; a time
// already past returns at once.
void Clock::sleepUntil(Time t) {
    ClockCondition never;
    std::unique_lock lock(mutex_);
    never.wait(lock, t, [] { return false; });
}

void Clock::registerCurrentThread() {
    std::lock_guard lock(mutex_);
    registerLocked();
}

void Clock::registerLocked() {
    if (tRecord.registered) return;
    tRecord.registered = true;
    ++participants_;
}

void Clock::reserveParticipant() {
    std::lock_guard lock(mutex_);
    reserveParticipantLocked();
}

void Clock::reserveParticipantLocked() { ++participants_; }

// Only marks the thread, without counting it, because the reservation already did. Registering
// normally first would count the thread twice, and virtual time would then never see everyone
// blocked.
void Clock::adoptReservedParticipant() { tRecord.registered = true; }

// One participant fewer may leave only blocked threads behind, so the idle check has to run here
// too.
void Clock::unregisterThread() {
    std::lock_guard lock(mutex_);
    --participants_;
    advanceIfIdleLocked();
}

// blocked_ drops here, not when the woken thread gets to run. Otherwise a second idle check in
// between would still count it as blocked and let time jump past it.
void Clock::wakeLocked(Waiter& w, int reason) {
    w.blocked = false;
    w.reason = reason;
    --blocked_;
    w.cv.notify_one();
}

// The discrete-event step: when no known thread can run, time jumps to the
// earliest deadline; with no deadline anywhere, the idle watchers are told.
void Clock::advanceIfIdleLocked() {
    // With 3 participants and 3 blocked, deadlines at 50 and 80 move time to 50 and wake only the
    // first waiter. blocked_ is then 2, which holds time at 50 until that thread blocks again.
    if (!virtual_ || participants_ - blocked_ > 0) return;
    std::optional<Time> earliest;
    for (Waiter* w = waiters_; w; w = w->next) {
        if (w->blocked && w->deadline && (!earliest || *w->deadline < *earliest)) earliest = w->deadline;
    }
    if (earliest) {
        // A deadline may already lie in the past; taking the later value keeps virtual time from
        // running backwards.
        Time target = std::max(*earliest, now());
        virtualNowNs_.store(target.count(), std::memory_order_release);
        for (Waiter* w = waiters_; w; w = w->next) {
            if (w->blocked && w->deadline && *w->deadline <= target) wakeLocked(*w, kDeadline);
        }
        return;
    }
    for (Waiter* w = waiters_; w; w = w->next) {
        if (w->blocked && w->wakeWhenIdle) wakeLocked(*w, kIdle);
    }
}

// `ready` runs with the mutex held, so it must not take it. It is tested before the deadline, so a
// condition that holds wins even when the time is up.
ClockCondition::Result ClockCondition::wait(std::unique_lock<std::mutex>& lock,
                                            std::optional<Clock::Time> deadline,
                                            const std::function<bool()>& ready, bool wakeWhenIdle) {
    Clock& clock = Clock::shared();
    clock.registerLocked();
    for (;;) {
        if (ready()) return Result::Satisfied;
        if (deadline && clock.now() >= *deadline) return Result::TimedOut;

        Clock::Waiter w;
        w.condition = this;
        w.deadline = deadline;
        w.wakeWhenIdle = wakeWhenIdle;
        w.next = clock.waiters_;
        if (clock.waiters_) clock.waiters_->prev = &w;
        clock.waiters_ = &w;
        ++clock.blocked_;
        // This thread may have been the last one running, in which case the call can wake `w`
        // itself; the loop below then never sleeps.
        clock.advanceIfIdleLocked();
        while (w.blocked) {
            if (clock.virtual_ || !deadline) {
                w.cv.wait(lock);
            } else if (w.cv.wait_until(lock, clock.epoch_ + *deadline) == std::cv_status::timeout && w.blocked) {
                // A notifier may have woken `w` before the lock was retaken. Testing w.blocked in
                // the condition above keeps blocked_ from being lowered twice for one wait.
                clock.wakeLocked(w, kDeadline);
            }
        }
        if (w.prev) w.prev->next = w.next; else clock.waiters_ = w.next;
        if (w.next) w.next->prev = w.prev;

        // Notified and timed-out waiters go round again to test `ready` and the deadline afresh;
        // only idleness ends the wait directly.
        if (w.reason == kIdle) return ready() ? Result::Satisfied : Result::Idle;
    }
}

void ClockCondition::notifyAll() {
    Clock& clock = Clock::shared();
    for (Clock::Waiter* w = clock.waiters_; w; w = w->next) {
        if (w->condition == this && w->blocked) clock.wakeLocked(*w, kNotified);
    }
}

void ClockExternalWait::begin() {
    std::lock_guard lock(Clock::shared().mutex_);
    beginLocked();
}

void ClockExternalWait::beginLocked() {
    Clock& clock = Clock::shared();
    // waiting_ makes begin and wake idempotent, so each pair changes blocked_ by one up and one
    // down.
    if (waiting_) return;
    clock.registerLocked();
    waiting_ = true;
    ++clock.blocked_;
    clock.advanceIfIdleLocked();
}

void ClockExternalWait::wake() {
    Clock& clock = Clock::shared();
    std::lock_guard lock(clock.mutex_);
    wakeLocked();
}

void ClockExternalWait::wakeLocked() {
    if (!waiting_) return;
    waiting_ = false;
    --Clock::shared().blocked_;
}

Clock::EventId Clock::scheduleAfter(Duration d, std::function<void()> action) {
    return schedule(now() + d, std::move(action));
}

Clock::EventId Clock::schedule(Time at, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    EventId id = nextEvent_++;
    // Keyed by time, then by id. Ids rise with each call, so events of one instant sort in
    // scheduling order.
    events_.emplace(std::make_pair(at, id), std::move(action));
    if (!timerThreadStarted_) {
        timerThreadStarted_ = true;
        eventsChanged_ = new ClockCondition();
        ++participants_;  // reserved for the timer thread before it runs
        std::thread([this] { timerThreadMain(); }).detach();
    }
    // Makes the timer thread leave its wait and look up the earliest event again, since the new
    // one may come first.
    eventsDirty_ = true;
    eventsChanged_->notifyAll();
    return id;
}

// Ids are the second half of the key, hence the linear search. An event whose action has begun is
// already erased, so this returns false without waiting for it.
bool Clock::cancel(EventId id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(events_.begin(), events_.end(), [id](const auto& e) { return e.first.second == id; });
    if (it == events_.end()) return false;
    events_.erase(it);
    return true;
}

void Clock::timerThreadMain() {
    adoptReservedParticipant();
    std::unique_lock lock(mutex_);
    for (;;) {
        eventsDirty_ = false;
        std::optional<Time> next;
        if (!events_.empty()) next = events_.begin()->first.first;
        eventsChanged_->wait(lock, next, [this] { return eventsDirty_; });
        while (!events_.empty() && events_.begin()->first.first <= now()) {
            // Taken out and erased before unlocking, because the action may itself schedule or
            // cancel events. While it runs, this thread counts as running, which holds virtual
            // time still.
            auto action = std::move(events_.begin()->second);
            events_.erase(events_.begin());
            lock.unlock();
            action();
            lock.lock();
        }
    }
}
