#pragma once

#include "CameraProtocol/QXRCommand.h"
#include "Platform/IOKit/IOKitLib.h"

// The battery-gauge reset that the format and reset dialogs send before their command.
class ResetBatteryProtocol {
public:
    virtual ~ResetBatteryProtocol() = default;

    // QXR_BATTERY_RESET [1] and 150 ms when `commands` has it; nothing otherwise.
    void resetBattery(io_service_t service, const CommandDictionary& commands) const;
};
