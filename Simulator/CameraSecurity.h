#pragma once

#include "Platform/Foundation/Clock.h"
#include "Simulator/CameraProfile.h"
#include "Simulator/CommandSetResponder.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// A camera's password and storage. An encrypted camera hides its storage (a
// KV7488/KV7489 also keeps it read-only) until a password check has passed
// and the host asks it to show it. The check is two writes of the check
// command, zeros and then the candidate, and a read whose byte 0 is 1 for the
// password and 0 otherwise; the read uses the candidate up, so a later read
// never answers from it. The lockable command toggles the protection: with
// the password it removes it, on an unprotected camera it sets the payload as
// the password; the set-password command replaces the password of a
// protected camera once a check has passed. The hidden-storage command shows
// the storage, or with a payload of 1 hides it again. After a removal the camera still accepts its old password in
// a check. Formatting (only once a check has passed on an encrypted camera)
// empties the volume on the clock; the format command reads 1 while it runs
// and 3 once done. The protection changes, showing the storage and the reboot
// make the camera leave the bus (on showing or hiding the storage, once the
// host has heard the command done); a CameraReEnumerator brings it back.
// Reset all needs no password: it lifts the protection and shows the storage,
// and erases the volume as a format does, while the camera stays on the bus.
// A profile may describe older firmware: "factoryPassword" (a camera that is
// protected when it is reset comes back protected by it, so the host lifts it
// with the lockable command; one already open, as after the unlock for the
// reset, comes back open) and "resetAllErases" false (the host's own format
// command erases; the reset allows one on a protected camera).
// Nothing it is sent is ever logged.
class CameraSecurity {
public:
    // How long a camera that leaves the bus after a write should stay away:
    // longer than every pause the host makes after such a write.
    static constexpr Duration kReEnumerationTime = std::chrono::seconds(3);
    static constexpr Duration kFormatTime = std::chrono::seconds(4);

    // A profile's optional "password" (for an encrypted camera; "Velmora1" by default).
    explicit CameraSecurity(const CameraProfile& profile);
    ~CameraSecurity();
    CameraSecurity(const CameraSecurity&) = delete;
    CameraSecurity& operator=(const CameraSecurity&) = delete;

    void answer(CommandSetResponder& commands);
    // The folder that holds the camera's volume, which a format empties.
    void setVolume(std::filesystem::path volume);

    std::string password() const;
    // A non-empty password protects the camera and hides its storage; empty removes it.
    void setPassword(const std::string& password);
    bool isEncrypted() const;
    bool isStorageHidden() const;
    bool isReadOnly() const;
    // Checks answered 0 since the camera was made.
    int failedChecks() const;
    int formatsStarted() const;
    // How long the next formats take; absent: they never finish.
    void setFormatTime(std::optional<Duration> time);
    // What the reset-all command does to the password and the storage.
    void resetAll();

    struct State;

private:
    std::shared_ptr<State> state_;
};
