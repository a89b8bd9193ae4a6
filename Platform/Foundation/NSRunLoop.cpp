#include "Platform/Foundation/NSRunLoop.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSTimer.h"

#include <algorithm>

NSRunLoop& NSRunLoop::mainRunLoop() {
    static NSRunLoop* loop = new NSRunLoop();  // lives as long as the process
    return *loop;
}

void NSRunLoop::addTimer(const std::shared_ptr<NSTimer>& timer, const NSRunLoopMode& mode) {
    if (!timer->isValid()) return;
    timer->modes_.insert(mode);
    if (std::find(timers_.begin(), timers_.end(), timer) != timers_.end()) return;
    timers_.push_back(timer);
    timer->start();
}

NSRunLoop::ModeScope::ModeScope(NSRunLoopMode mode) { mainRunLoop().modes_.push_back(std::move(mode)); }

NSRunLoop::ModeScope::~ModeScope() { mainRunLoop().popMode(); }

void NSRunLoop::popMode() {
    modes_.pop_back();
    // At the loop's next turn, as the platform fires them once it runs in that mode again.
    DispatchQueue::main().async([] {
        NSRunLoop& loop = mainRunLoop();
        const auto timers = loop.timers_;
        for (const auto& timer : timers) {
            if (timer->missed_ && timer->runsIn(loop.currentMode())) timer->due();
        }
    });
}

void NSRunLoop::release(const NSTimer& timer) {
    std::erase_if(timers_, [&](const auto& kept) { return kept.get() == &timer; });
}
