/*
 * Finds a camera's driver service by unique id and sends it one setting, noting the id as the
 * latest target first. The typed senders turn their value into a word or a text and go through
 * sendToCamera. The mutex guards the stored id alone, so sends from different threads are not
 * serialised here.
 */
#include "Stelvane_Body/Settings/CameraSettingWrites.h"

#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "CameraProtocol/TIME_ZONE.h"

#include <limits>
#include <mutex>

namespace CameraSettingWrites {

namespace {

std::mutex& targetMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& target() {
    static std::string uid;
    return uid;
}

}  // namespace

bool sendToCamera(const std::string& uid, const std::function<bool(io_service_t)>& send) {
    setSettingTargetUID(uid);
    // The local object holds its reference until `send` has returned; a callback must not keep the
    // raw handle longer.
    const DriverService service = findCameraService(uid);
    return service && send(service.get());
}

DriverService findCameraService(const std::string& uid) { return DriverService::find(uid); }

bool sendSettingValue(const std::string& uid, std::uint8_t cmd, long long value) {
    // Refuses -1, the mark of an unread setting, which the cast would turn into 4294967295. The
    // target is still stored, as for a value that is sent.
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
        setSettingTargetUID(uid);
        return false;
    }
    return sendToCamera(uid, [&](io_service_t service) {
        return NvUSBcmd::writeUInt32Array(service, cmd, {static_cast<std::uint32_t>(value)});
    });
}

bool sendTimeZone(const std::string& uid, std::uint8_t cmd, long long rawValue) {
    const std::string text = timeZoneOffsetText(rawValue);
    if (text.empty()) {
        setSettingTargetUID(uid);
        return false;
    }
    return sendToCamera(uid, [&](io_service_t service) {
        return NvUSBcmd::writeBytes(service, cmd, NvUSBcmd::bytesOf(text));
    });
}

std::string timeZoneOffsetText(long long rawValue) {
    const auto zone = fromRawValue<TIME_ZONE>(rawValue);
    if (!zone) return "";
    // The sign letter is at 0, the hours at 2 and the minutes at 5: P_05_45 gives "+05:45".
    const std::string_view name = caseName(*zone);  // S_HH_MM
    return std::string(name[0] == 'P' ? "+" : "-") + std::string(name.substr(2, 2)) + ":" +
           std::string(name.substr(5, 2));
}

std::string settingTargetUID() {
    std::lock_guard lock(targetMutex());
    return target();
}

void setSettingTargetUID(const std::string& uid) {
    std::lock_guard lock(targetMutex());
    target() = uid;
}

}  // namespace CameraSettingWrites
