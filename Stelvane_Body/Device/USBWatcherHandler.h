#pragma once

#include "Platform/Foundation/NSLock.h"
#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/USBDevice.h"
#include "Stelvane_Body/Device/USBWatcherDelegate.h"

#include <map>
#include <memory>
#include <string>

// The USB watcher's delegate: keeps deviceModelList (one QXRModel per camera,
// also in webcam mode), counts cameras and webcams, remounts a camera that
// comes back, hands registration and removal to USBEventManager, and keeps
// the driver service matched last for the waits of re-enumerating cameras.
// Its handlers run on the main thread.
class USBWatcherHandler : public USBWatcherDelegate {
public:
    static constexpr double kQuickRemovalSeconds = 3.0;

    static const std::shared_ptr<USBWatcherHandler>& shared();
    USBWatcherHandler() = default;

    void deviceAdded(io_object_t object) override;
    void deviceRemoved(io_object_t object) override;
    void driverMatched(io_object_t object) override;

    // The driver service matched last, with a reference of its own, so it
    // stays valid after the notification's object is released; absent at the
    // start and once a camera leaves, and made absent by the waits for a
    // re-enumerating camera before they poll it. Read and written only under
    // `lock`; a caller that keeps it past the lock takes DriverService::retained.
    DriverService service;
    // Arrivals of cameras in mass-storage mode minus their departures; the
    // device index of the next registration.
    int deviceCnt = -1;
    // The same for cameras in webcam mode.
    int webcamCnt = 0;
    // USB serial -> whether the device's product id, in upper-case hex, holds "7489".
    std::map<std::string, bool> deviceIsKV7489Dic;
    NSLock lock;

private:
    void handleKnownCamera(const USBDevice& device);
};
