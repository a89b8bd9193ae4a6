#pragma once

#include "Platform/AVFoundation/AVCaptureHardware.h"
#include "Simulator/VirtualCamera.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The capture side of the simulated Mac: every camera on the bus in webcam
// mode is a video device named as the camera and a microphone named after
// it, both capturing the webcam feed; the user's permission per media type
// (allowed until refused).
class SimulatedCaptureHardware {
public:
    using Cameras = std::function<std::vector<VirtualCamera::Identity>()>;

    void setAccessGranted(const AVMediaType& mediaType, bool granted);
    bool isAccessGranted(const AVMediaType& mediaType) const;

    // The machine for AVCaptureHardware over the cameras on the bus.
    AVCaptureHardware::Machine machine(Cameras cameras) const;

    static std::vector<AVCaptureHardware::Device> devicesOf(const std::vector<VirtualCamera::Identity>& cameras);

private:
    mutable std::mutex mutex_;
    std::map<AVMediaType, bool> granted_;
};
