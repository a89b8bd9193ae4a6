#pragma once

#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Device/DriverService.h"

#include <cstdint>
#include <functional>
#include <string>

// The settings writes to a camera given by its unique id, shared by the
// settings page and its dialogs. Each finds the camera's driver service
// afresh, sends one command and releases the service; they show nothing and
// answer whether the camera accepted the command.
namespace CameraSettingWrites {

// The driver service of the camera with this unique id, or none. An empty id
// names no camera.
DriverService findCameraService(const std::string& uid);

// Stores the id as the latest target, finds its camera by the caller's own
// copy of the id (another thread may store a different target meanwhile) and
// sends through the service, which it releases; false without a service.
bool sendToCamera(const std::string& uid, const std::function<bool(io_service_t)>& send);

// One value as a 32-bit little-endian word; a value outside 0 to 2^32 - 1 is
// not sent.
bool sendSettingValue(const std::string& uid, std::uint8_t cmd, long long value);
// The time zone of this TIME_ZONE raw value as its offset text ("+05:45");
// nothing is sent for a raw value that names no time zone.
bool sendTimeZone(const std::string& uid, std::uint8_t cmd, long long rawValue);
// "-12:00" for 0 (N_12_00) ... "+14:00" for 38; "" for any other value.
std::string timeZoneOffsetText(long long rawValue);

// The unique id the latest settings write addressed; writers on any thread
// store into it before their search, which works on its own copy.
std::string settingTargetUID();
void setSettingTargetUID(const std::string& uid);

}  // namespace CameraSettingWrites
