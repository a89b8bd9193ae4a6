/*
 * Opens, closes and reads a USB device through the service handle kept by the base class. The
 * handle is looked up afresh on each call, so a device that has gone is noticed then. Each
 * interface opens with its own opener_ object, which tells its open apart from another's.
 */
#include "Platform/IOKit/IOUSBDeviceInterface.h"

#include "Platform/IOKit/IOObjectTable.h"

#include <limits>

// Runs before the base destructor releases the handle, which the close still needs for its lookup.
IOUSBDeviceInterface::~IOUSBDeviceInterface() { USBDeviceClose(); }

OSSharedPtr<IOService> IOUSBDeviceInterface::device() const {
    auto entry = IOObjectTable::shared().entry(service());
    auto* device = OSDynamicCast(IOService, entry.get());
    if (!device || device->isInactive()) return nullptr;
    return OSSharedPtr<IOService>(device, OSRetain);
}

IOReturn IOUSBDeviceInterface::USBDeviceOpen() {
    auto target = device();
    if (!target) return kIOReturnNoDevice;
    return target->open(opener_.get()) ? kIOReturnSuccess : kIOReturnExclusiveAccess;
}

IOReturn IOUSBDeviceInterface::USBDeviceClose() {
    // Does not go through device(), which gives null for an inactive device: an open must be
    // undone even after the device has gone.
    auto entry = IOObjectTable::shared().entry(service());
    auto* target = OSDynamicCast(IOService, entry.get());
    if (!target || !target->isOpen(opener_.get())) return kIOReturnNotOpen;
    target->close(opener_.get());
    return kIOReturnSuccess;
}

template <class T>
IOReturn IOUSBDeviceInterface::read(const char* key, T* value) const {
    auto target = device();
    if (!target) return kIOReturnNoDevice;
    const auto property = target->getProperty(key);
    const auto number = property ? property->number() : std::nullopt;
    // A value too large for the type is refused, not cut: 70000 does not fit a UInt16, whose limit
    // is 65535.
    if (!value || !number || *number > std::numeric_limits<T>::max()) return kIOReturnError;
    *value = static_cast<T>(*number);
    return kIOReturnSuccess;
}

IOReturn IOUSBDeviceInterface::GetDeviceVendor(UInt16* vendor) const { return read("idVendor", vendor); }

IOReturn IOUSBDeviceInterface::GetDeviceProduct(UInt16* product) const { return read("idProduct", product); }

IOReturn IOUSBDeviceInterface::GetLocationID(UInt32* locationID) const { return read("locationID", locationID); }
