/*
 * Looks the driver service up once, at construction, by the camera's upper-cased id, and holds the
 * handle until destruction, where a non-zero one is released; copying is barred, so it is not
 * released twice.
 */
#include "Stelvane_Body/Status/CameraService.h"

#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/StatusModel.h"

CameraService::CameraService(const StatusModel& camera)
    : service_(deviceInfoManager().findDriverService(serialOf(camera))) {}

std::string CameraService::serialOf(const StatusModel& camera) {
    return UnicodeText::uppercased(readFields(*camera.parameters(), [](const auto& r) { return r.UID.value_or(""); }));
}

CameraService::~CameraService() {
    if (service_) IOObjectRelease(service_);
}
