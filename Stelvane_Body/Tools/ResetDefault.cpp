/*
 * Carries out the camera's side of a defaults reset as a blocking sequence that stops at a missing
 * service, a wrong password or a refused command. The password check comes before both writes, so
 * a wrong password leaves the camera's settings alone.
 */
#include "Stelvane_Body/Tools/ResetDefault.h"

#include "Platform/Foundation/Clock.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/ResetBatteryProtocol.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr Duration kAfterDefaultsCommand = 150ms;
constexpr Duration kBeforeReboot = 2s;

}  // namespace

ResetDefault::Result ResetDefault::run(bool encrypted, const std::string& password) {
    const io_service_t service = camera.service.get();
    if (!service) return Result::noService;
    if (encrypted && !PasswordCheck::verifyPassword(service, password, camera.commands)) return Result::wrongPassword;
    ResetBatteryProtocol().resetBattery(service, camera.commands);
    const auto reset = camera.commands.find("QXR_RESET");
    if (reset == camera.commands.end()) return Result::resetRefused;
    const bool written = NvUSBcmd::writeBytes(service, reset->second, {1});
    // The pause also follows a failed write. A full run with a battery command sleeps 150 + 150 +
    // 2000 = 2300 ms.
    Clock::shared().sleepFor(kAfterDefaultsCommand);
    if (!written) return Result::resetRefused;
    Clock::shared().sleepFor(kBeforeReboot);
    return Result::rebootDue;
}
