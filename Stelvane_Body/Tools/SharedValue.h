#pragma once

#include <mutex>
#include <utility>

// A process-wide value that any thread reads and replaces whole. The lock is
// held only for the copy, never across other work.
template <class T>
class SharedValue {
public:
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};
