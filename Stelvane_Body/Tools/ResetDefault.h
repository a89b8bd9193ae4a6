#pragma once

#include "Stelvane_Body/Device/DriverService.h"
#include "CameraProtocol/QXRCommand.h"

#include <string>

// The camera's part of a reset to defaults: the password check of an
// encrypted camera, the battery reset, the defaults command and the pause
// before the reboot, which the caller then sends. Blocks the calling thread;
// never on the main thread.
class ResetDefault {
public:
    // What a run came to; the values are the ones the log names.
    enum class Result : int {
        rebootDue = 1,
        noEncryptionField = -1,
        noUID = -2,
        noService = -3,
        resetRefused = -4,
        wrongPassword = -5,
        noRecord = -100,
        noSelectedCamera = -102,
    };

    // The camera as found by its unique id: its service and its command set.
    struct Camera {
        std::string uid;
        DriverService service;
        CommandDictionary commands;
    };

    explicit ResetDefault(Camera camera) : camera(std::move(camera)) {}

    // `password` is checked first when the camera is encrypted.
    Result run(bool encrypted, const std::string& password);

private:
    Camera camera;
};
