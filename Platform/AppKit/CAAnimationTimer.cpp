/*
 * Redraws animating layers frame by frame from the main queue, with one timer for each frame.
 * While a registered layer animates on screen, a frame draws the layers that do and then arms the
 * next timer; add, remove and update all end in that same check, so frames start and stop with the
 * layers.
 */
#include "Platform/AppKit/CAAnimationTimer.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/Foundation/DispatchSourceTimer.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr auto kFrame = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / 60));

}  // namespace

CAAnimationTimer& CAAnimationTimer::shared() {
    static auto* timer = new CAAnimationTimer;  // layers may go at exit, after statics
    return *timer;
}

void CAAnimationTimer::add(CALayer& layer) {
    if (std::find(layers_.begin(), layers_.end(), &layer) == layers_.end()) layers_.push_back(&layer);
    update();
}

void CAAnimationTimer::remove(CALayer& layer) {
    std::erase(layers_, &layer);
    update();
}

void CAAnimationTimer::update() {
    if (std::none_of(layers_.begin(), layers_.end(), [](const CALayer* l) { return l->isAnimatingOnScreen(); })) {
        next_.reset();
        return;
    }
    if (next_) return;
    next_ = std::make_unique<DispatchSourceTimer>(DispatchQueue::main());
    next_->schedule(kFrame);
    next_->setEventHandler([this] { frame(); });
    next_->resume();
}

void CAAnimationTimer::frame() {
    // Cleared first, or update() would take this frame as still pending and arm no other.
    next_.reset();
    for (CALayer* layer : std::vector(layers_))
        if (layer->isAnimatingOnScreen()) layer->drawAnimationFrame();
    update();
}
