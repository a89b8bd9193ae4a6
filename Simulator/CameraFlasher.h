#pragma once

#include "Platform/Foundation/Clock.h"
#include "Simulator/CameraProfile.h"
#include "Simulator/CommandSetResponder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// A camera's firmware upgrade. On its upgrade command the camera looks for
// its image "FW<model>.bin" in the root folder of its volume. A simulated
// image is a text file whose first line is
//     QXR-FIRMWARE <model> <version>
// followed by any bytes; a missing file, another first line or another model
// is refused (the command fails and the firmware stays). An accepted image is
// flashed on the clock: after kFlashTime the camera runs the new version and
// restarts (leaves the bus and comes back, as its owner arranges). Unplugged
// before then, the flash is lost and the old firmware stays. Where the
// upgrade command is the reboot command's code, a reboot flashes an image of
// another version than the running one, and otherwise only reboots.
class CameraFlasher {
public:
    // Longer than the host's pause after the upgrade command.
    static constexpr Duration kFlashTime = std::chrono::seconds(20);
    static constexpr const char* kMagic = "QXR-FIRMWARE";

    enum class Status { idle, flashing, flashed, refused, interrupted };

    explicit CameraFlasher(const CameraProfile& profile);
    ~CameraFlasher();
    CameraFlasher(const CameraFlasher&) = delete;
    CameraFlasher& operator=(const CameraFlasher&) = delete;

    // The contents of a valid image of a model and version.
    static std::string image(const std::string& model, const std::string& version);

    // Answers the upgrade command and the identity questions that carry the
    // version, and takes the reboot over when there is an image to flash:
    // call it after the reboot has its handler.
    void answer(CommandSetResponder& commands);
    void setVolume(std::filesystem::path volume);
    // How long the next flashes take: kFlashTime unless set (a quicker
    // camera is back before the host's pause has passed).
    void setFlashTime(Duration time);
    // What the camera does when a flash is done.
    void setRestart(std::function<void()> restart);
    // The camera left the bus by another cause: a running flash is lost.
    void unplugged();

    std::string version() const;
    Status status() const;
    // The camera as it runs now, under another serial as its unique id: what
    // a camera whose old firmware had none comes back as after its upgrade.
    CameraProfile profileUnder(const std::string& serial) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
