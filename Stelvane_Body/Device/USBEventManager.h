#pragma once

#include "Platform/Foundation/DispatchSemaphore.h"

// Registers and removes cameras as their driver services come and go.
class USBEventManager {
public:
    static USBEventManager& shared();

    // The guards of the registries trDevice, SNBSD2DevicePar (the map and the
    // fields of its records) and PlugInDeviceCnt (Global_Var.h). Where more
    // than one is held they are taken in this order.
    DispatchSemaphore trDevice_Block{1};
    DispatchSemaphore SNBSD2DevicePar_Block{1};
    DispatchSemaphore PlugInDeviceCnt_Block{1};

private:
    USBEventManager() = default;
};
