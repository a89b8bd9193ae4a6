/*
 * Builds a plug-in object for a USB device's service handle, then makes device interfaces from it.
 * Each object made takes its own reference on the handle and starts with a count of one, so a
 * device interface can outlive the plug-in it came from.
 */
#include "Platform/IOKit/IOCFPlugInInterface.h"

#include "Platform/IOKit/IOObjectTable.h"
#include "Platform/IOKit/IOUSBDeviceInterface.h"
#include "Platform/Kernel/IOUSBDevice.h"

#include <string_view>

namespace {

// Compares the texts, not the pointers; a null on either side matches nothing, not even another
// null.
bool same(CFUUIDRef a, CFUUIDRef b) { return a && b && std::string_view(a) == b; }

}  // namespace

HRESULT IOCFPlugInInterface::QueryInterface(CFUUIDRef interfaceID, IOUSBDeviceInterface** interface) {
    if (!interface || !same(interfaceID, kIOUSBDeviceInterfaceID)) return E_NOINTERFACE;
    *interface = new IOUSBDeviceInterface(service());
    return S_OK;
}

kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef pluginType, CFUUIDRef interfaceType,
                                                IOCFPlugInInterface** theInterface, SInt32* theScore) {
    if (!theInterface || !same(pluginType, kIOUSBDeviceUserClientTypeID) ||
        !same(interfaceType, kIOCFPlugInInterfaceID))
        return kIOReturnBadArgument;
    auto entry = IOObjectTable::shared().entry(service);
    auto* device = OSDynamicCast(IOUSBDevice, entry.get());
    // A handle on some other registry entry is unsupported, while one that names no entry is a bad
    // argument.
    if (!device) return entry ? kIOReturnUnsupported : kIOReturnBadArgument;
    if (device->isInactive()) return kIOReturnNoDevice;
    *theInterface = new IOCFPlugInInterface(service);
    if (theScore) *theScore = 0;
    return kIOReturnSuccess;
}

kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface* interface) {
    if (!interface) return kIOReturnBadArgument;
    interface->Release();
    return kIOReturnSuccess;
}
