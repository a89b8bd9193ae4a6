/*
 * Checks for a null device first, because the access check and its message read the device, then
 * makes an input that shares ownership of it.
 */
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(
    std::shared_ptr<AVCaptureDevice> device, std::string* error) {
    if (!device) {
        if (error) *error = "no device";
        return nullptr;
    }
    if (!AVCaptureHardware::isAccessGranted(device->mediaType())) {
        if (error) *error = "Cannot use " + device->localizedName() + ": access to it is not allowed";
        return nullptr;
    }
    return std::make_shared<AVCaptureDeviceInput>(Private{}, std::move(device));
}
