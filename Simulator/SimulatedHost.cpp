/*
 * Builds a USB device tree in the simulated kernel for each plugged camera and mounts its volume
 * when a disk appears above that device. Disk events come back through a service observer, which
 * finds the camera by walking up the registry and records the mount in the tool state. The list of
 * plugged cameras is shared by callers, the bus queue and the lookups, so mutex_ guards it. The
 * kernel and the lookups are set through static calls, so one process should run one host at a
 * time.
 */
#include "Simulator/SimulatedHost.h"

#include "Platform/AVFoundation/AVCaptureHardware.h"
#include "Platform/DiskArbitration/DAMountTable.h"
#include "Platform/Foundation/VolumeCapacity.h"
#include "Platform/Kernel/IOCatalogue.h"
#include "Platform/Kernel/IOKernel.h"
#include "Platform/Kernel/IOMedia.h"
#include "Platform/Kernel/IOSCSIPeripheralDeviceNub.h"
#include "Platform/Kernel/IOUSBInterface.h"
#include "SCSIDriver/QXRSCSIDriverUserClient.h"
#include "SCSIDriver/QXRSCSIDriver_info.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr UInt8 kDirectAccessDevice = 0x00;
constexpr UInt32 kMassStorageClass = 0x08;

fs::path makeTemporaryRoot() {
    // mkdtemp writes the chosen name over the X's, so it needs a string of its own to change.
    std::string pattern = (fs::temp_directory_path() / "sbh-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the simulated host's root folder");
    return pattern;
}

}  // namespace

// Set after the other constructor has run, so the destructor deletes a root made here and leaves a
// caller's folder alone.
SimulatedHost::SimulatedHost() : SimulatedHost(makeTemporaryRoot()) { temporaryRoot_ = true; }

// The absolute path keeps the root valid if the working directory changes later. The tool state is
// built from root_, so root_ must stay declared before it.
SimulatedHost::SimulatedHost(fs::path root)
    : root_(fs::absolute(root)), toolState_(toolStateFolder(root_)) {
    start();
}

void SimulatedHost::start() {
    IOKernel::reset();
    // The application's code signature carries the driver's entitlement.
    Task::self().setEntitlement(kQXRUserClientEntitlement, true);
    fs::create_directories(root_ / "Volumes");
    fs::create_directories(root_ / "Library" / "Extensions");
    toolState_.setRoot(root_);
    // Registered before a camera can be plugged, so no disk of this host appears unobserved.
    observer_ = IOService::addObserver([this](IOService::Event event, IOService& service) {
        onServiceEvent(event, service);
    });
    DAMountTable::setLookup([state = toolState_](std::string_view bsdName) {
        return state.mountedVolume(std::string(bsdName));
    });
    VolumeCapacity::setLookup([this](const fs::path& folder) -> std::optional<std::int64_t> {
        std::lock_guard lock(mutex_);
        // Appending an empty part gives both sides a trailing slash, so "/r/Volumes/CAM" and
        // "/r/Volumes/CAM/" compare equal. The comparison is of text: links are not resolved, and
        // a folder inside the volume does not match.
        const fs::path asked = (folder / "").lexically_normal();
        for (const auto& plugged : plugged_)
            if ((volumeFolder(*plugged.camera) / "").lexically_normal() == asked)
                return plugged.camera->volumeFreeBytes();
        return std::nullopt;
    });
    AVCaptureHardware::setMachine(captureHardware_.machine([this] { return pluggedIdentities(); }));
}

