#pragma once

#include "Platform/Foundation/DispatchQueue.h"

#include <memory>

// A repeating (or one-shot) timer whose handler runs on a queue. Cancelled
// when cancel() is called or the last handle goes.
class DispatchSourceTimer {
public:
    explicit DispatchSourceTimer(DispatchQueue queue);
    ~DispatchSourceTimer();
    DispatchSourceTimer(const DispatchSourceTimer&) = delete;
    DispatchSourceTimer& operator=(const DispatchSourceTimer&) = delete;

    // First tick after `deadline` (zero: at once), then every `interval` (zero: once).
    void schedule(Duration deadline, Duration interval = Duration::zero());
    void setEventHandler(DispatchQueue::Block handler);
    void resume();
    void cancel();

    struct State;

private:
    std::shared_ptr<State> state_;
};
