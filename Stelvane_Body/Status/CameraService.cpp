#include "Stelvane_Body/Status/CameraService.h"

#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/StatusModel.h"

CameraService::CameraService(const StatusModel& camera) {
    const std::string uid = readFields(*camera.parameters(), [](const auto& r) { return r.UID.value_or(""); });
    service_ = deviceInfoManager().findDriverService(UnicodeText::uppercased(uid));
}

CameraService::~CameraService() {
    if (service_) IOObjectRelease(service_);
}
