#pragma once

#include <string>

// One registered camera in trDevice.
struct TrDeviceEntry {
    std::string serial;   // the USB serial
    std::string bsdName;  // set only for a camera with the placeholder serial
    int index = 0;        // its position in trDevice

    // Its key in SNBSD2DevicePar.
    std::string key() const { return serial + bsdName; }
};
