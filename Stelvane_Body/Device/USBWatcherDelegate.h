#pragma once

#include "Platform/IOKit/IOKitLib.h"

// Told by the USB watcher, on the main thread, of each registry object its
// notifications bring; the watcher releases the object after the call.
class USBWatcherDelegate {
public:
    virtual ~USBWatcherDelegate() = default;

    // A USB device arrived.
    virtual void deviceAdded(io_object_t object) = 0;
    // A USB device went away.
    virtual void deviceRemoved(io_object_t object) = 0;
    // A driver service of the camera driver was first matched.
    virtual void driverMatched(io_object_t object) = 0;
};
