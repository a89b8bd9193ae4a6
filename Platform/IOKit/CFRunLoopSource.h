#pragma once

#include <functional>
#include <memory>

// A source of work for a run loop. The one run loop here is the main
// thread's, whose work is the main queue: a source added to it performs on
// the main queue, in every mode (modal runs serve that queue too).
class CFRunLoopSource {
public:
    explicit CFRunLoopSource(std::function<void()> perform);
    ~CFRunLoopSource();
    CFRunLoopSource(const CFRunLoopSource&) = delete;
    CFRunLoopSource& operator=(const CFRunLoopSource&) = delete;

    // Asks for one perform; signals that come before it starts make one.
    // From any thread.
    void signal();
    void addToMainRunLoop();
    // Never performs again, not even for a signal already queued (a perform
    // already running goes on to its end).
    void invalidate();

private:
    struct State;
    static void queuePerform(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

using CFRunLoopSourceRef = CFRunLoopSource*;

// The main thread's run loop; there is no other.
class CFRunLoop;
using CFRunLoopRef = CFRunLoop*;
using CFRunLoopMode = const char*;

inline constexpr CFRunLoopMode kCFRunLoopDefaultMode = "kCFRunLoopDefaultMode";
inline constexpr CFRunLoopMode kCFRunLoopCommonModes = "kCFRunLoopCommonModes";

CFRunLoopRef CFRunLoopGetMain();
// The main run loop on the main thread, null on any other.
CFRunLoopRef CFRunLoopGetCurrent();
// Every mode is served alike; a null loop or source adds nothing.
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
