/*
 * Runs a block on the main dispatch queue after an interval, once or repeatedly. A new timer is
 * idle until start gives it a dispatch source, whose events go through due to fire or, in the
 * wrong run loop mode, just mark the timer missed.
 */
#include "Platform/Foundation/NSTimer.h"

#include "Platform/Foundation/DispatchSourceTimer.h"

#include <chrono>

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(double seconds, bool repeats, Block block) {
    return std::make_shared<NSTimer>(Private{}, seconds, repeats, std::move(block));
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double seconds, bool repeats, Block block) {
    auto timer = timerWithTimeInterval(seconds, repeats, std::move(block));
    NSRunLoop::mainRunLoop().addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

NSTimer::NSTimer(Private, double seconds, bool repeats, Block block)
    : seconds_(seconds), repeats_(repeats), block_(std::move(block)) {}

NSTimer::~NSTimer() = default;

void NSTimer::start() {
    const auto interval = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds_));
    source_ = std::make_unique<DispatchSourceTimer>(DispatchQueue::main());
    source_->schedule(interval, repeats_ ? interval : Duration::zero());
    // The timer owns the source, so a strong capture here would be a cycle that keeps both alive.
    source_->setEventHandler([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->due();
    });
    source_->resume();
}

bool NSTimer::runsIn(const NSRunLoopMode& mode) const {
    if (modes_.contains(mode)) return true;
    // The common modes stand for two modes, default and modal panel.
    return modes_.contains(NSRunLoopCommonModes) && (mode == NSDefaultRunLoopMode || mode == NSModalPanelRunLoopMode);
}

void NSTimer::due() {
    if (!valid_) return;
    missed_ = !runsIn(NSRunLoop::mainRunLoop().currentMode());
    if (!missed_) fire();
}

void NSTimer::fire() {
    if (!valid_) return;
    auto keep = shared_from_this();  // the block may invalidate the last other hold
    block_(*this);
    // Does nothing if the block has already invalidated the timer.
    if (!repeats_) invalidate();
}

void NSTimer::invalidate() {
    if (!valid_) return;
    // Cleared first, so a due event that still arrives is ignored.
    valid_ = false;
    if (source_) source_->cancel();
    NSRunLoop::mainRunLoop().release(*this);
}
