/*
 * Follows the plug-in route to a USB device: a service handle gives a plug-in interface, and its
 * QueryInterface() gives the device interface that reads ids and opens the device. The fixture
 * publishes one USB device and one plain service and takes a handle to each. Interfaces to the
 * same device share its handle and its open state, so the tests watch the handle count and the
 * open results as interfaces come and go.
 */
#include "Platform/IOKit/IOUSBDeviceInterface.h"

#include "Platform/IOKit/IOCFPlugInInterface.h"
#include "Platform/Kernel/IOKernel.h"
#include "Platform/Kernel/IOUSBDevice.h"

#include <gtest/gtest.h>

namespace {

class IOUSBDeviceInterfaceTest : public ::testing::Test {
protected:
    IOUSBDeviceInterfaceTest() {
        device->setName("QXR Camera");
        device->setProperty("idVendor", 0xF5B7);
        device->setProperty("idProduct", 0x5001);
        device->setProperty("locationID", 0x14100000);
        // The device is registered first, so the iterator below yields it first. Both are matched
        // as IOService, and swapping the order here would swap handle and otherHandle.
        for (auto* service : {static_cast<IOService*>(device.get()), other.get()}) {
            service->attachToParent(IORegistryEntry::getRegistryRoot());
            service->registerService();
        }
        io_iterator_t iterator = 0;
        IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching("IOService"), &iterator);
        handle = IOIteratorNext(iterator);
        otherHandle = IOIteratorNext(iterator);
        IOObjectRelease(iterator);
    }
    ~IOUSBDeviceInterfaceTest() override {
        IOObjectRelease(handle);
        IOObjectRelease(otherHandle);
        IOKernel::reset();
        EXPECT_EQ(IOObjectLiveHandleCount(), 0u);
    }

    // The call needs somewhere to put a score, but no test looks at it, so it is dropped here.
    static IOReturn makePlugIn(io_service_t service, IOCFPlugInInterface** plugIn) {
        SInt32 score = 0;
        return IOCreatePlugInInterfaceForService(service, kIOUSBDeviceUserClientTypeID, kIOCFPlugInInterfaceID,
                                                 plugIn, &score);
    }

    // The plug-in is only a step on the way. It is destroyed as soon as the query has succeeded,
    // and the device interface stays usable without it. The caller must Release() the result.
    IOUSBDeviceInterface* deviceInterface() const {
        IOCFPlugInInterface* plugIn = nullptr;
        EXPECT_EQ(makePlugIn(handle, &plugIn), kIOReturnSuccess);
        IOUSBDeviceInterface* interface = nullptr;
        EXPECT_EQ(plugIn->QueryInterface(kIOUSBDeviceInterfaceID, &interface), S_OK);
        IODestroyPlugInInterface(plugIn);
        return interface;
    }

    OSSharedPtr<IOUSBDevice> device = OSMakeShared<IOUSBDevice>();
    OSSharedPtr<IOService> other = OSMakeShared<IOService>();
    io_service_t handle = 0;
    io_service_t otherHandle = 0;
};

TEST_F(IOUSBDeviceInterfaceTest, ReadsTheIdsAndOpensTheDeviceForOneInterfaceAtATime) {
    const std::size_t handles = IOObjectLiveHandleCount();
    IOUSBDeviceInterface* first = deviceInterface();
    IOUSBDeviceInterface* second = deviceInterface();
    EXPECT_EQ(IOObjectLiveHandleCount(), handles) << "the interfaces share the device's handle";

    UInt16 vendor = 0, product = 0;
    UInt32 location = 0;
    EXPECT_EQ(first->GetDeviceVendor(&vendor), kIOReturnSuccess);
    EXPECT_EQ(first->GetDeviceProduct(&product), kIOReturnSuccess);
    EXPECT_EQ(first->GetLocationID(&location), kIOReturnSuccess);
    EXPECT_EQ(vendor, 0xF5B7);
    EXPECT_EQ(product, 0x5001);
    EXPECT_EQ(location, 0x14100000u);

    EXPECT_EQ(first->USBDeviceOpen(), kIOReturnSuccess);
    // Opening is exclusive between interfaces, even within one process. The second one is refused
    // while the first has the device open, and it can't close what it did not open.
    EXPECT_EQ(second->USBDeviceOpen(), kIOReturnExclusiveAccess);
    EXPECT_EQ(second->USBDeviceClose(), kIOReturnNotOpen);
    EXPECT_EQ(second->GetDeviceProduct(&product), kIOReturnSuccess) << "reading needs no open";
    first->Release();  // closes
    // Succeeds because releasing the first interface also ended its open.
    EXPECT_EQ(second->USBDeviceOpen(), kIOReturnSuccess);
    EXPECT_EQ(second->USBDeviceClose(), kIOReturnSuccess);
    EXPECT_FALSE(device->isOpen());

    // Gives back the fixture's reference. The handle stays live through the second interface, and
    // the count drops by one when that is released.
    IOObjectRelease(handle);
    EXPECT_EQ(IOObjectLiveHandleCount(), handles) << "an interface keeps a handle of its own";
    second->Release();
    EXPECT_EQ(IOObjectLiveHandleCount(), handles - 1);
    // Tells the destructor that this handle has already been given back.
    handle = 0;
}

TEST_F(IOUSBDeviceInterfaceTest, FailsForOtherServicesAndInterfacesAndForADeviceThatWent) {
    IOCFPlugInInterface* plugIn = nullptr;
    EXPECT_EQ(makePlugIn(otherHandle, &plugIn), kIOReturnUnsupported);
    EXPECT_EQ(makePlugIn(0, &plugIn), kIOReturnBadArgument);
    SInt32 score = 0;
    // The second argument must be a plug-in type, and an interface id in its place is refused.
    EXPECT_EQ(
        IOCreatePlugInInterfaceForService(handle, kIOCFPlugInInterfaceID, kIOCFPlugInInterfaceID, &plugIn, &score),
        kIOReturnBadArgument);
    EXPECT_EQ(plugIn, nullptr);

    ASSERT_EQ(makePlugIn(handle, &plugIn), kIOReturnSuccess);
    IOUSBDeviceInterface* interface = nullptr;
    // This id names a plug-in type and not an interface, so the query fails and the pointer stays
    // null.
    EXPECT_EQ(plugIn->QueryInterface(kIOUSBDeviceUserClientTypeID, &interface), E_NOINTERFACE);
    EXPECT_EQ(interface, nullptr);
    IODestroyPlugInInterface(plugIn);

    // Obtained while the device is still alive, so that the calls after terminate() go through an
    // interface that outlived its device. Reading ids then fails as well as opening.
    interface = deviceInterface();
    device->terminate();
    UInt16 vendor = 0;
    EXPECT_EQ(interface->USBDeviceOpen(), kIOReturnNoDevice);
    EXPECT_EQ(interface->GetDeviceVendor(&vendor), kIOReturnNoDevice);
    interface->Release();
    EXPECT_EQ(makePlugIn(handle, &plugIn), kIOReturnNoDevice);
}

}  // namespace
