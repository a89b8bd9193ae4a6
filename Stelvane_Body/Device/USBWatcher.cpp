/*
 * Turns I/O Kit notifications into delegate calls. One notification port feeds three iterators,
 * for USB devices arriving, USB devices leaving and camera driver services matching, and
 * drainIterator tells them apart by comparing handles. Each iterator has to be emptied whenever it
 * is delivered, or its notification does not fire again. The constructor drains all three once,
 * which hands over what is already there, and only then joins the run loop, through which later
 * events reach notified. The static lookups work on a registry object or the whole bus and need no
 * watcher instance.
 */
#include "Stelvane_Body/Device/USBWatcher.h"

#include "Platform/Foundation/Log.h"
#include "Platform/IOKit/IOCFPlugInInterface.h"
#include "Platform/IOKit/IOUSBDeviceInterface.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Device/USBEventManager.h"
#include "Stelvane_Body/Device/USBWatcherHandler.h"

#include <algorithm>
#include <limits>

namespace {

constexpr const char* kUSBDeviceClassName = "IOUSBDevice";
// The camera maker's vendor id is a build constant; the product id is the
// first of the mass-storage range the driver takes.
constexpr UInt32 kCameraVendorID = QXR_USB_VENDOR_ID;
constexpr UInt32 kDriverMatchProductID = 0x5000;

// Zero stands for an id that could not be read.
struct DeviceIds {
    UInt16 vendor = 0;
    UInt16 product = 0;
    UInt32 location = 0;
};

// Through the device interface, opened only for the read (another holder
// does not stop it), then closed and released.
DeviceIds idsFromDevice(io_object_t object) {
    IOCFPlugInInterface* plugIn = nullptr;
    SInt32 score = 0;
    if (IOCreatePlugInInterfaceForService(object, kIOUSBDeviceUserClientTypeID, kIOCFPlugInInterfaceID, &plugIn,
                                          &score) != kIOReturnSuccess)
        return {};
    IOUSBDeviceInterface* device = nullptr;
    const HRESULT queried = plugIn->QueryInterface(kIOUSBDeviceInterfaceID, &device);
    // The device interface obtained by the query holds its own reference, so the plug-in can go at
    // once, whether or not the query succeeded.
    IODestroyPlugInInterface(plugIn);
    if (queried != S_OK || !device) return {};

    DeviceIds ids;
    const IOReturn opened = device->USBDeviceOpen();
    // Exclusive access means that someone else has the device open; the ids are then read without
    // opening it here.
    if (opened != kIOReturnSuccess && opened != kIOReturnExclusiveAccess) {
        Log::line("Could not open device (error: " + std::to_string(opened) + ")");
    } else if (device->GetDeviceVendor(&ids.vendor) != kIOReturnSuccess ||
               device->GetDeviceProduct(&ids.product) != kIOReturnSuccess ||
               device->GetLocationID(&ids.location) != kIOReturnSuccess) {
        // One failed read clears all three, so the result never mixes ids that were read with ones
        // that were not.
        ids = {};
    }
    // Closed only if this call opened it; under exclusive access the session belongs to the other
    // holder.
    if (opened == kIOReturnSuccess) device->USBDeviceClose();
    device->Release();
    return ids;
}

// A number above 65535 counts as absent instead of being cut down; 65536 would otherwise turn into
// 0.
std::optional<UInt16> sixteenBitNumber(const PropertyTable& properties, const char* key) {
    const auto found = properties.find(key);
    const auto number = found == properties.end() ? std::nullopt : found->second.number();
    if (!number || *number > std::numeric_limits<UInt16>::max()) return std::nullopt;
    return static_cast<UInt16>(*number);
}

std::optional<std::string> text(const PropertyTable& properties, const char* key) {
    const auto found = properties.find(key);
    if (found == properties.end() || !found->second.string()) return std::nullopt;
    return *found->second.string();
}

// Looks at the names of the properties only, not at their values.
bool hasPowerProperty(const PropertyTable& properties) {
    return std::ranges::any_of(properties, [](const auto& p) { return p.first.find("IOPower") != std::string::npos; });
}

}  // namespace

USBWatcher::USBWatcher(std::weak_ptr<USBWatcherDelegate> delegate)
    : delegate(std::move(delegate)), notificationPort(IONotificationPortCreate(kIOMainPortDefault)) {
    const PropertyTable usbDevices = IOServiceMatching(kUSBDeviceClassName);
    watch(addedIterator, kIOMatchedNotification, usbDevices);
    watch(removedIterator, kIOTerminatedNotification, usbDevices);
    PropertyTable driverServices = IOServiceMatching(kQXRDriverClassName);
    driverServices.insert_or_assign("idVendor", kCameraVendorID);
    driverServices.insert_or_assign("idProduct", kDriverMatchProductID);
    watch(matchedIterator, kIOFirstMatchNotification, std::move(driverServices));
    // The source joins the run loop of the constructing thread, which is why the watcher must be
    // made on the main thread. The common modes keep events coming while a menu or a drag is being
    // tracked.
    CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(notificationPort),
                       kCFRunLoopCommonModes);
}

