/*
 * Guards a flag with the clock's mutex and waits on a clock condition. The lock is not recursive:
 * a holder that calls lock() again waits.
 */
#include "Platform/Foundation/NSLock.h"

void NSLock::lock() {
    std::unique_lock guard(Clock::shared().mutex());
    released_.wait(guard, std::nullopt, [this] { return !locked_; });
    locked_ = true;
}

void NSLock::unlock() {
    std::lock_guard guard(Clock::shared().mutex());
    locked_ = false;
    released_.notifyAll();
}

bool NSLock::tryLock() {
    std::lock_guard guard(Clock::shared().mutex());
    if (locked_) return false;
    locked_ = true;
    return true;
}
