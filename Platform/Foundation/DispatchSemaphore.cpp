/*
 * Counts free units under the clock's mutex; signal wakes all waiters, and each tests the count
 * again before taking one.
 */
#include "Platform/Foundation/DispatchSemaphore.h"

bool DispatchSemaphore::wait(std::optional<Duration> timeout) {
    Clock& clock = Clock::shared();
    std::optional<Clock::Time> deadline;
    if (timeout) deadline = clock.now() + *timeout;
    std::unique_lock lock(clock.mutex());
    // The count is tested before the deadline, so a zero time-out still takes a free unit.
    if (available_.wait(lock, deadline, [this] { return value_ > 0; }) != ClockCondition::Result::Satisfied) {
        return false;
    }
    --value_;
    return true;
}

void DispatchSemaphore::signal() {
    std::lock_guard lock(Clock::shared().mutex());
    ++value_;
    available_.notifyAll();
}
