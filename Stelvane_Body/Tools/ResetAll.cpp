#include "Stelvane_Body/Tools/ResetAll.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "Stelvane_Body/Tools/CameraServiceWait.h"
#include "Stelvane_Body/Tools/DiskFormatProtocol.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/ResetBatteryProtocol.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr int kResetAllLastPoll = 50;
constexpr Duration kAfterResetAllCommand = 150ms;
constexpr Duration kBeforeEraseWait = 15s;
constexpr Duration kErasePollCycle = 1s;
constexpr Duration kAfterErase = 2s;
constexpr Duration kBeforeFactoryPassword = 3s;
constexpr std::uint32_t kEncryptedFlagLength = 20;

// The first firmware number of a model that no longer needs what the table is about.
struct FirmwareLimit {
    const char* model;
    std::int64_t firstWithout;
};
constexpr FirmwareLimit kFormatLimits[] = {{"QXRAL", 10500}, {"QXRDU", 10200}, {"QXRIS", 10300}};
constexpr FirmwareLimit kFactoryPasswordLimits[] = {{"QXRDU", 10501}, {"QXRIS", 10603}, {"QXREMV", 10701}};

template <std::size_t N>
bool isBelowLimit(const FirmwareLimit (&limits)[N], const std::string& model, std::int64_t firmwareNumber) {
    for (const FirmwareLimit& limit : limits)
        if (model == limit.model) return firmwareNumber < limit.firstWithout;
    return false;
}

}  // namespace

ResetAll::ResetAll(Camera camera, FormatChoice formatMode)
    : camera(std::move(camera)), formatMode(std::move(formatMode)) {}

bool ResetAll::needsFormat(const std::string& model, std::int64_t firmwareNumber) {
    return isBelowLimit(kFormatLimits, model, firmwareNumber);
}

bool ResetAll::needsFactoryPassword(const std::string& model, std::int64_t firmwareNumber) {
    return isBelowLimit(kFactoryPasswordLimits, model, firmwareNumber);
}

ResetAll::Result ResetAll::run() {
    if (!camera.service) return Result::noService;
    DiskFormatProtocol::setFormatBlock(camera.key, true);
    if (const std::optional<Result> failed = resetAllSteps()) {
        DiskFormatProtocol::setFormatBlock(camera.key, false);
        return *failed;
    }
    Clock::shared().sleepFor(kBeforeEraseWait);
    return resetAllFormatFinished(waitResetAllFormatFinish());
}

// The commands up to the erase wait: the failure, or none when all were taken.
std::optional<ResetAll::Result> ResetAll::resetAllSteps() {
    const io_service_t service = camera.service.get();
    const auto resetAll = camera.commands.find("QXR_RESETALL");
    if (resetAll == camera.commands.end() || !NvUSBcmd::writeBytes(service, resetAll->second, {1}))
        return Result::resetAllRefused;
    Clock::shared().sleepFor(kAfterResetAllCommand);
    ResetBatteryProtocol().resetBattery(service, camera.commands);
    if (!formatIfNeeded(service)) return Result::formatFailed;
    return std::nullopt;
}

bool ResetAll::formatIfNeeded(io_service_t service) {
    if (!needsFormat(camera.model, camera.firmwareNumber)) return true;
    return DiskFormatProtocol::sendFormatCommand(service, camera.commands, camera.isKV7429, formatMode());
}

// Asks the camera once a second, at most 49 times, whether the erase is done.
bool ResetAll::waitResetAllFormatFinish() const {
    return DiskFormatProtocol::awaitFormatDone(camera.uid, camera.commands,
                                               {kErasePollCycle, kResetAllLastPoll, kAfterResetAllCommand});
}

ResetAll::Result ResetAll::resetAllFormatFinished(bool finished) {
    Log::line(std::string("return value = ") + (finished ? "true" : "false"));
    if (!finished) {
        DiskFormatProtocol::setFormatBlock(camera.key, false);
        return Result::eraseUnfinished;
    }
    Clock::shared().sleepFor(kAfterErase);
    DiskFormatProtocol::setFormatBlock(camera.key, false);
    if (!isProtectedAfterErase()) return Result::rebootDue;
    // Rebooted now, it would come back locked by a password its owner never set.
    const bool lockable = camera.commands.contains("QXR_LOCKABLE");
    if (!lockable || !needsFactoryPassword(camera.model, camera.firmwareNumber)) return Result::stillProtected;
    Clock::shared().sleepFor(kBeforeFactoryPassword);
    return writeFactoryPassword(AppConfiguration::shared().factoryDefaultPassword);
}

// The camera's own answer, not its record: the record was read before the
// run, after the tools page's unlock may already have lifted the protection
// that older firmware puts back as its factory password. A camera whose set
// cannot tell counts as the gathering counts it; one that does not answer, as its record.
bool ResetAll::isProtectedAfterErase() const {
    const auto encrypted = camera.commands.find("QXR_IS_ENCRYPT");
    if (encrypted == camera.commands.end()) return false;
    const DriverService service = DriverService::find(camera.uid);
    std::uint8_t answer[kEncryptedFlagLength] = {};
    const bool answered = service && readCommand(service.get(), encrypted->second, answer, sizeof answer);
    Clock::shared().sleepFor(kAfterResetAllCommand);
    return answered ? answer[0] == 1 : camera.encrypted;
}

// The camera lifts the protection when it is sent its password with the
// lockable command, and leaves the bus as it does: the write's own status may
// never come, so the camera's return decides.
ResetAll::Result ResetAll::writeFactoryPassword(const std::string& password) const {
    {
        const DriverService service = CameraServiceWait::withinBound(camera.uid);
        if (!service) return Result::factoryPasswordFailed;
        const auto lockable = camera.commands.find("QXR_LOCKABLE");
        bool hasCameras = false;
        DispatchQueue::main().sync([&] { hasCameras = !deviceModelList().empty(); });
        const bool ready = lockable != camera.commands.end() && hasCameras &&
                           PasswordCheck::verifyPassword(service.get(), password, camera.commands);
        if (!ready) return Result::factoryPasswordFailed;
        CameraServiceWait::forgetWatcherService();
        NvUSBcmd::writeBytes(service.get(), lockable->second, NvUSBcmd::bytesOf(password));
    }
    if (!CameraServiceWait::awaitReturn()) return Result::factoryPasswordFailed;
    return Result::rebootDue;
}
