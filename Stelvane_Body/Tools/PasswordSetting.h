#pragma once

#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "CameraProtocol/QXRCommand.h"

#include <cstdint>
#include <functional>
#include <string>

// The camera's part of setting, changing or removing its password: the check
// of the current password (counting the wrong ones in a row), the writes and
// pauses of each mode, the wait for the camera's return and the check of what
// it took. Blocks the calling thread; never on the main thread.
class PasswordSetting {
public:
    enum class Mode : std::uint8_t { set = 0, change = 1, disable = 2 };

    // What a run came to; the values are the ones the log names.
    enum class Result : int {
        redetectionDue = 1,   // the camera took its new state; its return is to be awaited
        verified = 0,         // change: the right current password after a wrong one; nothing sent
        noUID = -1,
        wrongPassword = -2,
        passwordsDiffer = -3,
        setFailed = -4,
        changeFailed = -5,
        disableFailed = -6,
        noService = -7,
        noRecord = -100,
        noSelectedCamera = -102,
    };

    // The camera as found by its unique id.
    struct Camera {
        std::string uid;
        DriverService service;
        CommandDictionary commands;
        int passwordErrorCnt = 0;  // its wrong current passwords in a row so far
    };
    struct Passwords {
        std::string current;
        std::string next;
        std::string confirmation;
    };
    // Told the camera's new count of wrong current passwords in a row once the
    // current password is checked: 0 after a right one.
    using AttemptsCounted = std::function<void(int passwordErrorCnt)>;

    PasswordSetting(Mode mode, Camera camera, AttemptsCounted attemptsCounted);

    // `afterWrongPassword`: a wrong current password came earlier in this dialog,
    // so a right one is only confirmed (change) before the new one is asked again.
    Result run(const Passwords& passwords, bool afterWrongPassword);
    // After redetectionDue: a change reboots the camera first; a set or a removal
    // has it leave the bus by itself.
    void startRedetection() const;

private:
    bool checkPassword(io_service_t service, const std::string& password) const;
    bool checkCurrentPassword(const std::string& current);
    Result changePassword(const std::string& current, const std::string& next) const;
    bool writeNewPassword(io_service_t service, const std::string& next) const;
    Result disablePassword(const std::string& current) const;
    Result enablePassword(const std::string& next);
    bool isStorageShown() const;

    const Mode mode_;
    Camera camera_;
    const AttemptsCounted attemptsCounted_;
};
