/*
 * Carries one upgrade through as a fixed sequence of blocking steps, in which the first required
 * step that fails ends it with a result code. The camera's data is a snapshot, while flash chooses
 * between a direct copy and one framed by showing and hiding the storage. Both paths set
 * currentUID first, because the wait for the camera's departure looks it up there. Both also note
 * the registry id of the service before the upgrade command goes out, and startRedetection
 * compares against it. Waits for a returning camera go through the service slot of
 * USBWatcherHandler, which is cleared and read under its lock.
 */
#include "Stelvane_Body/Update/FirmwareUpgrade.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/USBWatcherHandler.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "Stelvane_Body/Update/FirmwareManager.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace std::chrono_literals;

std::optional<FirmwareUpgrade::Camera> FirmwareUpgrade::selectedCamera() {
    Log::line(std::to_string(selectedDeviceIndex));
    const auto selected = selectedDeviceEntry();
    if (!selected) return std::nullopt;
    Camera camera{.key = selected->key(), .deviceIndex = selected->index};
    const auto record = parametersForKey(camera.key);
    if (!record) return std::nullopt;
    // Absent fields become empty text or false, so a record without a model name is turned down
    // later by flash as an unknown model.
    readFields(*record, [&](const DiskDriver_Parameter& r) {
        camera.model = r.ModelName.value_or("");
        camera.uid = r.UID.value_or("");
        camera.encrypted = r.isDeviceEncryption.value_or(false);
        camera.oldFirmware = r.isOldFirmware;
    });
    // Commands and password are copied now, so a later unlock or selection does not change an
    // upgrade already under way.
    camera.commands = currentCmdDic().get();
    camera.password = lastUnlockPassword().get();
    return camera;
}

FirmwareUpgrade::FirmwareUpgrade(Camera camera, Redetecting redetecting)
    : camera_(std::move(camera)), redetecting_(std::move(redetecting)) {}

// The download comes first, so a failure here leaves the camera untouched. The event is sent from
// the main queue with its own copy of the model, since this object may be gone when it runs.
FirmwareUpgrade::Result FirmwareUpgrade::run() {
    const auto image = FirmwareManager::shared().downloadFirmware(camera_.model);
    if (!image) return Result::downloadFailed;
    DispatchQueue::main().async(
        [model = camera_.model] { Google4Analytics::sendEvent("FW_Upgrade", {{"action", model}}); });
    return flash(*image);
}

// Can be called alone with an image already at hand. Encryption is tested before old firmware, so
// a camera marked as both takes the encrypted path.
FirmwareUpgrade::Result FirmwareUpgrade::flash(const FirmwareImage& image) {
    const auto& models = FirmwareManager::deivceModel();
    if (std::ranges::find(models, camera_.model) == models.end()) return Result::unknownModel;
    return camera_.encrypted ? encryptedPath(image) : ordinaryOrOldFirmwarePath(image);
}

FirmwareUpgrade::Result FirmwareUpgrade::ordinaryOrOldFirmwarePath(const FirmwareImage& image) {
    // The expected serial depends on the clock at this moment, so it is worked out once and kept
    // in currentUID for the steps that follow.
    currentUID().set(camera_.oldFirmware ? expectedSerialAfterUpgrade() : camera_.uid);
    // A camera with old firmware has no unique id: it is taken by its position.
    const DriverService service =
        camera_.oldFirmware ? DriverService::atIndex(camera_.deviceIndex) : DriverService::find(camera_.uid);
    // An old-firmware camera without a service is not stopped here; sendUpgradeCommand refuses a
    // null service before anything is written.
    if (!camera_.oldFirmware && !service) return Result::noService;
    Log::line(currentUID().get());
    if (!isSuccessCopyFwBinFileToDevice(image, cameraVolumePath(service.get()))) return Result::copyFailed;
    Log::line("Reboot begin");
    // Read before the command, because afterwards the camera may leave the bus and come back as a
    // new registry entry with another id.
    const std::uint64_t sentTo = registryEntryID(service.get());
    if (!sendUpgradeCommand(service.get())) return Result::upgradeCommandFailed;
    Clock::shared().sleepFor(10s);
    startRedetection(sentTo);
    return Result::started;
}

