/*
 * Carries out the format steps on a worker: sending the command, polling for the end and marking
 * the record. The polling finds the camera anew in each cycle, so it survives the camera leaving
 * the bus and coming back.
 */
#include "Stelvane_Body/Tools/DiskFormatProtocol.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Device/USBEventManager.h"

#include <chrono>

namespace {

constexpr std::uint8_t kFormatDone = 3;  // the camera's format state once done

}  // namespace

bool DiskFormatProtocol::sendFormatCommand(io_service_t service, const CommandDictionary& commands, bool isKV7429,
                                           FormatMode mode) {
    const auto format = commands.find("QXR_FORMAT_1");
    // A missing command returns at once, without the pause that follows a write, failed or not.
    if (format == commands.end()) return false;
    const std::uint8_t byte = isKV7429 ? static_cast<std::uint8_t>(mode) : 1;
    const bool written = NvUSBcmd::writeBytes(service, format->second, {byte});
    Clock::shared().sleepFor(std::chrono::milliseconds(150));
    return written;
}

bool DiskFormatProtocol::awaitFormatDone(const std::string& uid, const CommandDictionary& commands,
                                         const FormatWait& wait,
                                         const std::function<void(int counter, bool found)>& eachCycle) {
    const auto format = commands.find("QXR_FORMAT_1");
    for (int counter = 1;; ++counter) {
        Clock::shared().sleepFor(wait.cycle);
        // Checked after the pause but before the search, so a limit of 10 gives ten pauses and
        // nine searches.
        if (counter >= wait.limit) return false;
        const DriverService service = DriverService::find(uid);
        if (eachCycle) eachCycle(counter, static_cast<bool>(service));
        // Without the command no cycle can succeed, yet the wait still runs to its limit and then
        // returns false.
        if (!service || format == commands.end()) continue;
        // Zeroed in each cycle, so a read that fills in nothing counts as not done and no earlier
        // answer is carried over.
        std::uint8_t answer[40] = {};
        readCommand(service.get(), format->second, answer, sizeof answer);
        Clock::shared().sleepFor(wait.afterAnswer);
        if (answer[0] == kFormatDone) return true;
        Log::line("format result = " + std::to_string(answer[0]));
    }
}

// Registry changes are made on the main thread. A camera pulled out
// meanwhile was kept only for the block: it goes with it.
void DiskFormatProtocol::setFormatBlock(const std::string& key, bool block) {
    // Calling this on the main thread would deadlock, as sync waits for that same queue. Waiting
    // also keeps the captured references valid.
    DispatchQueue::main().sync([&] {
        if (const auto record = parametersForKey(key))
            changeFields(*record, [block](DiskDriver_Parameter& r) { r.isFormatBlock = block; });
        // Comes after the flag is cleared, so the camera is no longer marked as formatting when
        // its removal is considered.
        if (!block) USBEventManager::removeIfDeparted(key);
    });
}
