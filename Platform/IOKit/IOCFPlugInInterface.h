#pragma once

#include "Platform/IOKit/IOCFInterface.h"

#include <cstdint>

class IOUSBDeviceInterface;

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004u);

// Interface and plug-in types are named by UUIDs; here by texts of our own.
using CFUUIDRef = const char*;
inline constexpr CFUUIDRef kIOCFPlugInInterfaceID = "com.velmora.platform.IOCFPlugInInterface";
inline constexpr CFUUIDRef kIOUSBDeviceUserClientTypeID = "com.velmora.platform.IOUSBDeviceUserClientType";
inline constexpr CFUUIDRef kIOUSBDeviceInterfaceID = "com.velmora.platform.IOUSBDeviceInterface";

// The plug-in of a USB device service, through which its other interfaces are had.
class IOCFPlugInInterface : public IOCFInterface {
public:
    // kIOUSBDeviceInterfaceID gives the device interface, which the caller releases.
    HRESULT QueryInterface(CFUUIDRef interfaceID, IOUSBDeviceInterface** interface);

private:
    friend kern_return_t IOCreatePlugInInterfaceForService(io_service_t, CFUUIDRef, CFUUIDRef,
                                                           IOCFPlugInInterface**, SInt32*);
    using IOCFInterface::IOCFInterface;
};

// The plug-in of a USB device (the plug-in type kIOUSBDeviceUserClientTypeID,
// the interface kIOCFPlugInInterfaceID), which the caller destroys. Fails for
// any other service and for a device that has gone.
kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef pluginType, CFUUIDRef interfaceType,
                                                IOCFPlugInInterface** theInterface, SInt32* theScore);
kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface* interface);
