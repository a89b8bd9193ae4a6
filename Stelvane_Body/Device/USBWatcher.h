#pragma once

#include "Platform/IOKit/IONotificationPort.h"
#include "Stelvane_Body/Device/USBDevice.h"
#include "Stelvane_Body/Device/USBWatcherDelegate.h"

#include <memory>
#include <optional>
#include <string>

// Watches for USB devices that arrive and go and for the camera driver's
// services, and hands every object they bring to its delegate on the main
// thread. Objects already there when it is made are handed over while it is
// made: arrivals first, then the driver services.
class USBWatcher {
public:
    // On the main thread.
    explicit USBWatcher(std::weak_ptr<USBWatcherDelegate> delegate);
    ~USBWatcher();
    USBWatcher(const USBWatcher&) = delete;
    USBWatcher& operator=(const USBWatcher&) = delete;

    // The USB device as the registry describes it; absent when it has no
    // name. Its ids come from the device, read with it open for that moment
    // only, and from its registry properties where they hold them.
    static std::shared_ptr<const USBDevice> usbDevice(io_object_t object);
    // "USB Serial Number" of the object or an object above it, when it is
    // ASCII of at most 29 characters.
    static std::optional<std::string> serialNumber(io_object_t object);
    // Whether a USB device with this serial is on the bus now; says nothing.
    static bool isAttached(const std::string& serial);

    const std::weak_ptr<USBWatcherDelegate> delegate;
    IONotificationPortRef notificationPort = nullptr;
    io_iterator_t addedIterator = 0;
    io_iterator_t removedIterator = 0;
    io_iterator_t matchedIterator = 0;

private:
    static void notified(void* refCon, io_iterator_t iterator);
    void watch(io_iterator_t& iterator, const char* type, PropertyTable matching);
    void drainIterator(io_iterator_t iterator);
};

// The process's watcher, made on first use with USBWatcherHandler::shared() as its delegate.
USBWatcher& usbWatcher();
