#pragma once

#include "Platform/AVFoundation/AVCaptureTypes.h"
#include "Platform/Foundation/Clock.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

// The capture hardware of the machine as the capture classes see it: which
// devices are attached, whether the user allows access to a media type, and
// what a device captures at a moment. The machine (the simulated host)
// supplies it; without one there are no devices and access is allowed.
class AVCaptureHardware {
public:
    struct Device {
        std::string uniqueID;
        std::string localizedName;
        AVCaptureDeviceType deviceType;
        AVMediaType mediaType;
    };

    struct Machine {
        std::function<std::vector<Device>()> devices;
        std::function<bool(const AVMediaType&)> isAccessGranted;
        // The picture of a video device; a null image when it has none.
        std::function<QImage(const std::string& uniqueID, Clock::Time at)> frame;
        // The average power of each channel of an audio device, in decibels.
        std::function<std::vector<float>(const std::string& uniqueID, Clock::Time at)> channelLevels;
    };

    // Null members (or a default Machine): no devices, access allowed.
    static void setMachine(Machine machine);

    static std::vector<Device> devices();
    static bool isAccessGranted(const AVMediaType& mediaType);
    static QImage frame(const std::string& uniqueID, Clock::Time at);
    static std::vector<float> channelLevels(const std::string& uniqueID, Clock::Time at);
};