// The record is held in the registry while the camera re-enumerates for its storage.
FirmwareUpgrade::Result FirmwareUpgrade::encryptedPath(const FirmwareImage& image) {
    currentUID().set(camera_.uid);
    const DriverService service = DriverService::find(camera_.uid);
    if (!service) return Result::noService;
    // The block spans both re-enumerations and is lifted before the failure is looked at, so a
    // failed copy does not leave it set.
    setUpgradeBlock(true);
    DriverService back;
    const auto failure = copyWhileShown(service.get(), image, back);
    setUpgradeBlock(false);
    if (failure) return *failure;
    // The service found at the start belongs to the camera before it re-enumerated; the id and the
    // command must use the one that came back last.
    const std::uint64_t sentTo = registryEntryID(back.get());
    if (!sendUpgradeCommand(back.get())) return Result::encryptedUpgradeCommandFailed;
    startRedetection(sentTo);
    return Result::started;
}

// Leaves in `back` the service of the camera that came back with its storage hidden.
std::optional<FirmwareUpgrade::Result> FirmwareUpgrade::copyWhileShown(io_service_t service,
                                                                      const FirmwareImage& image, DriverService& back) {
    // Unlocking and hiding each make the camera re-enumerate, so each step works on the service
    // the preceding wait returned. An empty result means that all steps succeeded and `back` is
    // filled.
    if (!unlockReadOnly(service)) return Result::unlockFailed;
    const DriverService unlocked = waitForReenumeration();
    if (!unlocked) return Result::notBackAfterUnlock;
    if (!isSuccessCopyFwBinFileToDevice(image, cameraVolumePath(unlocked.get()))) return Result::encryptedCopyFailed;
    if (!hideStorage(unlocked.get())) return Result::hideFailed;
    back = waitForReenumeration();
    if (!back) return Result::notBackAfterHiding;
    return std::nullopt;
}

// The re-detection may start only once the camera has left to flash: while
// it is still on the bus it would be "found" at once.
void FirmwareUpgrade::startRedetection(std::uint64_t sentTo) {
    // The owner is copied into a local so that the queued block does not depend on this object. A
    // time-out reaches the owner through the re-detection's result only: the caller still returns
    // Result::started.
    const Redetection::Owner owner = redetecting_.owner;
    if (!waitUntilGone(sentTo)) {
        Log::line("the camera never left to flash its firmware");
        DispatchQueue::main().async([owner] { Redetection::showAsyncFindResult(Redetection::kTimedOut, owner); });
        return;
    }
    Redetection::AsyncFind(owner, redetecting_.progress);
}

// Polls once a second, for as long as the re-detection would, for the moment
// the driver service that names the camera is no longer the one the upgrade
// command went to: it has left, or has already left and come back (a quick
// flash, within the pause after the command).
bool FirmwareUpgrade::waitUntilGone(std::uint64_t sentTo) const {
    // For an old-firmware camera this is the serial expected after the upgrade. The value is read
    // once, so a later change of currentUID does not redirect the polling.
    const std::string uid = currentUID().get();
    for (int poll = 0; poll < Redetection::kLastTick; ++poll) {
        {
            // The inner scope releases the lock before the search and the one-second sleep, so the
            // handler is not held up by them.
            std::lock_guard guard(USBWatcherHandler::shared()->lock);
            USBWatcherHandler::shared()->service.reset();
        }
        const DriverService service = DriverService::find(uid);
        // A present service is not enough to keep waiting: if the command went to id 100 and the
        // camera is now found under id 105, it has already left and returned.
        if (!service || registryEntryID(service.get()) != sentTo) return true;
        Clock::shared().sleepFor(1s);
    }
    return false;
}

// Gives 0 for a null service.
std::uint64_t FirmwareUpgrade::registryEntryID(io_service_t service) {
    std::uint64_t id = 0;
    if (service) IORegistryEntryGetRegistryEntryID(service, &id);
    return id;
}

// Looks after each of the first seconds for the service the driver-matched
// handler leaves; gives up after the last one.
DriverService FirmwareUpgrade::waitForReenumeration() {
    auto& handler = *USBWatcherHandler::shared();
    {
        std::lock_guard guard(handler.lock);
        // Empties the slot so that a service from an earlier arrival is not taken for the camera's
        // return.
        handler.service.reset();
    }
    // With 50 polls the loop looks 49 times, after seconds 1 to 49. The last second passes without
    // a look, so giving up takes 50 seconds.
    for (int counter = 1; counter < kReEnumerationPolls; ++counter) {
        Clock::shared().sleepFor(1s);
        std::lock_guard guard(handler.lock);
        // Test and take happen under the same lock, so the slot is not emptied or replaced between
        // them by code that honours it.
        if (handler.service) return DriverService::retained(handler.service.get());
    }
    Clock::shared().sleepFor(1s);
    return {};
}

