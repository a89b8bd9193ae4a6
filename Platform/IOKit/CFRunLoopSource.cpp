/*
 * Lets any thread ask for work on the main queue, merging repeated requests. A perform is queued
 * once the source is both added and signalled, in either order. The flags live in a shared State
 * under its mutex, and the queued block holds that state weakly, so it does nothing once the
 * source is gone.
 */
#include "Platform/IOKit/CFRunLoopSource.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"

#include <mutex>

// Has no content: a loop is told apart by its address.
class CFRunLoop {};

struct CFRunLoopSource::State {
    std::mutex mutex;
    std::function<void()> perform;
    bool added = false;
    bool signalled = false;
    bool valid = true;
};

CFRunLoopSource::CFRunLoopSource(std::function<void()> perform) : state_(std::make_shared<State>()) {
    state_->perform = std::move(perform);
}

CFRunLoopSource::~CFRunLoopSource() { invalidate(); }

void CFRunLoopSource::signal() {
    std::lock_guard lock(state_->mutex);
    if (!state_->valid || state_->signalled) return;
    state_->signalled = true;
    if (state_->added) queuePerform(state_);
}

void CFRunLoopSource::addToMainRunLoop() {
    std::lock_guard lock(state_->mutex);
    if (state_->added) return;
    state_->added = true;
    // A signal sent before the source was added was just recorded; it is queued now.
    if (state_->valid && state_->signalled) queuePerform(state_);
}

void CFRunLoopSource::invalidate() {
    std::lock_guard lock(state_->mutex);
    state_->valid = false;
}

// A signal that arrives while the source performs queues the next perform.
void CFRunLoopSource::queuePerform(const std::shared_ptr<State>& state) {
    DispatchQueue::main().async([weak = std::weak_ptr<State>(state)] {
        auto state = weak.lock();
        if (!state) return;
        {
            std::lock_guard lock(state->mutex);
            if (!state->valid) return;
            // Cleared before the perform, or a signal sent during it would be lost.
            state->signalled = false;
        }
        // Called without the lock, so it may signal or invalidate its own source. The local shared
        // pointer keeps the function alive if the source is destroyed meanwhile.
        state->perform();
    });
}

CFRunLoopRef CFRunLoopGetMain() {
    static CFRunLoop mainLoop;
    return &mainLoop;
}

CFRunLoopRef CFRunLoopGetCurrent() { return MainLoop::isMainThread() ? CFRunLoopGetMain() : nullptr; }

void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode) {
    if (loop == CFRunLoopGetMain() && source) source->addToMainRunLoop();
}
