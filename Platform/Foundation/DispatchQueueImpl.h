#pragma once

#include "Platform/Foundation/DispatchQueue.h"

#include <deque>

// Shared by DispatchQueue and MainLoop. Guarded by Clock::shared().mutex().
struct DispatchQueue::Impl {
    enum class Kind { Main, Serial, Concurrent };

    Impl(std::string label, Kind kind) : label(std::move(label)), kind(kind) {}

    std::string label;
    Kind kind;
    std::deque<Block> pending;
    ClockCondition workAvailable;
    int runningWorkers = 0;  // serial: 0 or 1
    int idleWorkers = 0;     // concurrent: workers waiting for work

    // The queue whose work the calling thread is running, if any.
    static const Impl*& current();
};
