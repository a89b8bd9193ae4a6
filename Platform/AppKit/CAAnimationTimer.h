#pragma once

#include <memory>
#include <vector>

class CALayer;
class DispatchSourceTimer;

// The frames of the layers' animations: sixty a second on the clock, each
// redrawing the layers that animate on screen. It stops as soon as no layer
// does, so animations off screen or finished cost nothing. Main thread only.
class CAAnimationTimer {
public:
    static CAAnimationTimer& shared();

    // The layer carries animations: redrawn each frame while its view is shown.
    void add(CALayer& layer);
    void remove(CALayer& layer);
    // A layer's view came on screen or left it: the frames start or stop.
    void update();
    // A next frame is due.
    bool isRunning() const { return next_ != nullptr; }

private:
    CAAnimationTimer() = default;
    void frame();

    std::vector<CALayer*> layers_;
    std::unique_ptr<DispatchSourceTimer> next_;  // one frame at a time, so that a busy loop piles none up
};
