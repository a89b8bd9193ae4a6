#pragma once

#include "Platform/Foundation/Clock.h"

#include <functional>
#include <optional>

// The loop that serves the main queue on the main thread. Without a driver
// (tests without windows) the test runs it with runUntil; with a driver (the
// windowing layer) the driver's event loop calls drain() whenever wake() asks.
class MainLoopDriver {
public:
    virtual ~MainLoopDriver() = default;
    // Called from any thread after work was queued; must make the main thread call
    // MainLoop::drain() soon.
    virtual void wake() = 0;
};

class MainLoop {
public:
    // Makes the calling thread the main thread.
    static void adoptCurrentThread();
    static bool isMainThread();

    // Serves the main queue until `done` holds, the limit passes on the clock,
    // or the whole process is idle. Returns done().
    static bool runUntil(const std::function<bool()>& done,
                         std::optional<Duration> limit = std::nullopt);
    // Serves the main queue until nothing can happen any more.
    static void runUntilIdle();
    // Serves for the given time on the clock.
    static void runFor(Duration d);

    // For drivers: runs everything queued so far, on the main thread.
    static void drain();
    static void setDriver(MainLoopDriver* driver);
    // For drivers: the main thread is about to block in the driver's own loop / woke up.
    static void driverAboutToBlock();
    static void driverAwake();
};
