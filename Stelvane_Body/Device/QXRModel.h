#pragma once

#include "Stelvane_Body/Device/DiskDriver_Parameter.h"
#include "Stelvane_Body/Device/StatusModel.h"
#include "Stelvane_Body/Device/USBDevice.h"

#include <memory>
#include <optional>
#include <string>

// One camera in deviceModelList, also in webcam mode (main thread only).
class QXRModel {
public:
    explicit QXRModel(std::string SN) : SN(std::move(SN)) {}

    const std::string SN;  // the camera's USB serial
    // The device path ("/dev/diskN" or "/dev/diskNs1") its volume was last found under.
    std::string mountPoint;
    bool isWebcamMode = false;
    bool isModeChanging = false;
    std::shared_ptr<const USBDevice> usbInfo;
    std::optional<StatusModel> statusInfo;

    // From the record under SN alone (a placeholder-serial camera's key also
    // holds its BSD name, so it has none here).
    bool isSDCardError() const;
    std::shared_ptr<DiskDriver_Parameter> parameters() const;
};
