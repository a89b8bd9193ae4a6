#pragma once

#include "Platform/IOKit/IOCFPlugInInterface.h"
#include "Platform/IOKit/IOUSBDeviceInterface.h"

#include <cstdint>
#include <optional>
#include <string>

// One USB device as the watcher read it from the I/O registry; fixed once made.
class USBDevice {
public:
    USBDevice(std::uint64_t id, std::uint16_t vendorId, std::uint16_t productId, std::string name,
              std::uint32_t locationId, std::optional<std::string> vendorName,
              std::optional<std::string> serialNr, std::optional<std::string> bsdPath,
              IOUSBDeviceInterface* deviceInterfacePtrPtr = nullptr,
              IOCFPlugInInterface* plugInInterfacePtrPtr = nullptr);

    // Product id of a camera in webcam mode.
    static constexpr std::uint16_t kWebcamProductId = 0x8612;

    const std::uint64_t id;  // registry entry id
    const std::uint16_t vendorId;
    const std::uint16_t productId;
    const std::string name;  // USB product name
    const std::uint32_t locationId;
    const std::optional<std::string> vendorName;
    const std::optional<std::string> serialNr;
    const std::optional<std::string> bsdPath;
    // The device's interfaces as the watcher obtained them; not owned here.
    IOUSBDeviceInterface* const deviceInterfacePtrPtr;
    IOCFPlugInInterface* const plugInInterfacePtrPtr;

    // The first 5 characters of the name without blanks, "_", and characters
    // 7 to 12 of the serial (what a shorter serial has of them); "" without a serial.
    std::string displayName() const;
};
