/*
 * Runs the camera's password check over USB and compares the recorded failures with the limit.
 * exchange does the writes, the pauses and the read, and verifyPassword reduces its answer to yes
 * or no. isPasswordAttemptLimitReached sends nothing to the camera and goes by its record.
 */
#include "Stelvane_Body/Tools/PasswordCheck.h"

#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/QXRTransport.h"

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

std::optional<std::int8_t> PasswordCheck::exchange(io_service_t service, const std::string& password,
                                                   const CommandDictionary& commands, Duration pause,
                                                   bool pauseAfterRead) {
    const auto set = commands.find("QXR_SET_PWDCHECK");
    if (set == commands.end()) return std::nullopt;
    if (!NvUSBcmd::writeBytes(service, set->second, {})) return std::nullopt;
    Clock::shared().sleepFor(pause);
    if (!NvUSBcmd::writeBytes(service, set->second, NvUSBcmd::bytesOf(password)))
        return std::nullopt;
    Clock::shared().sleepFor(pause);
    const auto get = commands.find("QXR_GET_PWDCHECK");
    if (get == commands.end()) return std::nullopt;
    // The zero fill matters because the result of readCommand is not used: a failed read leaves 0
    // here, which differs from the 1 that means accepted.
    std::uint8_t answer[40] = {};
    readCommand(service, get->second, answer, sizeof answer);
    if (pauseAfterRead) Clock::shared().sleepFor(pause);
    // Signed, so an answer of 0xFF comes back as -1.
    const auto byte = static_cast<std::int8_t>(answer[0]);
    Log::line("result = " + std::to_string(byte));
    return byte;
}

bool PasswordCheck::verifyPassword(io_service_t service, const std::string& password,
                                   const CommandDictionary& commands) {
    // An empty optional never equals 1, so a missing command or a failed write counts as not
    // verified.
    return exchange(service, password, commands, 100ms, false) == 1;
}

bool PasswordCheck::isPasswordAttemptLimitReached() {
    const auto selected = selectedDeviceEntry();
    if (!selected) return false;
    const auto record = parametersForKey(selected->key());
    // A count of 4 gives false and 5 gives true; a camera without a record gives false.
    return record && readFields(*record, [](const DiskDriver_Parameter& r) { return r.passwordErrorCnt; }) >= kAttemptLimit;
}
