#pragma once

#include "Platform/AVFoundation/AVCaptureDevice.h"

#include <memory>
#include <vector>

// The attached devices of some device types and one media type, as they are
// when the session is made.
class AVCaptureDeviceDiscoverySession {
public:
    static AVCaptureDeviceDiscoverySession discoverySessionWithDeviceTypes(
        const std::vector<AVCaptureDeviceType>& deviceTypes, const AVMediaType& mediaType,
        AVCaptureDevicePosition position);

    const std::vector<std::shared_ptr<AVCaptureDevice>>& devices() const { return devices_; }

private:
    std::vector<std::shared_ptr<AVCaptureDevice>> devices_;
};