SimulatedHost::~SimulatedHost() {
    std::vector<Plugged> all;
    {
        std::lock_guard lock(mutex_);
        // Works on a copy because unplug() takes the same mutex and changes the list.
        all = plugged_;
    }
    for (const auto& plugged : all) unplug(*plugged.camera);
    // Leave requests on the bus queue use this object, so they must finish before it goes. The
    // observer is removed only afterwards, so the disks that end during unplugging are still
    // detached, and the lookups that point here are cleared.
    settle();
    IOKernel::reset();
    IOService::removeObserver(observer_);
    DAMountTable::setLookup(nullptr);
    VolumeCapacity::setLookup(nullptr);
    AVCaptureHardware::setMachine({});
    if (temporaryRoot_) {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
}

void SimulatedHost::loadDriver() { IOCatalogue::shared().addDrivers(QXRSCSIDriverBundle()); }

bool SimulatedHost::isDriverLoaded() const { return IOCatalogue::shared().isLoaded(kQXRSCSIDriverBundleIdentifier); }

void SimulatedHost::plug(const std::shared_ptr<VirtualCamera>& camera) {
    const auto& identity = camera->identity();
    auto device = OSMakeShared<IOUSBDevice>();
    device->setName(identity.productName);
    device->setProperty("idVendor", identity.vendorId);
    device->setProperty("idProduct", identity.productId);
    device->setProperty("USB Serial Number", identity.serialNumber);
    device->setProperty("USB Vendor Name", identity.vendorName);
    device->setProperty("USB Product Name", identity.productName);
    device->setProperty("IOPowerManagement", PropertyTable{{"CurrentPowerState", 2}});
    auto interface = OSMakeShared<IOUSBInterface>();
    interface->setProperty("bInterfaceClass", kMassStorageClass);
    auto nub = IOSCSIPeripheralDeviceNub::withTarget(camera, kDirectAccessDevice);
    {
        std::lock_guard lock(mutex_);
        // Plugging the same camera twice changes nothing; the device objects built above are
        // simply dropped.
        if (std::ranges::any_of(plugged_, [&](const Plugged& p) { return p.camera == camera; })) return;
        // The first camera gets 0x14100000 and the second 0x14110000. A location is not reused
        // after unplugging.
        device->setProperty("locationID", nextLocation_);
        nextLocation_ += 0x10000;
        // Entered before the device is registered: with the driver loaded, registration can bring
        // up the disk on this thread, and onServiceEvent() must find the camera by then.
        plugged_.push_back({camera, device});
    }
    fs::create_directories(volumeFolder(*camera));
    // The camera keeps the callback, so a shared pointer in it would make the camera own itself
    // and never be freed.
    std::weak_ptr<VirtualCamera> leaving = camera;
    camera->setLeaveBus([this, leaving] {
        // Queued rather than done at once, so the device is not torn down inside the camera's own
        // call.
        bus_.async([this, leaving] {
            if (auto gone = leaving.lock()) unplug(*gone);
        });
    });
    // Goes from the device down to the SCSI peripheral, attaching each before registering it.
    // cameraAbove() climbs this chain, so it has to be complete when a disk shows up.
    device->attachToParent(IORegistryEntry::getRegistryRoot());
    device->registerService();
    interface->attach(device.get());
    interface->registerService();
    nub->attach(interface.get());
    nub->registerService();
}

std::optional<SimulatedHost::Plugged> SimulatedHost::takePlugged(const VirtualCamera& camera) {
    // Finding and erasing under one lock means that of two unplug calls at once, one gets the
    // entry and the other gets nothing. The returned copy keeps the camera and device alive.
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(plugged_, [&](const Plugged& p) { return p.camera.get() == &camera; });
    if (found == plugged_.end()) return std::nullopt;
    Plugged plugged = *found;
    plugged_.erase(found);
    return plugged;
}

void SimulatedHost::unplug(const VirtualCamera& camera) {
    auto plugged = takePlugged(camera);
    if (!plugged) return;
    // The mutex is free again here, so what these calls set off can ask the host about its
    // cameras.
    plugged->camera->unplugged();
    plugged->device->terminate();
}

bool SimulatedHost::isPlugged(const VirtualCamera& camera) const { return usbDevice(camera).get() != nullptr; }

std::vector<VirtualCamera::Identity> SimulatedHost::pluggedIdentities() const {
    std::lock_guard lock(mutex_);
    std::vector<VirtualCamera::Identity> identities;
    for (const auto& plugged : plugged_) identities.push_back(plugged.camera->identity());
    return identities;
}

OSSharedPtr<IOUSBDevice> SimulatedHost::usbDevice(const VirtualCamera& camera) const {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(plugged_, [&](const Plugged& p) { return p.camera.get() == &camera; });
    return found == plugged_.end() ? nullptr : found->device;
}

fs::path SimulatedHost::volumeFolder(const VirtualCamera& camera) const {
    return root_ / "Volumes" / camera.identity().volumeName;
}

void SimulatedHost::settle() const {
    // An empty block waits its turn behind the work already queued, so its return shows that work
    // is done.
    bus_.sync([] {});
}

// Gives null when no USB device is above the service or its camera has left the list. The pointer
// does not own the camera, so use it only while the camera stays plugged in.
const VirtualCamera* SimulatedHost::cameraAbove(IOService& service) const {
    IOService* ancestor = &service;
    while (ancestor && !OSDynamicCast(IOUSBDevice, ancestor)) ancestor = ancestor->getProvider();
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(plugged_, [&](const Plugged& p) { return p.device.get() == ancestor; });
    return found == plugged_.end() ? nullptr : found->camera.get();
}

// The camera's volume is mounted on its partition, or on the whole disk when
// the medium has no partition table.
void SimulatedHost::onServiceEvent(IOService::Event event, IOService& service) {
    auto* media = OSDynamicCast(IOMedia, &service);
    if (!media) return;
    auto bsdName = media->getProperty("BSD Name");
    if (!bsdName || !bsdName->string()) return;
    // Handled by disk name alone, because unplug() takes the camera off the list before the device
    // is terminated and cameraAbove() would no longer find it.
    if (event == IOService::Event::Terminated) {
        toolState_.detach(*bsdName->string());
        return;
    }
    const VirtualCamera* camera = cameraAbove(service);
    if (!camera) return;
    const bool whole = media->getProperty("Whole") == PropertyValue(true);
    // With a partition table the whole disk is skipped (true == true) and the partition is
    // mounted; without one the whole disk is mounted (true against false).
    if (whole == camera->hasPartitionTable()) return;
    toolState_.attach(*bsdName->string(), volumeFolder(*camera));
}
