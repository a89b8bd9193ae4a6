#pragma once

#include "Platform/Foundation/NotificationCenter.h"

class NSWindowDelegate {
public:
    virtual ~NSWindowDelegate() = default;
    // The notification's object is the NSWindow.
    virtual void windowWillClose(const Notification& notification) {}
};
