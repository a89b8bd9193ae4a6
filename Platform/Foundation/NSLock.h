#pragma once

#include "Platform/Foundation/Clock.h"

// A mutual-exclusion lock whose waits the clock knows of, so a thread that
// holds it across a sleep does not freeze time for the threads waiting on it.
class NSLock {
public:
    void lock();
    void unlock();
    bool tryLock();
    // For std::lock_guard and std::unique_lock.
    bool try_lock() { return tryLock(); }

private:
    bool locked_ = false;
    ClockCondition released_;
};
