#pragma once

#include "Platform/Kernel/IOService.h"

// A device on a USB bus; its ids are the properties "idVendor" and "idProduct".
class IOUSBDevice : public IOService {
    OSDeclareDefaultStructors(IOUSBDevice)

public:
    bool matchPropertyTable(const PropertyTable& table) const override;
};
