#include "Stelvane_Body/Tools/CameraServiceWait.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchSemaphore.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/FindQXR.h"
#include "Stelvane_Body/Device/USBWatcherHandler.h"

#include <chrono>
#include <mutex>

namespace {

constexpr int kSearches = 1000;
constexpr Duration kSearchPause = std::chrono::milliseconds(300);

}  // namespace

io_service_t CameraServiceWait::withinBound(const std::string& uid) {
    for (int search = 0; search < kSearches; ++search) {
        if (const io_service_t service = deviceInfoManager().findDriverService(uid)) return service;
        Clock::shared().sleepFor(kSearchPause);
    }
    return 0;
}

void CameraServiceWait::forgetWatcherService() {
    auto& handler = *USBWatcherHandler::shared();
    std::lock_guard guard(handler.lock);
    handler.service.reset();
}

io_service_t CameraServiceWait::awaitReturn() {
    DispatchSemaphore back;
    io_service_t returned = 0;
    FindQXR(
        [&](bool found, io_service_t service) {
            if (found) returned = service;
            else if (service) IOObjectRelease(service);
            back.signal();
        },
        false);
    back.wait();
    return returned;
}

