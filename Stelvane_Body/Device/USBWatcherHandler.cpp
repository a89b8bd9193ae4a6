/*
 * Reacts to the watcher's events by keeping the model list, the two camera counts and the retained
 * driver service up to date, and passes driver matches and removals outside webcam mode on to
 * USBEventManager. An arrival lists the camera and fills in its model; a driver match lists a
 * camera that no arrival has listed. Each arrival with a readable serial leaves a verdict in
 * deviceIsKV7489Dic that the later match for that serial consults. A removal drops the model
 * unless the camera is changing mode.
 */
#include "Stelvane_Body/Device/USBWatcherHandler.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Device/Shell.h"
#include "Stelvane_Body/Device/USBEventManager.h"
#include "Stelvane_Body/Device/USBWatcher.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

// A 16-bit id prints as at most four hex digits, so containing "7489" means being exactly 0x7489,
// or 29833.
bool isKV7489(std::uint16_t productId) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", productId);
    return std::string_view(hex).find("7489") != std::string_view::npos;
}

bool isCamera(const USBDevice& device) {
    return device.name.find("QXR") != std::string::npos && device.serialNr.has_value();
}

std::shared_ptr<QXRModel> modelWithSerial(const std::string& serial) {
    const auto& models = deviceModelList();
    const auto found = std::ranges::find_if(models, [&](const auto& model) { return model->SN == serial; });
    return found == models.end() ? nullptr : *found;
}

// Listed, or registered by its driver's match whatever its USB name.
bool isKnown(const std::string& serial) {
    const auto entries = trDevice().copy();
    return modelWithSerial(serial) ||
           std::ranges::any_of(entries, [&](const TrDeviceEntry& entry) { return entry.serial == serial; });
}

// A removal right after a registration, while one camera is listed and that
// camera is on the bus again: it left and came straight back, and the removal
// is ignored. A camera that stays away is removed however soon it left.
bool cameStraightBack() {
    const auto sinceChange = Clock::shared().now() - lastDeviceChangeDate().load();
    const auto& models = deviceModelList();
    // The order of the tests matters: the size check protects front() on an empty list, and the
    // bus is scanned only when the first two conditions hold.
    return sinceChange < std::chrono::duration<double>(USBWatcherHandler::kQuickRemovalSeconds) &&
           models.size() == 1 && USBWatcher::isAttached(models.front()->SN);
}

void appendModel(const std::string& serial) {
    deviceModelList().push_back(std::make_shared<QXRModel>(serial));
    postStatusDidGet();
}

}  // namespace

const std::shared_ptr<USBWatcherHandler>& USBWatcherHandler::shared() {
    static auto* handler = new std::shared_ptr<USBWatcherHandler>(std::make_shared<USBWatcherHandler>());
    return *handler;
}

void USBWatcherHandler::deviceAdded(io_object_t object) {
    const auto device = USBWatcher::usbDevice(object);
    if (!device) return;
    const auto serial = USBWatcher::serialNumber(object);
    if (!serial) return;
    const bool kv7489 = isKV7489(device->productId);
    // Noted before the camera test, so that driverMatched finds a verdict even for a device that
    // is not listed here.
    deviceIsKV7489Dic[*serial] = kv7489;
    if (kv7489 || !isCamera(*device)) return;
    // A camera that is still listed keeps its model, and with it the mount point that
    // handleKnownCamera uses to mount its disk again.
    if (!modelWithSerial(*device->serialNr)) appendModel(*device->serialNr);
    handleKnownCamera(*device);
}

// A camera whose model is listed: back in mass-storage mode (its disk mounted
// again where it was) or in webcam mode.
void USBWatcherHandler::handleKnownCamera(const USBDevice& device) {
    // Never null here, because deviceAdded has made sure just before that the serial is listed.
    auto model = modelWithSerial(*device.serialNr);
    model->usbInfo = std::make_shared<const USBDevice>(device);
    model->isWebcamMode = device.productId == USBDevice::kWebcamProductId;
    postStatusDidGet();
    // The mode change is over once the camera is back; from here on a removal drops the model
    // again.
    model->isModeChanging = false;
    if (model->isWebcamMode) {
        ++webcamCnt;
    } else {
        ++deviceCnt;
        if (!model->mountPoint.empty()) Shell::run("diskutil", {"mount", model->mountPoint});
    }
    Log::line(device.name);
}

void USBWatcherHandler::deviceRemoved(io_object_t object) {
    Log::line("deviceRemoved(_:)");
    if (cameStraightBack()) {
        Log::line("plug then remove device too fast..., suggest reopen application, if display abnormal");
        return;
    }
    const auto device = USBWatcher::usbDevice(object);
    if (!device || !device->serialNr) return;
    const std::string& serial = *device->serialNr;
    // Counted at its arrival, or else known through its driver's match alone.
    const bool counted = isCamera(*device);
    if (!counted && !isKnown(serial)) return;
    // A camera that is changing mode leaves the bus only to return, so its model stays listed
    // until it arrives in the new mode.
    if (auto model = modelWithSerial(serial); model && !model->isModeChanging) {
        std::erase_if(deviceModelList(), [&](const auto& m) { return m->SN == serial; });
        postStatusDidGet();
    }
    {
        std::lock_guard guard(lock);
        service.reset();
    }
    if (device->productId == USBDevice::kWebcamProductId) {
        if (counted) --webcamCnt;
    } else {
        // The object goes along because a camera with the placeholder serial is looked up by the
        // BSD name found below it.
        USBEventManager::handleTerminateEvent(object, serial);
        if (counted) --deviceCnt;
    }
    Log::line(device->name);
}

void USBWatcherHandler::driverMatched(io_object_t object) {
    const auto serial = USBWatcher::serialNumber(object);
    if (!serial) return;
    const auto kv7489 = deviceIsKV7489Dic.find(*serial);
    // A serial without a verdict is treated as an ordinary camera and listed.
    if (!modelWithSerial(*serial) && (kv7489 == deviceIsKV7489Dic.end() || !kv7489->second)) appendModel(*serial);
    {
        std::lock_guard guard(lock);
        // Retained, because the watcher releases its own reference as soon as this call returns.
        // The lock ends with this block and is not held through the registration below, which may
        // wait seconds for a BSD name.
        service = DriverService::retained(object);
    }
    // Called whether or not the camera was listed above, so registration does not depend on the
    // verdict.
    USBEventManager::handleMatchEvent(object, deviceCnt, *serial);
}
