#pragma once

#include "Platform/IOKit/CFRunLoopSource.h"
#include "Platform/IOKit/IOKitLib.h"
#include "Platform/Kernel/IOService.h"

#include <memory>

// Where the kernel tells a process of services that arrive and go. Each
// notification has an iterator: it holds the objects not yet taken, and its
// callback runs, on the port's run-loop source, when objects arrive while it
// is empty. Taking every object out of it (IOIteratorNext until 0) re-arms it;
// an iterator left with objects in it gets new ones but no callback.
// Notifications come in the order the kernel sent them.
class IONotificationPort;
using IONotificationPortRef = IONotificationPort*;
using IOServiceMatchingCallback = void (*)(void* refCon, io_iterator_t iterator);

// Notification types.
inline constexpr const char* kIOMatchedNotification = "IOServiceMatched";
inline constexpr const char* kIOFirstMatchNotification = "IOServiceFirstMatch";
inline constexpr const char* kIOTerminatedNotification = "IOServiceTerminate";

IONotificationPortRef IONotificationPortCreate(mach_port_t mainPort);
// Ends every notification of the port; their iterators stay the caller's to release.
void IONotificationPortDestroy(IONotificationPortRef notify);
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify);

// Matched and first-match iterators start with the services that already
// match; a terminate iterator starts empty. Releasing the iterator ends the
// notification. The callback runs on the main thread once the port's source
// is on the main run loop.
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort, const char* notificationType,
                                               PropertyTable matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification);

class IONotificationPort {
public:
    IONotificationPort();
    ~IONotificationPort();
    IONotificationPort(const IONotificationPort&) = delete;
    IONotificationPort& operator=(const IONotificationPort&) = delete;

    CFRunLoopSource& runLoopSource();
    kern_return_t addMatchingNotification(const char* type, PropertyTable matching, IOServiceMatchingCallback callback,
                                          void* refCon, io_iterator_t* notification);

private:
    struct State;
    std::shared_ptr<State> state_;
    IOService::ObserverId observer_ = 0;
};
