#pragma once

#include "Stelvane_Body/Device/DriverService.h"

#include <string>

// The waits of the maintenance workers for a camera's driver service. Each
// blocks the calling thread (never the main thread); an empty service is none.
class CameraServiceWait {
public:
    CameraServiceWait() = delete;

    // The service whose serial holds `uid`, searched every 300 ms for at most 300 s.
    static DriverService withinBound(const std::string& uid);
    // Forgets the USB watcher's last service before a write that makes the
    // camera leave, so that awaitReturn sees only its return.
    static void forgetWatcherService();
    // The service the watcher sees once the camera is back, within FindQXR's wait.
    static DriverService awaitReturn();
};
