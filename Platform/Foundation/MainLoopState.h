#pragma once

#include "Platform/Foundation/DispatchQueueImpl.h"
#include "Platform/Foundation/MainLoop.h"

// The main queue's state, shared by DispatchQueue and MainLoop.
class MainLoopState {
public:
    static const std::shared_ptr<DispatchQueue::Impl>& queue();
    static void enqueue(DispatchQueue::Block block);
    static MainLoopDriver*& driver();  // guarded by the clock's mutex
    static ClockExternalWait& externalWait();
};
