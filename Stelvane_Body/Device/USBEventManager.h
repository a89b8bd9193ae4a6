#pragma once

#include "Platform/Foundation/DispatchSemaphore.h"
#include "Platform/IOKit/IOKitLib.h"

#include <optional>
#include <string>
#include <vector>

// Registers and removes cameras as their driver services come and go. Its
// operations run on the main thread, inside the USB watcher's handlers.
class USBEventManager {
public:
    static USBEventManager& shared();

    // The guards of the registries trDevice, SNBSD2DevicePar (the map and the
    // fields of its records) and PlugInDeviceCnt (Global_Var.h). Where more
    // than one is held they are taken in this order.
    DispatchSemaphore trDevice_Block{1};
    DispatchSemaphore SNBSD2DevicePar_Block{1};
    DispatchSemaphore PlugInDeviceCnt_Block{1};

    // The serial of a camera without one of its own; its BSD name tells such cameras apart.
    static constexpr const char* kPlaceholderSerial = "966110000000100";
    static constexpr int kBSDNameRounds = 10;

    // Gathers the camera behind a driver service just matched and enters it
    // into the registries under its key, as device `deviceIndex`. A camera
    // already registered, one whose gathering fails and a placeholder-serial
    // camera whose BSD name does not show are left out.
    static void handleMatchEvent(io_service_t service, int deviceIndex, const std::string& serial);
    // Removes the camera of a USB device that went away, unless a format or a
    // firmware upgrade keeps its record while it re-enumerates.
    static void handleTerminateEvent(io_object_t object, const std::string& serial);
    // Once a format or an upgrade lets go of the camera under `key`: removes
    // it when it went away meanwhile and so was kept without coming back.
    static void removeIfDeparted(const std::string& key);

    // One round of looking for the BSD name below the object: repeated
    // lookups, paced on the clock, for at most a second; "" when none showed.
    static std::string getBSDName(io_object_t object);
    // One round for each driver service with the placeholder serial, in matching order.
    static std::vector<std::string> placeholderSerialBSDNames();
    // The serial of every driver service but the placeholder ones ("" for a service without one).
    static std::vector<std::string> driverServiceSerialNumbers();

    // Up to `attempts` lookups of the BSD name below the object, paced as in
    // one round; prints the attempt that found it.
    static std::optional<std::string> searchBSDName(io_object_t object, int attempts);
    // "USB Serial Number" on the object or above it, whatever its form.
    static std::optional<PropertyValue> serialNumberValue(io_object_t object);
    // The value's text when it is ASCII of at most 29 characters.
    static std::optional<std::string> shortASCIIText(const std::optional<PropertyValue>& value);

private:
    USBEventManager() = default;
};
