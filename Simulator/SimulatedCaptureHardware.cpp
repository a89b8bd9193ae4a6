/*
 * Turns the cameras on the bus into capture devices and packs the answers AVCaptureHardware needs
 * into a machine of callbacks. Nothing is computed until a callback is asked, so a camera plugged
 * in later shows up without a new machine. The permission map sits behind a mutex, since tests or
 * tools may change it while a callback reads it.
 */
#include "Simulator/SimulatedCaptureHardware.h"

#include "Simulator/CameraReEnumerator.h"
#include "Simulator/WebcamFeed.h"

void SimulatedCaptureHardware::setAccessGranted(const AVMediaType& mediaType, bool granted) {
    std::lock_guard lock(mutex_);
    granted_[mediaType] = granted;
}

bool SimulatedCaptureHardware::isAccessGranted(const AVMediaType& mediaType) const {
    std::lock_guard lock(mutex_);
    auto found = granted_.find(mediaType);
    return found == granted_.end() || found->second;
}

std::vector<AVCaptureHardware::Device> SimulatedCaptureHardware::devicesOf(
    const std::vector<VirtualCamera::Identity>& cameras) {
    std::vector<AVCaptureHardware::Device> devices;
    for (const auto& camera : cameras) {
        if (camera.productId != CameraReEnumerator::kWebcamProductID) continue;
        // Serial number "A1" gives the ids "A1-video" and "A1-audio", which keeps the two devices
        // of one camera apart.
        devices.push_back({camera.serialNumber + "-video", camera.productName, AVCaptureDeviceTypeExternalUnknown,
                           AVMediaTypeVideo});
        devices.push_back({camera.serialNumber + "-audio", camera.productName + " Microphone",
                           AVCaptureDeviceTypeBuiltInMicrophone, AVMediaTypeAudio});
    }
    return devices;
}

AVCaptureHardware::Machine SimulatedCaptureHardware::machine(Cameras cameras) const {
    AVCaptureHardware::Machine machine;
    machine.devices = [cameras] { return devicesOf(cameras()); };
    // This callback holds the object by pointer, so the object must outlive the machine. The two
    // below ignore the device id: webcams asked at the same time show the same feed.
    machine.isAccessGranted = [this](const AVMediaType& mediaType) { return isAccessGranted(mediaType); };
    machine.frame = [](const std::string&, Clock::Time at) { return WebcamFeed::frame(at); };
    machine.channelLevels = [](const std::string&, Clock::Time at) { return WebcamFeed::channelLevels(at); };
    return machine;
}
