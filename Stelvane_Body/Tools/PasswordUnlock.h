#pragma once

#include "Stelvane_Body/Device/DriverService.h"
#include "CameraProtocol/QXRCommand.h"

#include <string>

// The camera's part of the unlock dialog: the password check and, after a
// right password, either the lift of the protection for the maintenance
// command that follows or the reveal of the hidden storage. Blocks the
// calling thread; never on the main thread, whose loop sees the camera's
// return.
class PasswordUnlock {
public:
    // The camera's verdict on a password; 1 and 0 are those unlockResult keeps.
    enum class Result : int {
        accepted = 1,
        refused = 0,
        // No service, a command missing from the set, a failed write or an
        // answer other than 0 and 1: the camera gave no verdict.
        noAnswer = -1,
    };

    // The camera as found by its unique id: its service, its command set and
    // its model name, which decides the command that reveals the storage.
    struct Camera {
        std::string uid;
        DriverService service;
        CommandDictionary commands;
        std::string model;
    };

    explicit PasswordUnlock(Camera camera) : camera(std::move(camera)) {}

    // The check, 500 ms after each of its writes and after its read.
    Result check(const std::string& password);
    // After an accepted check: the lockable write with the password, which
    // makes the camera leave the bus, and the wait for its return (at most
    // FindQXR's bound). A set without the command sends nothing.
    void unlockForMaintenance(const std::string& password);
    // After an accepted check: the camera shows its hidden storage (a
    // KV7488 or KV7489 lifts its read-only lock instead), then re-enumerates.
    void showStorage();

private:
    Camera camera;
};
