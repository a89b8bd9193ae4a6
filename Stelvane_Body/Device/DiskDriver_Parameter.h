#pragma once

#include "Stelvane_Body/Device/sDeviceParam.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Everything known about one registered camera. Shared by reference between
// SNBSD2DevicePar and its users; its fields are read and changed under
// SNBSD2DevicePar_Block, changes on the main thread. Fields marked reserved
// keep their initial value.
struct DiskDriver_Parameter {
    int cut = 0;  // command-set index within the model: ModelName + "Cmd_" + cut
    std::optional<std::string> diskLetter;          // reserved
    std::optional<std::string> diskControllerName;  // reserved
    std::optional<std::string> diskControllerPort;  // reserved
    std::optional<std::string> diskPhysicalDrive;   // reserved
    std::optional<std::string> diskInstanceID;      // reserved
    std::shared_ptr<sDeviceParam> DeviceParam;      // the settings; null when absent
    std::optional<std::string> ModelName;
    std::optional<bool> isDeviceEncryption;  // password-protected
    std::optional<bool> isReady;             // reserved
    std::optional<bool> isLockStatus;        // storage hidden
    std::optional<bool> isNeedBackup;        // reserved
    // While true, a removal keeps the record (the camera re-enumerates).
    std::optional<bool> isFormatBlock;
    std::optional<bool> isFWUpgradeBlock;
    bool isSDCardError = false;
    std::optional<int> DeviceActCmd;  // reserved
    std::optional<std::string> UID;   // compared with the driver service's "USB Serial Number"
    std::optional<std::string> FWVersion;
    std::optional<std::string> UserLabel;
    std::optional<std::string> DeviceInfo_Name;  // reserved
    std::optional<int> Usb_Insert_RetryCnt;      // reserved
    bool isOldFirmware = false;
    unsigned clusterSize = 0;  // reserved
    bool isSupportRussian = false;  // labels beyond ASCII
    bool isCustomizedFirmware = false;  // the firmware text contains "_"
    std::optional<std::int64_t> FWVersionNumber;
    bool isUserLabelUnicode = false;  // reserved
    int passwordErrorCnt = 0;  // wrong passwords in a row

    // For the models that read their alert settings from the camera's volume,
    // writes STEALTH, LED, BUZZERSWITCH and VIBRATOR to /SYSTEM/QKConfig.ini
    // there. Takes SNBSD2DevicePar_Block to read the record: call it without
    // holding that guard. A failure is only logged.
    void writeDeviceConfigFile() const;
};
