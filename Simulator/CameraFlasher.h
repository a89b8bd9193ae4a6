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
// before then, the flash is lost and the old firmware stays.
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

    // Answers the upgrade command and the identity questions that carry the version.
    void answer(CommandSetResponder& commands);
    void setVolume(std::filesystem::path volume);
    // What the camera does when a flash is done.
    void setRestart(std::function<void()> restart);
    // The camera left the bus by another cause: a running flash is lost.
    void unplugged();

    std::string version() const;
    Status status() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
