#pragma once

#include "Platform/Kernel/IOService.h"

// One interface of a USB device, the provider of the function's own services.
class IOUSBInterface : public IOService {
    OSDeclareDefaultStructors(IOUSBInterface)
};
