#pragma once

#include "Platform/Foundation/DispatchSemaphore.h"
#include "Platform/Network/URLSessionTask.h"

#include <memory>
#include <mutex>

// The result of one request, shared by the caller that waits for it and the
// completion that fills it. Each request has its own, so overlapping calls
// never take each other's answers.
template <class Value>
class RequestRecord {
public:
    explicit RequestRecord(Value initial) : value(std::move(initial)) {}

    // Written by the completion before signal(); read by the caller only after wait() held.
    Value value;

    void signal() { done_.signal(); }

    // True once the completion signalled. When `bound` passes first, the
    // request in flight is cancelled and the answer is false.
    bool wait(Duration bound) {
        if (done_.wait(bound)) return true;
        std::shared_ptr<URLSessionTask> task;
        {
            std::lock_guard lock(mutex_);
            abandoned_ = true;
            task = std::move(task_);
        }
        if (task) task->cancel();
        return false;
    }

    // The caller gave up waiting: nothing more need be started for it.
    bool abandoned() {
        std::lock_guard lock(mutex_);
        return abandoned_;
    }

    // The request now in flight for this record; one started after the caller
    // gave up is cancelled at once.
    void track(std::shared_ptr<URLSessionTask> task) {
        if (!task) return;
        std::unique_lock lock(mutex_);
        if (!abandoned_) {
            task_ = std::move(task);
            return;
        }
        lock.unlock();
        task->cancel();
    }

private:
    DispatchSemaphore done_{0};
    std::mutex mutex_;
    std::shared_ptr<URLSessionTask> task_;
    bool abandoned_ = false;
};
