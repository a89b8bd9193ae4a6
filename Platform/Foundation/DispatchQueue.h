#pragma once

#include "Platform/Foundation/Clock.h"

#include <functional>
#include <memory>
#include <string>

enum class QoS { userInteractive, userInitiated, default_, utility, background };

// Work queues on the clock: the main queue (served by MainLoop), concurrent
// global queues and serial queues by label. A queue is a cheap handle; work
// already submitted keeps the queue alive.
class DispatchQueue {
public:
    using Block = std::function<void()>;
    struct Impl;

    static DispatchQueue main();
    static DispatchQueue global(QoS qos = QoS::default_);
    explicit DispatchQueue(std::string label);  // serial

    const std::string& label() const;
    void async(Block block) const;
    // Runs the block on the queue and returns when it has run. On the queue
    // itself (or the main queue from the main thread) it runs at once.
    void sync(const Block& block) const;
    void asyncAfter(Duration delay, Block block) const;
    // True on a thread currently running this queue's work.
    bool isCurrent() const;

    bool operator==(const DispatchQueue& other) const { return impl_ == other.impl_; }

private:
    explicit DispatchQueue(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};
