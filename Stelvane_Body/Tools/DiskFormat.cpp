/*
 * Takes a camera through a format in two calls: formatDisk first, then waitFormatFinish if the
 * command went out. The record's format block spans both calls, and each way out after it was set
 * clears it again.
 */
#include "Stelvane_Body/Tools/DiskFormat.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Tools/DiskFormatProtocol.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/ResetBatteryProtocol.h"

#include <chrono>
#include <initializer_list>

using namespace std::chrono_literals;

namespace {

constexpr Duration kBeforeFormatUnblock = 2s;

// Older systems ask less often for as long.
DiskFormatProtocol::FormatWait formatWaitOfThisSystem() {
    if (ProcessInfo::processInfo().operatingSystemVersion().majorVersion >= 13) return {1s, 50, 300ms};
    return {5s, 10, 300ms};
}

}  // namespace

DiskFormat::DiskFormat(Camera camera, FormatMode mode, Redetection::Owner owner)
    : camera_(std::move(camera)), mode_(mode), owner_(std::move(owner)) {}

DiskFormat::Result DiskFormat::formatDisk(const std::string& password) {
    const io_service_t service = camera_.service.get();
    if (!service) return Result::noService;
    // The password is looked at only for an encrypted camera. Both early returns come before the
    // block is set, so they have nothing to undo.
    if (camera_.encrypted && !PasswordCheck::verifyPassword(service, password, camera_.commands))
        return Result::wrongPassword;
    // Set before the command, so that the record is already held if the camera drops off the bus.
    DiskFormatProtocol::setFormatBlock(camera_.key, true);
    ResetBatteryProtocol().resetBattery(service, camera_.commands);
    if (!DiskFormatProtocol::sendFormatCommand(service, camera_.commands, camera_.isKV7429, mode_)) {
        DiskFormatProtocol::setFormatBlock(camera_.key, false);
        return Result::formatRefused;
    }
    // The camera may leave the bus while it formats: the wait finds it again.
    camera_.service.reset();
    return Result::formatting;
}

DiskFormat::Result DiskFormat::waitFormatFinish() {
    const bool done = DiskFormatProtocol::awaitFormatDone(
        camera_.uid, camera_.commands, formatWaitOfThisSystem(), [](int counter, bool found) {
            Log::line(std::string("[Debug] DiskFormatViewControl waitFormatFinish isFindService = ") +
                      (found ? "true" : "false"));
            Log::breadcrumb("waitFormatFinish counter: " + std::to_string(counter));
        });
    return formatFinished(done);
}

// Ends the format for both outcomes. Success waits 2 s more before lifting the block, and only
// then reboots and saves the record.
DiskFormat::Result DiskFormat::formatFinished(bool success) {
    Log::line(std::string("return value = ") + (success ? "true" : "false"));
    if (!success) {
        DiskFormatProtocol::setFormatBlock(camera_.key, false);
        return Result::notFinishedInTime;
    }
    Clock::shared().sleepFor(kBeforeFormatUnblock);
    DiskFormatProtocol::setFormatBlock(camera_.key, false);
    if (rebootsAfterFormat(camera_.model)) Redetection::rebootAndRedetect(Duration::zero(), owner_);
    // Looked up afresh because lifting the block may have removed the record of a departed camera;
    // the file is written only for a record that still exists and has its DeviceParam.
    if (const auto record = parametersForKey(camera_.key)) {
        if (readFields(*record, [](const DiskDriver_Parameter& r) { return r.DeviceParam != nullptr; }))
            record->writeDeviceConfigFile();
    }
    return Result::formatted;
}

bool DiskFormat::rebootsAfterFormat(const std::string& model) {
    // The codes match anywhere in the name: a model containing "7488" is not rebooted, while one
    // with none of the three, even an empty name, is.
    for (const char* code : {"7486", "7488", "7489"})
        if (model.find(code) != std::string::npos) return false;
    return true;
}
