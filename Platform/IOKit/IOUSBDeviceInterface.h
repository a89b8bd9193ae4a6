#pragma once

#include "Platform/IOKit/IOCFInterface.h"
#include "Platform/Kernel/IOService.h"

// A USB device as user space drives it. Opening is exclusive: while one
// interface has the device open, every other open is refused. The ids are
// the device's own and can be read without opening it, while it is there.
class IOUSBDeviceInterface : public IOCFInterface {
public:
    IOReturn USBDeviceOpen();
    IOReturn USBDeviceClose();
    IOReturn GetDeviceVendor(UInt16* vendor) const;
    IOReturn GetDeviceProduct(UInt16* product) const;
    IOReturn GetLocationID(UInt32* locationID) const;

private:
    friend class IOCFPlugInInterface;
    using IOCFInterface::IOCFInterface;
    ~IOUSBDeviceInterface() override;  // the last release closes the device

    OSSharedPtr<IOService> device() const;
    template <class T>
    IOReturn read(const char* key, T* value) const;

    // What the device is opened for.
    OSSharedPtr<IOService> opener_ = OSMakeShared<IOService>();
};
