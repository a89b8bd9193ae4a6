#pragma once

#include "Platform/AVFoundation/AVCaptureDevice.h"

#include <memory>
#include <string>

// A device as the input of a capture session. It cannot be made while the
// user refuses access to the device's media type.
class AVCaptureDeviceInput {
public:
    // Null, with the reason in `error` (when given), when access is refused.
    static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(std::shared_ptr<AVCaptureDevice> device,
                                                                       std::string* error = nullptr);

    const AVCaptureDevice& device() const { return *device_; }

    struct Private {};
    AVCaptureDeviceInput(Private, std::shared_ptr<AVCaptureDevice> device) : device_(std::move(device)) {}

private:
    std::shared_ptr<AVCaptureDevice> device_;
};
