/*
 * Narrows driver matching by USB vendor and product id; a key the table leaves out accepts any
 * device.
 */
#include "Platform/Kernel/IOUSBDevice.h"

#include <array>

OSDefineMetaClassAndStructors(IOUSBDevice, IOService)

bool IOUSBDevice::matchPropertyTable(const PropertyTable& table) const {
    for (const char* key : std::array{"idVendor", "idProduct"}) {
        auto wanted = table.find(key);
        if (wanted != table.end() && getProperty(key) != wanted->second) return false;
    }
    return true;
}
