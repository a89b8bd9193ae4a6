#pragma once

#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Tools/Redetection.h"
#include "Stelvane_Body/Update/FirmwareImage.h"

#include <cstdint>
#include <optional>
#include <string>

class NSDate;

// Puts the cloud's newest firmware onto one camera: downloads the image,
// copies it onto the camera's volume (an encrypted camera's storage shown
// read-only for the copy and hidden again), sends the upgrade command and
// hands the camera's return to the re-detection. Blocks; runs on a worker.
class FirmwareUpgrade {
public:
    // The outcome; the encrypted path gives some codes another meaning.
    enum class Result : int {
        started = 1,
        noCamera = -1,
        unknownModel = -2,
        unlockFailed = -3,
        copyFailed = -4,
        notBackAfterUnlock = -4,
        upgradeCommandFailed = -5,
        encryptedCopyFailed = -5,
        hideFailed = -6,
        notBackAfterHiding = -7,
        encryptedUpgradeCommandFailed = -8,
        oldFirmwareKept = -9,  // found again, but not running the newest version
        noService = -100,
        downloadFailed = -500,
    };
    static constexpr int kReEnumerationPolls = 50;

    // The camera as its record and the dialog's opener gave it when the upgrade began.
    struct Camera {
        std::string key;
        std::int32_t deviceIndex = 0;
        std::string model;
        std::string uid;
        bool encrypted = false;
        bool oldFirmware = false;
        CommandDictionary commands;
        std::string password;  // of the last unlock; checked before each storage change
    };
    // Who sees the re-detection: its dialog and the ticks of its countdown.
    struct Redetecting {
        Redetection::Owner owner;
        Redetection::Progress progress;
    };

    // The selected camera, with the commands and password the opener left; none
    // when nothing is selected or its record is gone.
    static std::optional<Camera> selectedCamera();

    FirmwareUpgrade(Camera camera, Redetecting redetecting);

    Result run();
    Result flash(const FirmwareImage& image);

    // The serial an old-firmware camera reports after its upgrade, from the
    // computer's date in its time zone: a weekday letter ("A" Sunday), the
    // date-time number yyyyMMddHHmmssSSS in upper-case hexadecimal without its
    // first digit, "0".
    static std::string expectedSerialAfterUpgrade();
    static std::string expectedSerialAt(const NSDate& when);

private:
    Result ordinaryOrOldFirmwarePath(const FirmwareImage& image);
    Result encryptedPath(const FirmwareImage& image);
    std::optional<Result> copyWhileShown(io_service_t service, const FirmwareImage& image, DriverService& back);
    void startRedetection(std::uint64_t sentTo);
    bool waitUntilGone(std::uint64_t sentTo) const;
    static std::uint64_t registryEntryID(io_service_t service);
    static DriverService waitForReenumeration();
    bool isSuccessCopyFwBinFileToDevice(const FirmwareImage& image, const std::string& volume) const;
    std::string cameraVolumePath(io_service_t service) const;
    bool sendCommand(io_service_t service, const char* name, bool pause) const;
    bool unlockReadOnly(io_service_t service) const;
    bool hideStorage(io_service_t service) const;
    bool sendUpgradeCommand(io_service_t service) const;
    void setUpgradeBlock(bool block) const;

    const Camera camera_;
    const Redetecting redetecting_;
};
