#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/IOKit/IOKitLib.h"
#include "CameraProtocol/QXRCommand.h"

#include <cstdint>
#include <optional>
#include <string>

// The camera's password check: the check command written with zeros and then
// with the password's UTF-8 bytes (the first 32), then the check answer read.
// Blocks the calling thread; never on the main thread.
class PasswordCheck {
public:
    // The answer's byte 0 (a failed read leaves 0). Absent when a command is
    // missing from the set or a write failed: the camera then never heard
    // this password, so an earlier answer of its must not count.
    static std::optional<std::int8_t> exchange(io_service_t service, const std::string& password,
                                               const CommandDictionary& commands, Duration pause,
                                               bool pauseAfterRead);
    // True exactly when the camera accepted the password (100 ms after each write).
    static bool verifyPassword(io_service_t service, const std::string& password, const CommandDictionary& commands);
    // The selected camera's wrong passwords in a row have reached 5 (main thread).
    static bool isPasswordAttemptLimitReached();

    static constexpr int kAttemptLimit = 5;
    // The dialogs' pause between the check's steps.
    static constexpr Duration kDialogPause = std::chrono::milliseconds(500);
};
