#pragma once

#include "Platform/Foundation/NSRunLoop.h"

#include <functional>
#include <memory>
#include <set>

class DispatchSourceTimer;

// A timer of the main run loop, on the clock. Main thread only.
class NSTimer : public std::enable_shared_from_this<NSTimer> {
public:
    using Block = std::function<void(NSTimer& timer)>;

    // Added to the main run loop in the default mode: fires `seconds` from now
    // and, when repeating, every `seconds` after that.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double seconds, bool repeats, Block block);
    // Not yet on a run loop (NSRunLoop::addTimer starts it).
    static std::shared_ptr<NSTimer> timerWithTimeInterval(double seconds, bool repeats, Block block);

    ~NSTimer();
    NSTimer(const NSTimer&) = delete;
    NSTimer& operator=(const NSTimer&) = delete;

    // Runs the block now; a one-shot timer is invalidated by it.
    void fire();
    // It never fires again, and the run loop lets go of it.
    void invalidate();
    bool isValid() const { return valid_; }
    double timeInterval() const { return seconds_; }

private:
    friend class NSRunLoop;
    struct Private {};

public:
    NSTimer(Private, double seconds, bool repeats, Block block);

private:
    void start();
    void due();
    bool runsIn(const NSRunLoopMode& mode) const;

    double seconds_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    bool missed_ = false;  // came due while the loop ran in another mode
    std::set<NSRunLoopMode> modes_;
    std::unique_ptr<DispatchSourceTimer> source_;
};
