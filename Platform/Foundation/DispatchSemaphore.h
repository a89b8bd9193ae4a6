#pragma once

#include "Platform/Foundation/Clock.h"

#include <optional>

class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value = 0) : value_(value) {}

    // True when the semaphore was taken, false when the time-out passed first.
    bool wait(std::optional<Duration> timeout = std::nullopt);
    void signal();

private:
    long value_;
    ClockCondition available_;
};
