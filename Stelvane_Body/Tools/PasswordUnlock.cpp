/*
 * Sends the unlock dialog's commands to one camera and turns its answer into a Result. check comes
 * first; after Result::accepted the caller goes on with either unlockForMaintenance or
 * showStorage. Command codes are looked up in the camera's own set, and a command missing there is
 * not sent.
 */
#include "Stelvane_Body/Tools/PasswordUnlock.h"

#include "Platform/Foundation/Clock.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Tools/CameraServiceWait.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"

#include <chrono>
#include <vector>

namespace {

constexpr Duration kAfterStorageCommand = std::chrono::milliseconds(100);

// Matches the digits anywhere in the name, so what stands before or after them does not matter.
bool keepsStorageReadOnly(const std::string& model) {
    return model.find("7488") != std::string::npos || model.find("7489") != std::string::npos;
}

}  // namespace

PasswordUnlock::Result PasswordUnlock::check(const std::string& password) {
    if (!camera.service) return Result::noAnswer;
    const auto byte =
        PasswordCheck::exchange(camera.service.get(), password, camera.commands, PasswordCheck::kDialogPause, true);
    if (byte == 1) return Result::accepted;
    if (byte == 0) return Result::refused;
    return Result::noAnswer;
}

// The watcher's service is forgotten before the write, so that the wait sees
// only the camera's return.
void PasswordUnlock::unlockForMaintenance(const std::string& password) {
    // Looked up before the watcher's service is forgotten, so a set without the command leaves
    // that service alone and skips the wait.
    const auto lockable = commandCode(camera.commands, "QXR_LOCKABLE");
    if (!lockable) return;
    CameraServiceWait::forgetWatcherService();
    NvUSBcmd::writeBytes(camera.service.get(), *lockable, NvUSBcmd::bytesOf(password));
    CameraServiceWait::awaitReturn();
}

void PasswordUnlock::showStorage() {
    const char* command = keepsStorageReadOnly(camera.model) ? "QXR_UNLOCK_READONLY" : "QXR_HIDDENSTORAGE";
    if (const auto show = commandCode(camera.commands, command))
        NvUSBcmd::writeUInt32Array(camera.service.get(), *show, {0});
    // The pause also runs when the command was missing and nothing was written.
    Clock::shared().sleepFor(kAfterStorageCommand);
}
