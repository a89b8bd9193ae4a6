/*
 * Turns what is known of a camera into the texts and hidden flags of its status row, without
 * touching a view. Camera::of copies the needed values out of the registry model and the shared
 * record; StatusCellState::of then decides from that copy alone. Values from the StatusModel win
 * over those from USB, which stand in when there is no StatusModel.
 */
#include "Stelvane_Body/Status/StatusCellState.h"

#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Status/DecimalNumber.h"

#include <algorithm>

namespace {

constexpr std::size_t kShortSerial = 12;
constexpr double kFirstWebcamFirmware = 1.3;

std::string withoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

// Needs camera.status to be set, which StatusCellState::of checks before the call.
StatusCellState::StatusParts statusParts(const StatusCellState::Camera& camera) {
    const auto& status = *camera.status;
    StatusCellState::StatusParts parts;
    parts.folderImage = status.locked ? "lockIconStatus" : "folderIcon";
    parts.editHidden = status.locked;
    parts.webcamButtonHidden = !(status.hasWebcamCommand && !status.locked && !camera.cardError);
    // Comes after the general rule so that it wins: a KV7426 with firmware 1.4 gets the button
    // even when its command set has no webcam command.
    if (StatusCellState::offersWebcamByFirmware(status.modelName, status.firmwareVersion))
        parts.webcamButtonHidden = false;
    parts.folderHidden = camera.cardError;
    // A TEAMSYNC of -1 counts as not reported and hides the line, while 0 keeps the line and shows
    // "OFF".
    parts.teamSyncHidden = !status.settings || status.settings->TEAMSYNC == -1;
    parts.teamSyncText = StatusCellState::teamSyncText(status.settings, status.modelFamily);
    parts.firmwareText = status.firmwareVersion;
    parts.firmwareIsLatest = status.isLatestFirmware;
    // Webcam mode is tested here too, because the upgrade button sits in a stack that statusHidden
    // does not cover.
    parts.upgradeHidden = status.isLatestFirmware || camera.webcamMode;
    return parts;
}

}  // namespace

StatusCellState StatusCellState::of(const std::optional<Camera>& camera) {
    StatusCellState state;
    if (!camera) return state;
    state.statusHidden = camera->webcamMode;
    state.cardErrorHidden = !camera->cardError;
    state.webcamLineHidden = !camera->webcamMode;
    const auto& status = camera->status;
    const auto& usb = camera->usb;
    // The order matters: the row takes the first family that has a picture, so the USB name is
    // only a fallback.
    if (status) state.pictureFamilies.push_back(status->modelFamily);
    if (usb) state.pictureFamilies.push_back(withoutBlanks(usb->name));
    if (status) {
        state.deviceName = status->userLabel.value_or("");
        state.productName = status->modelFamily;
        state.uid = UnicodeText::uppercased(status->uid.value_or(""));
    } else if (usb) {
        state.deviceName = usb->displayName;
        state.productName = withoutBlanks(usb->name);
        // A serial of 15 characters shows its first 12; a shorter one is shown whole.
        state.uid = usb->serial.value_or("").substr(0, kShortSerial);
    }
    if (usb) state.webcamName = usb->name;
    if (status) state.status = statusParts(*camera);
    return state;
}

std::string StatusCellState::teamSyncText(const std::optional<sDeviceParam>& settings, const std::string& family) {
    if (!settings || settings->TEAMSYNC == -1 || settings->TEAMSYNC == 0) return LocalizedString::Str::text("OFF");
    const std::string group = std::to_string(settings->TEAMSYNC_GROUP);
    const std::int64_t leader = settings->BLE_TRIGGER_HOST;
    // With TEAMSYNC 1, group 3 and BLE_TRIGGER_HOST 1 the text is "3 (Leader)"; for a family
    // containing "QXRHO" it stays "3".
    if (leader != -1 && leader != 0 && family.find("QXRHO") == std::string::npos)
        return group + " (" + LocalizedString::Str::text("Leader") + ")";
    return group;
}

bool StatusCellState::offersWebcamByFirmware(const std::string& modelName, const std::string& firmwareVersion) {
    if (modelName != "KV7426") return false;
    const auto number = decimalNumber(firmwareVersion);
    // The limit itself is excluded: "1.3" does not pass, "1.31" does, and a version that gives no
    // number never does.
    return number && *number > kFirstWebcamFirmware;
}

StatusCellState::Camera StatusCellState::Camera::of(const QXRModel& model) {
    Camera camera;
    camera.webcamMode = model.isWebcamMode;
    camera.cardError = model.isSDCardError();
    if (model.usbInfo)
        camera.usb = USB{model.usbInfo->name, model.usbInfo->serialNr, model.usbInfo->displayName()};
    if (!model.statusInfo) return camera;
    const StatusModel& statusModel = *model.statusInfo;
    // The fields are copied out in a single read, so the result keeps no reference to the shared
    // record. The firmware question, which may wait, is asked outside that read.
    Status status = readFields(*statusModel.parameters(), [](const DiskDriver_Parameter& record) {
        Status read;
        read.userLabel = record.UserLabel;
        read.uid = record.UID;
        read.locked = record.isLockStatus.value_or(false);
        if (record.DeviceParam) read.settings = *record.DeviceParam;
        return read;
    });
    status.modelName = statusModel.modelName();
    status.modelFamily = statusModel.modelFamily();
    status.firmwareVersion = statusModel.firmwareVersion();
    status.isLatestFirmware = statusModel.isLatestFirmware();
    status.hasWebcamCommand = statusModel.commands().contains("QXR_WEBCAMMODE");
    camera.status = std::move(status);
    return camera;
}
