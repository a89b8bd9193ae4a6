#pragma once

#include "CameraProtocol/QXRCommand.h"
#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Shell/FormatMode.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The camera's part of a reset all: the reset-all and battery-reset
// commands, the explicit format older firmware needs, the wait for the
// camera to report the erase done and, on older firmware that comes back
// protected by its factory password, that password sent back to lift it. It
// never lets a camera left protected be rebooted: the reboot after a success
// is the caller's. Blocks the calling thread for a minute or more; never on
// the main thread.
class ResetAll {
public:
    // What a run came to; the values are the ones the log names.
    enum class Result : int {
        rebootDue = 1,
        noEncryptionField = -1,
        noUID = -2,
        noModelName = -3,
        noFirmwareNumber = -4,
        resetAllRefused = -5,
        formatFailed = -7,
        eraseUnfinished = -8,
        factoryPasswordFailed = -9,
        noService = -10,
        stillProtected = -11,  // after the erase, and no factory password of its firmware lifts it
        noRecord = -100,
        noSelectedCamera = -102,
    };

    // The camera as its record gave it when the run began, with its service and command set.
    struct Camera {
        std::string uid;
        DriverService service;
        CommandDictionary commands;
        std::string key;  // its registry key, for the record's format block
        bool encrypted = false;
        std::string model;
        std::int64_t firmwareNumber = 0;
        bool isKV7429 = false;  // takes the format mode's own byte
    };
    // Asked only when the explicit format is about to be sent.
    using FormatChoice = std::function<FormatMode()>;

    ResetAll(Camera camera, FormatChoice formatMode);

    Result run();

    // Whether the firmware leaves the erase to an explicit format command.
    static bool needsFormat(const std::string& model, std::int64_t firmwareNumber);
    // Whether the firmware comes back from the erase protected by its factory password.
    static bool needsFactoryPassword(const std::string& model, std::int64_t firmwareNumber);

private:
    std::optional<Result> resetAllSteps();
    bool formatIfNeeded(io_service_t service);
    bool waitResetAllFormatFinish() const;
    Result resetAllFormatFinished(bool finished);
    bool isProtectedAfterErase() const;
    Result writeFactoryPassword(const std::string& password) const;

    Camera camera;
    FormatChoice formatMode;
};
