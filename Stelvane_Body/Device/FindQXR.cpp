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

io_service_t currentService() {
    auto& handler = *USBWatcherHandler::shared();
    std::lock_guard guard(handler.lock);
    return handler.service;
}

}  // namespace

void FindQXR(std::function<void(bool found, io_service_t service)> completion) {
    {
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
            if (const io_service_t service = currentService()) {
                completion(true, service);
                return;
            }
        }
    });
}
