/*
 * Carries out on a camera what the status page and its editor ask for. The edits and the buzzer
 * look up the driver service by serial and write bytes to it; an edit without a service ends in
 * the "Fail" dialog. After a successful edit the shared parameter record is changed first and
 * statusDidGet posted second, so observers that read the record find the new value. Opening the
 * folder and upgrading steer the password dialog through globals, which have to be set before that
 * dialog appears.
 */
#include "Stelvane_Body/Status/StatusCameraOperations.h"

#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/Shell.h"
#include "Stelvane_Body/Device/StatusModel.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/MsgDialogViewController.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/PasswordEnterViewControl.h"
#include "Stelvane_Body/Tools/PasswordEnterWindowController.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "Stelvane_Body/Update/FWUpgradeViewController.h"

namespace {

void announceChange() { NotificationCenter::defaultCenter().post(notification::statusDidGet); }

const char* outcome(bool success) { return success ? "Success" : "Failed"; }

// Stores one written value in the camera's record. A record without DeviceParam stays as it is,
// since there is nothing to hold the value.
void keep(DiskDriver_Parameter& record, CameraStatusWrites::Field field, std::int64_t value) {
    changeFields(record, [&](DiskDriver_Parameter& r) {
        if (!r.DeviceParam) return;
        switch (field) {
        case CameraStatusWrites::Field::teamSync: r.DeviceParam->TEAMSYNC = value; break;
        case CameraStatusWrites::Field::teamSyncGroup: r.DeviceParam->TEAMSYNC_GROUP = value; break;
        case CameraStatusWrites::Field::leader: r.DeviceParam->BLE_TRIGGER_HOST = value; break;
        }
    });
}

// A flag the record does not carry counts as false, so a camera that reported no lock or
// encryption is treated as having none.
bool isSet(const StatusModel& camera, std::optional<bool> DiskDriver_Parameter::*flag) {
    return readFields(*camera.parameters(), [&](const DiskDriver_Parameter& r) { return (r.*flag).value_or(false); });
}

void showNoVolumeAlert() {
    NSAlert alert;
    alert.setMessageText(LocalizedString::Str::text("Error"));
    alert.addButtonWithTitle(LocalizedString::Str::text("OK"));
    alert.runModal();
}

}  // namespace

void StatusCameraOperations::showDeviceNotFoundDialog() {
    // The window call takes no arguments, so outcome and title go into globals before it.
    msgDialogSuccess = false;
    msgDialogTitle = LocalizedString::Str::text("Fail");
    MsgDialogWindowController::showFromMainStoryboard();
}

void StatusCameraOperations::didChangeUserLabel(const StatusModel& camera, const std::string& label) {
    const DriverService service = DriverService::find(camera.serial());
    if (!service) return showDeviceNotFoundDialog();
    const auto write = CameraStatusWrites::labelWrite(camera.commands(), label);
    // A label for which there is no write sends nothing and counts as a failure, in the event as
    // well as in the early return below.
    const bool success = write && NvUSBcmd::writeBytes(service.get(), write->code, write->bytes);
    Google4Analytics::sendEvent("Edit_User_Label", {{"action", camera.modelName()}, {"label", outcome(success)}});
    if (!success) return;
    changeFields(*camera.parameters(), [&](DiskDriver_Parameter& r) { r.UserLabel = label; });
    announceChange();
}

bool StatusCameraOperations::run(const StatusModel& camera, io_service_t service, const CameraStatusWrites::Step& step) {
    const bool success = NvUSBcmd::writeBytes(service, step.write.code, step.write.bytes);
    // Sent before the result is looked at, so the event counts attempts, including failed ones.
    Google4Analytics::sendEvent("Team_Sync_Group", {{"action", step.action}, {"label", camera.modelName()}});
    if (!success) return false;
    keep(*camera.parameters(), step.field, step.value);
    announceChange();
    return true;
}

void StatusCameraOperations::didChangeTeamSyncGroup(const StatusModel& camera, int group) {
    const DriverService service = DriverService::find(camera.serial());
    if (!service) return showDeviceNotFoundDialog();
    // The steps run in the order given. A failed step stops the rest only when it is marked
    // endsOnFailure. Each success is kept and announced by itself, so after a stop half way the
    // record still holds the values that were written.
    for (const auto& step : CameraStatusWrites::teamSyncSteps(camera.commands(), group))
        if (!run(camera, service.get(), step) && step.endsOnFailure) return;
}

void StatusCameraOperations::didChangeLeader(const StatusModel& camera, bool leader) {
    const DriverService service = DriverService::find(camera.serial());
    if (!service) return showDeviceNotFoundDialog();
    if (const auto step = CameraStatusWrites::leaderStep(camera.commands(), leader)) run(camera, service.get(), *step);
}

void StatusCameraOperations::findDevice(const StatusModel& camera) {
    const DriverService service = DriverService::find(camera.serial());
    if (!service) return Log::line("service not found");
    // A camera whose command set lacks the buzzer gets a log line and no dialog. Nothing is kept
    // or announced on success either, as the buzzer changes no field of the record.
    const auto found = camera.commands().find("QXR_FINDDEVICE");
    if (found == camera.commands().end()) return Log::line("cmd is nil");
    const bool success = NvUSBcmd::writeBytes(service.get(), found->second, {1});
    Google4Analytics::sendEvent("Buzzer", {{"action", camera.modelName()}, {"label", outcome(success)}});
}

void StatusCameraOperations::openFolder(const StatusModel& camera, NSViewController& page) {
    if (isSet(camera, &DiskDriver_Parameter::isLockStatus)) {
        // Set before the password scene is presented, because the unlock opens the storage itself;
        // this call returns without waiting for it.
        openStorageAfterUnlock = true;
        page.presentViewControllerAsModalWindow(NSStoryboard::storyboardWithName("Main").instantiateController<NSViewController>(
            PasswordEnterViewControl::kSceneIdentifier));
        return;
    }
    const auto volume = deviceInfoManager().volumePath(camera.serial(), 0);
    if (!volume) {
        Google4Analytics::sendEvent("Open_Dir", {{"action", camera.modelName()}, {"label", "mount point not exist"}});
        return showNoVolumeAlert();
    }
    // Success is the exit status 0 of the open command.
    const bool opened = Shell::run("open", {*volume}).status == 0;
    Google4Analytics::sendEvent("Open_Dir", {{"action", camera.modelName()}, {"label", outcome(opened)}});
}

void StatusCameraOperations::upgradeFirmware(const StatusModel& camera) {
    // Neither the password window nor the upgrade dialog is handed the camera, so its command set,
    // and further down its latest version, are left in globals for them.
    currentCmdDic().set(camera.commands());
    if (isSet(camera, &DiskDriver_Parameter::isDeviceEncryption)) {
        isUnlockForFirmwareUpgrade = true;
        // A folder click before must not make this unlock reveal the storage.
        openStorageAfterUnlock = false;
        PasswordEnterWindowController::runModal();
        // The modal run has ended by now, so the result can be read. Any value but 1 gives up
        // before the version and the upgrade state are touched.
        if (unlockResult != 1) return;
    }
    latestFirmwareVersion().set(camera.latestFirmwareVersion());
    fwUpgradeState = kDialogReady;
    MaintenanceDialog::open(MaintenanceDialogKind::fwUpgrade);
}
