/*
 * Wraps one hardware description and answers from it without asking the machine again, so the
 * values stay as they were when the device was listed, even if it is later detached.
 */
#pragma once

#include "Platform/AVFoundation/AVCaptureHardware.h"

#include <memory>
#include <string>

// One capture device of the machine (a camera's picture or its microphone).
class AVCaptureDevice {
public:
    explicit AVCaptureDevice(AVCaptureHardware::Device device) : device_(std::move(device)) {}

    const std::string& uniqueID() const { return device_.uniqueID; }
    const std::string& localizedName() const { return device_.localizedName; }
    const AVCaptureDeviceType& deviceType() const { return device_.deviceType; }
    bool hasMediaType(const AVMediaType& mediaType) const { return device_.mediaType == mediaType; }
    const AVMediaType& mediaType() const { return device_.mediaType; }

private:
    AVCaptureHardware::Device device_;
};
