#pragma once

#include "Platform/Foundation/NotificationCenter.h"

// The application's delegate: told of launch and termination, in that order.
class NSApplicationDelegate {
public:
    virtual ~NSApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching(const Notification& notification) {}
    virtual void applicationDidFinishLaunching(const Notification& notification) {}
    virtual void applicationWillTerminate(const Notification& notification) {}
};
