/*
 * Blocks a worker until a camera's driver service is available, either by repeated searches or by
 * waiting for the watcher's callback.
 */
#include "Stelvane_Body/Tools/CameraServiceWait.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchSemaphore.h"
#include "Stelvane_Body/Device/FindQXR.h"
#include "Stelvane_Body/Device/USBWatcherHandler.h"

#include <chrono>
#include <mutex>

namespace {

constexpr int kSearches = 1000;
constexpr Duration kSearchPause = std::chrono::milliseconds(300);

}  // namespace

DriverService CameraServiceWait::withinBound(const std::string& uid) {
    // Returns at the first hit; otherwise the pauses add up to 1000 * 300 ms = 300 s, besides the
    // time the searches take.
    for (int search = 0; search < kSearches; ++search) {
        if (DriverService service = DriverService::find(uid)) return service;
        Clock::shared().sleepFor(kSearchPause);
    }
    return {};
}

void CameraServiceWait::forgetWatcherService() {
    auto& handler = *USBWatcherHandler::shared();
    // The watcher's service is shared state, so it is cleared under the handler's lock.
    std::lock_guard guard(handler.lock);
    handler.service.reset();
}

DriverService CameraServiceWait::awaitReturn() {
    DispatchSemaphore back;
    DriverService returned;
    FindQXR(
        [&](bool found, io_service_t service) {
            DriverService given(service);
            if (found) returned = std::move(given);
            // Signalled only after `returned` is set, since the waiting thread reads it next.
            back.signal();
        },
        false);
    back.wait();
    return returned;
}

