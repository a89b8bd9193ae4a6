#pragma once

#include <memory>
#include <string>
#include <vector>

class NSTimer;

using NSRunLoopMode = std::string;
inline const NSRunLoopMode NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
// The mode of an application-modal run: default-mode timers wait it out.
inline const NSRunLoopMode NSModalPanelRunLoopMode = "NSModalPanelRunLoopMode";
// The default and the modal-panel mode together.
inline const NSRunLoopMode NSRunLoopCommonModes = "kCFRunLoopCommonModes";

// The main thread's run loop: which mode it runs in, and the timers it keeps.
// Main thread only.
class NSRunLoop {
public:
    static NSRunLoop& mainRunLoop();

    // The mode of the innermost run going on; the default mode outside any.
    const NSRunLoopMode& currentMode() const { return modes_.back(); }

    // Keeps the timer until it is invalidated; it fires only while the loop
    // runs in one of the modes it was added for.
    void addTimer(const std::shared_ptr<NSTimer>& timer, const NSRunLoopMode& mode);

    // The loop runs in `mode` while the scope lasts (a modal run). Timers that
    // came due meanwhile fire once the loop is back in one of their modes.
    class ModeScope {
    public:
        explicit ModeScope(NSRunLoopMode mode);
        ~ModeScope();
        ModeScope(const ModeScope&) = delete;
        ModeScope& operator=(const ModeScope&) = delete;
    };

private:
    friend class NSTimer;

    NSRunLoop() = default;
    void popMode();
    void release(const NSTimer& timer);

    std::vector<NSRunLoopMode> modes_{NSDefaultRunLoopMode};
    std::vector<std::shared_ptr<NSTimer>> timers_;
};
