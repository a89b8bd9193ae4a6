#include "Stelvane_Body/Tools/PasswordSetting.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Tools/CameraServiceWait.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/Redetection.h"

#include <chrono>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr Duration kPasswordWritePause = 200ms;
constexpr Duration kAfterUnlockWrite = 20ms;
constexpr Duration kAfterHiddenStorageRead = 150ms;
constexpr Duration kBeforeNewPasswordCheck = 3s;

}  // namespace

PasswordSetting::PasswordSetting(Mode mode, Camera camera, AttemptsCounted attemptsCounted)
    : mode_(mode), camera_(std::move(camera)), attemptsCounted_(std::move(attemptsCounted)) {}

PasswordSetting::Result PasswordSetting::run(const Passwords& passwords, bool afterWrongPassword) {
    if (!camera_.service) return Result::noService;
    if (mode_ != Mode::set) {
        if (!checkCurrentPassword(passwords.current)) return Result::wrongPassword;
        if (afterWrongPassword && mode_ == Mode::change) return Result::verified;
    }
    if (mode_ != Mode::disable && passwords.next != passwords.confirmation) return Result::passwordsDiffer;
    if (mode_ == Mode::set) return enablePassword(passwords.next);
    if (mode_ == Mode::change) return changePassword(passwords.current, passwords.next);
    return disablePassword(passwords.current);
}

void PasswordSetting::startRedetection() const {
    if (mode_ == Mode::change) return Redetection::rebootAndRedetect(0ms, std::nullopt);
    Log::line("Reboot begin");
    Redetection::AsyncFind(std::nullopt);
}

bool PasswordSetting::checkPassword(io_service_t service, const std::string& password) const {
    Log::line("checkPassword begin");
    return PasswordCheck::exchange(service, password, camera_.commands, PasswordCheck::kDialogPause, true) == 1;
}

// The change and the removal search for the service again, within a bound.
bool PasswordSetting::checkCurrentPassword(const std::string& current) {
    const DriverService service = std::move(camera_.service);
    const bool accepted = checkPassword(service.get(), current);
    if (attemptsCounted_) attemptsCounted_(accepted ? 0 : camera_.passwordErrorCnt + 1);
    return accepted;
}

PasswordSetting::Result PasswordSetting::changePassword(const std::string& current, const std::string& next) const {
    const DriverService service = CameraServiceWait::withinBound(camera_.uid);
    const bool changed = service && checkPassword(service.get(), current) && writeNewPassword(service.get(), next) &&
                         checkPassword(service.get(), next);
    return changed ? Result::redetectionDue : Result::changeFailed;
}

// The set-password command is required; the clean and card-lock commands are
// written when the camera's set has them.
bool PasswordSetting::writeNewPassword(io_service_t service, const std::string& next) const {
    auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes, bool required) {
        const auto code = commandCode(camera_.commands, name);
        if (!code) return !required;
        const bool written = NvUSBcmd::writeBytes(service, *code, bytes);
        Clock::shared().sleepFor(kPasswordWritePause);
        return written;
    };
    return write("QXR_CLEAN", std::vector<std::uint8_t>(next.size(), 0), false) &&
           write("QXR_SET_PASSWORD", NvUSBcmd::bytesOf(next), true) &&
           write("QXR_LOCK_CARD", NvUSBcmd::bytesOf(next), false);
}

PasswordSetting::Result PasswordSetting::disablePassword(const std::string& current) const {
    const auto lockable = commandCode(camera_.commands, "QXR_LOCKABLE");
    bool accepted = false;
    {
        const DriverService service = CameraServiceWait::withinBound(camera_.uid);
        if (!service) return Result::disableFailed;
        accepted = checkPassword(service.get(), current);
        if (accepted && lockable) {
            CameraServiceWait::forgetWatcherService();
            NvUSBcmd::writeBytes(service.get(), *lockable, NvUSBcmd::bytesOf(current));
        }
    }
    if (!accepted || !lockable) return Result::disableFailed;
    Clock::shared().sleepFor(kAfterUnlockWrite);
    return isStorageShown() ? Result::redetectionDue : Result::disableFailed;
}

// Asked of the camera once it is back on the bus: byte 0 of its hidden-storage answer is 0.
bool PasswordSetting::isStorageShown() const {
    const auto hidden = commandCode(camera_.commands, "QXR_HIDDENSTORAGE");
    std::uint8_t answer[40] = {};
    bool read = false;
    {
        const DriverService back = CameraServiceWait::awaitReturn();
        if (!back || !hidden) return false;
        read = readCommand(back.get(), *hidden, answer, sizeof answer);
    }
    Clock::shared().sleepFor(kAfterHiddenStorageRead);
    return read && answer[0] == 0;
}

// Written to the service found for the camera's unique id, not to the one the
// USB watcher matched last: with two cameras on the bus that may be the other one.
PasswordSetting::Result PasswordSetting::enablePassword(const std::string& next) {
    const auto lockable = commandCode(camera_.commands, "QXR_LOCKABLE");
    if (!lockable) return Result::setFailed;
    // The camera leaves the bus as it takes the password, so the write's own
    // status may never come; its return and the check of the new password decide.
    CameraServiceWait::forgetWatcherService();
    NvUSBcmd::writeBytes(camera_.service.get(), *lockable, NvUSBcmd::bytesOf(next));
    camera_.service.reset();
    Clock::shared().sleepFor(kPasswordWritePause);
    const DriverService back = CameraServiceWait::awaitReturn();
    if (!back) return Result::setFailed;
    Clock::shared().sleepFor(kBeforeNewPasswordCheck);
    return checkPassword(back.get(), next) ? Result::redetectionDue : Result::setFailed;
}
