#pragma once

#include "Platform/Foundation/NotificationCenter.h"

class NSWindow;

class NSWindowDelegate {
public:
    virtual ~NSWindowDelegate() = default;
    // Asked when the user closes the window by its close box; false keeps it open.
    virtual bool windowShouldClose(NSWindow& sender) { return true; }
    // The notification's object is the NSWindow.
    virtual void windowWillClose(const Notification& notification) {}
};