bool FirmwareUpgrade::isSuccessCopyFwBinFileToDevice(const FirmwareImage& image, const std::string& volume) const {
    const QUrl destination(QString::fromStdString(volume), QUrl::StrictMode);
    if (volume.empty() || !destination.isValid() || !destination.isLocalFile()) return false;
    const std::string folder = destination.toLocalFile().toStdString();
    auto copy = [&](const std::string& name) {
        // The option -p keeps the file's times and mode, and the error output is merged so that
        // the log shows why a copy failed.
        const auto outcome = Process::run({.executable = "/bin/cp",
                                           .arguments = {"-p", (image.folder / name).string(), folder},
                                           .errorsIntoOutput = true});
        Log::system("isSuccessCopyFwBinFileToDevice(devNum:isDeviceEncription:service:) shell command " +
                    outcome.output);
        // Both are needed: a process that never started has no meaningful exit status.
        return outcome.launched && outcome.status == 0;
    };
    // Without the main image on the camera an upgrade command would flash nothing.
    if (!copy(image.fileName)) return false;
    if (image.extraFileName && !copy(*image.extraFileName))
        Log::line(*image.extraFileName + " was not copied to the camera");
    return true;
}

// The volume of the camera being upgraded (never another one plugged in beside it).
std::string FirmwareUpgrade::cameraVolumePath(io_service_t service) const {
    // A camera that has just come back may not have its volume mounted yet, so the lookup waits
    // first. This adds three seconds to both paths.
    Clock::shared().sleepFor(3s);
    const auto volume = camera_.oldFirmware ? deviceInfoManager().volumePathOfService(service)
                                            : deviceInfoManager().volumePath(UnicodeText::uppercased(camera_.uid), 0);
    return volume.value_or("");
}

// A command missing from the camera's dictionary fails without writing anything. The pause follows
// the write whether or not it succeeded, and the result is that of the write alone.
bool FirmwareUpgrade::sendCommand(io_service_t service, const char* name, bool pause) const {
    const auto command = camera_.commands.find(name);
    if (command == camera_.commands.end()) return false;
    const bool written = NvUSBcmd::writeBytes(service, command->second, {1});
    if (pause) Clock::shared().sleepFor(150ms);
    return written;
}

// The password check comes first and short-circuits: if it fails, the storage command is not sent.
bool FirmwareUpgrade::unlockReadOnly(io_service_t service) const {
    return PasswordCheck::verifyPassword(service, camera_.password, camera_.commands) &&
           sendCommand(service, "QXR_UNLOCK_READONLY", true);
}

bool FirmwareUpgrade::hideStorage(io_service_t service) const {
    return PasswordCheck::verifyPassword(service, camera_.password, camera_.commands) &&
           sendCommand(service, "QXR_HIDDENSTORAGE", true);
}

bool FirmwareUpgrade::sendUpgradeCommand(io_service_t service) const {
    return service && sendCommand(service, "QXR_FW_UPGRADE", false);
}

// Registry changes are made on the main thread; this one is in place before the next command.
void FirmwareUpgrade::setUpgradeBlock(bool block) const {
    // Waits for the main queue to run the block, so it must be called from a worker. If the record
    // has gone in the meantime, nothing is changed.
    DispatchQueue::main().sync([&] {
        if (const auto record = parametersForKey(camera_.key))
            changeFields(*record, [block](DiskDriver_Parameter& r) { r.isFWUpgradeBlock = block; });
    });
}

std::string FirmwareUpgrade::expectedSerialAfterUpgrade() { return expectedSerialAt(NSDate::date()); }

// Monday 1 January 2024 at midnight local time gives 20240101000000000, which is 47E843BE52B200 in
// hexadecimal. The leading 4 becomes "B" for Monday and a "0" is appended: "B7E843BE52B2000".
std::string FirmwareUpgrade::expectedSerialAt(const NSDate& when) {
    using namespace std::chrono;
    // The zone's offset at that very moment is added, so daylight saving counts, and the day and
    // weekday below are the local ones.
    const auto local = floor<milliseconds>(when.time()) + NSTimeZone::localTimeZone().secondsFromGMT(when);
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{local - day};
    char digits[40];
    // The zero padding keeps every field at its place; without it 1 November and 11 January could
    // yield the same digits.
    std::snprintf(digits, sizeof digits, "%04d%02u%02u%02d%02d%02d%03d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits, digits + std::strlen(digits), number);
    // Yields an empty serial unless the whole text was read as one positive number that fits 64
    // bits. A date before year 0 is refused by its minus sign.
    if (error != std::errc{} || *end != 0 || number <= 0) return "";
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(number));
    std::string serial(hex);
    // The weekday encoding runs from 0 for Sunday to 6 for Saturday, which gives "A" to "G".
    serial[0] = static_cast<char>('A' + weekday{day}.c_encoding());
    return serial + "0";
}
