#pragma once

#include "Platform/Foundation/Clock.h"
#include "Simulator/CommandSetResponder.h"

#include <chrono>
#include <functional>
#include <memory>

// A camera's switch into webcam mode. The webcam-mode command with the byte 1
// completes, and kSwitchTime later the camera leaves as a disk to come back
// as a webcam, as its owner arranges; another byte is refused.
class CameraWebcamSwitch {
public:
    // Past the host's status polls of the command.
    static constexpr Duration kSwitchTime = std::chrono::milliseconds(500);

    CameraWebcamSwitch();
    ~CameraWebcamSwitch();
    CameraWebcamSwitch(const CameraWebcamSwitch&) = delete;
    CameraWebcamSwitch& operator=(const CameraWebcamSwitch&) = delete;

    void answer(CommandSetResponder& commands);
    // What the camera does when it switches.
    void setSwitch(std::function<void()> switchNow);
    // Switch commands accepted since the camera was made.
    int switches() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
