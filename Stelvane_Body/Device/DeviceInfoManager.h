#pragma once

#include "Platform/IOKit/IOKitLib.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Connects a camera's driver service with its disk: finds the service by the
// camera's serial, reads properties around it, and turns the disk's BSD name
// into the device path and the mounted volume's path. Nothing is cached.
class DeviceInfoManager {
public:
    // The mounted volume's file URL text (percent-escaped, ending in "/") of
    // the camera's first partition (depth 0), else of its whole disk (depth
    // 1); absent beyond. The device path that led to it becomes the camera's
    // QXRModel.mountPoint, on the main thread.
    std::optional<std::string> volumePath(const std::string& serial, int depth = 0) const;
    // The same for a driver service in hand (a camera without a unique serial).
    std::optional<std::string> volumePathOfService(io_registry_entry_t service) const;
    // The same search, answering the device path ("/dev/diskNs1", "/dev/diskN").
    std::optional<std::string> devicePath(const std::string& serial, int depth = 0) const;
    // The driver service of the camera with this serial or unique id, which
    // the caller releases; 0 when none (see chooseSerial).
    io_service_t findDriverService(const std::string& serial) const;
    // A text property found from the service: below it, and for the serial
    // number also above it. Absent when missing or not a text.
    std::optional<std::string> registryProperty(io_registry_entry_t service, const std::string& key) const;

    // Which serial a search text names: the one equal to it, else the only one
    // that contains it. An empty text names none, and so do several that
    // contain it (a console line says so), so "S1" never reaches "S12".
    static std::optional<std::size_t> chooseSerial(const std::vector<std::string>& serials, std::string_view text);

private:
    struct Mounted {
        std::string devicePath;
        std::string volumePath;
    };
    std::optional<Mounted> mounted(const std::string& serial, int depth) const;
    std::optional<Mounted> mountedOf(io_registry_entry_t service, int depth) const;
};

// The shared instance.
DeviceInfoManager& deviceInfoManager();
