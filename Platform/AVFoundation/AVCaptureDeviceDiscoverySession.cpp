/*
 * Takes a fresh list from the hardware and keeps the devices whose media type matches and whose
 * device type is among those asked for, in the hardware's order.
 */
#include "Platform/AVFoundation/AVCaptureDeviceDiscoverySession.h"

#include <algorithm>

// The position is ignored; an empty list of types finds nothing.
AVCaptureDeviceDiscoverySession AVCaptureDeviceDiscoverySession::discoverySessionWithDeviceTypes(
    const std::vector<AVCaptureDeviceType>& deviceTypes, const AVMediaType& mediaType,
    AVCaptureDevicePosition) {
    AVCaptureDeviceDiscoverySession session;
    for (auto& device : AVCaptureHardware::devices()) {
        if (device.mediaType != mediaType || std::ranges::find(deviceTypes, device.deviceType) == deviceTypes.end())
            continue;
        session.devices_.push_back(std::make_shared<AVCaptureDevice>(std::move(device)));
    }
    return session;
}
