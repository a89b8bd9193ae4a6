#include "Stelvane_Body/Tools/DiskFormatProtocol.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Device/USBEventManager.h"

#include <chrono>

bool DiskFormatProtocol::sendFormatCommand(io_service_t service, const CommandDictionary& commands, bool isKV7429,
                                           FormatMode mode) {
    const auto format = commands.find("QXR_FORMAT_1");
    if (format == commands.end()) return false;
    const std::uint8_t byte = isKV7429 ? static_cast<std::uint8_t>(mode) : 1;
    const bool written = NvUSBcmd::writeBytes(service, format->second, {byte});
    Clock::shared().sleepFor(std::chrono::milliseconds(150));
    return written;
}

std::optional<std::uint8_t> DiskFormatProtocol::formatState(io_service_t service, const CommandDictionary& commands) {
    const auto format = commands.find("QXR_FORMAT_1");
    if (format == commands.end()) return std::nullopt;
    std::uint8_t answer[40] = {};
    readCommand(service, format->second, answer, sizeof answer);
    return answer[0];
}

// Registry changes are made on the main thread. A camera pulled out
// meanwhile was kept only for the block: it goes with it.
void DiskFormatProtocol::setFormatBlock(const std::string& key, bool block) {
    DispatchQueue::main().sync([&] {
        if (const auto record = parametersForKey(key))
            changeFields(*record, [block](DiskDriver_Parameter& r) { r.isFormatBlock = block; });
        if (!block) USBEventManager::removeIfDeparted(key);
    });
}