USBWatcher::~USBWatcher() {
    for (io_iterator_t iterator : {addedIterator, removedIterator, matchedIterator}) IOObjectRelease(iterator);
    // The notifications carry a bare pointer to this watcher, so the port must not outlive it.
    IONotificationPortDestroy(notificationPort);
}

// What the kernel already has is handed over at once, which also arms the notification.
void USBWatcher::watch(io_iterator_t& iterator, const char* type, PropertyTable matching) {
    IOServiceAddMatchingNotification(notificationPort, type, std::move(matching), &USBWatcher::notified, this,
                                     &iterator);
    // The iterator parameter must refer to one of the three members: drainIterator recognises the
    // handle by comparing it with them, and the call above has just stored it there.
    drainIterator(iterator);
}

void USBWatcher::notified(void* refCon, io_iterator_t iterator) {
    static_cast<USBWatcher*>(refCon)->drainIterator(iterator);
}

void USBWatcher::drainIterator(io_iterator_t iterator) {
    void (USBWatcherDelegate::*requirement)(io_object_t) = nullptr;
    if (iterator == addedIterator) requirement = &USBWatcherDelegate::deviceAdded;
    else if (iterator == removedIterator) requirement = &USBWatcherDelegate::deviceRemoved;
    else if (iterator == matchedIterator) requirement = &USBWatcherDelegate::driverMatched;
    else return;
    // Locked once for the whole drain, so the delegate cannot disappear between two objects.
    const auto strongDelegate = delegate.lock();
    // Runs to the end even when the delegate is gone, since the objects still need releasing and
    // the iterator has to be emptied to stay armed.
    while (io_object_t object = IOIteratorNext(iterator)) {
        if (strongDelegate) (strongDelegate.get()->*requirement)(object);
        IOObjectRelease(object);
    }
}

std::shared_ptr<const USBDevice> USBWatcher::usbDevice(io_object_t object) {
    std::uint64_t id = 0;
    if (IORegistryEntryGetRegistryEntryID(object, &id) != KERN_SUCCESS) {
        Log::line("Error getting device id");
        // An unreadable id does not stop the description; the device is reported with id 0.
        id = 0;
    }
    DeviceIds ids = idsFromDevice(object);
    PropertyTable properties;
    IORegistryEntryCreateCFProperties(object, &properties);
    // The registry's value wins and the one read from the device fills in where the registry has
    // none, so an id is 0 only if both fail or hold 0.
    ids.vendor = sixteenBitNumber(properties, "idVendor").value_or(ids.vendor);
    ids.product = sixteenBitNumber(properties, "idProduct").value_or(ids.product);
    const auto calloutDevice =
        IORegistryEntrySearchCFProperty(object, kIOServicePlane, "IOCalloutDevice", kIORegistryIterateRecursively);
    io_name_t name;
    if (IORegistryEntryGetName(object, name) != KERN_SUCCESS) return nullptr;
    const std::string deviceName = name;
    // Only a console line comes of it, so one look is enough.
    if (deviceName.find("QXR") != std::string::npos && ids.product != USBDevice::kWebcamProductId &&
        hasPowerProperty(properties))
        USBEventManager::searchBSDName(object, 1);
    return std::make_shared<const USBDevice>(
        id, ids.vendor, ids.product, deviceName, ids.location, text(properties, "USB Vendor Name"),
        text(properties, "USB Serial Number"),
        calloutDevice ? std::optional(calloutDevice->description()) : std::nullopt);
}

std::optional<std::string> USBWatcher::serialNumber(io_object_t object) {
    const auto value = USBEventManager::serialNumberValue(object);
    const std::string shown = value ? value->description() : "nil";
    // Logged before the filter, so a serial turned down for its length or its characters can still
    // be seen in the log.
    Log::line("[DEBUG] serialNumber: " + shown);
    Log::breadcrumb("extension io_object_t serialNumber: " + shown);
    return USBEventManager::shortASCIIText(value);
}

bool USBWatcher::isAttached(const std::string& serial) {
    io_iterator_t iterator = 0;
    if (IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching(kUSBDeviceClassName), &iterator) !=
        KERN_SUCCESS)
        return false;
    bool attached = false;
    while (io_object_t device = IOIteratorNext(iterator)) {
        // After a hit the lookup is skipped, but the loop goes on so that each remaining object is
        // released. A device without a readable serial equals no text, not even "".
        attached = attached || USBEventManager::shortASCIIText(USBEventManager::serialNumberValue(device)) == serial;
        IOObjectRelease(device);
    }
    IOObjectRelease(iterator);
    return attached;
}

// The first call hands the present devices to the handler while the static is still being
// initialised, so code reached from those callbacks must not call usbWatcher() itself.
USBWatcher& usbWatcher() {
    static auto* watcher = new USBWatcher(USBWatcherHandler::shared());
    return *watcher;
}
