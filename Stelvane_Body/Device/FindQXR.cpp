#include "Stelvane_Body/Device/FindQXR.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/USBWatcherHandler.h"

#include <chrono>
#include <mutex>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr int kLastTick = 50;

// The service with a reference of its own, taken under the lock, so that the
// handler clearing it (a removal, another match, the next wait) cannot free it.
DriverService retainedCurrentService() {
    auto& handler = *USBWatcherHandler::shared();
    std::lock_guard guard(handler.lock);
    return DriverService::retained(handler.service.get());
}

}  // namespace

void FindQXR(std::function<void(bool found, io_service_t service)> completion, bool clearsService) {
    if (clearsService) {
        auto& handler = *USBWatcherHandler::shared();
        std::lock_guard guard(handler.lock);
        handler.service.reset();
    }
    DispatchQueue::global(QoS::background).async([completion = std::move(completion)] {
        for (int tick = 1;; ++tick) {
            Clock::shared().sleepFor(1s);
            Log::line("FindQXR timerCounter = " + std::to_string(tick));
            if (tick == kLastTick) {
                completion(false, 0);
                return;
            }
            if (DriverService service = retainedCurrentService()) {
                completion(true, service.release());
                return;
            }
        }
    });
}
