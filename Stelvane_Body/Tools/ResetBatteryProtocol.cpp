/*
 * Sends the battery reset as a one-byte write, then blocks for the pause; a command set without
 * the entry costs neither write nor wait.
 */
#include "Stelvane_Body/Tools/ResetBatteryProtocol.h"

#include "Platform/Foundation/Clock.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"

#include <chrono>

void ResetBatteryProtocol::resetBattery(io_service_t service, const CommandDictionary& commands) const {
    const auto reset = commands.find("QXR_BATTERY_RESET");
    if (reset == commands.end()) return;
    NvUSBcmd::writeBytes(service, reset->second, {1});
    Clock::shared().sleepFor(std::chrono::milliseconds(150));
}
