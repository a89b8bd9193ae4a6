/*
 * Plugs virtual cameras into a SimulatedHost and checks the registry tree that results: a USB
 * device, its interface, a SCSI peripheral nub and, once a driver is loaded, the disks below it. A
 * driver that is loaded after the camera was plugged in must still start on it. The mount table is
 * checked beside the tree, since it says which disk carries the camera's volume and must follow
 * each plugging and unplugging.
 */
#include "Platform/DiskArbitration/DAMountTable.h"
#include "Platform/Kernel/IOMedia.h"
#include "Platform/Kernel/IOSCSIPeripheralDeviceNub.h"
#include "Platform/Kernel/IOUSBInterface.h"
#include "SCSIDriver/QXRSCSIDriver.h"
#include "Simulator/SimulatedHost.h"
#include "tests/fixtures/SimulatedCameraFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Walks the tree depth first and puts an entry's own name before those below it, so a whole disk
// precedes its partition: disk4, then disk4s1. Entries without the property add no name, but their
// children are still searched.
std::vector<std::string> bsdNamesBelow(IORegistryEntry& entry) {
    std::vector<std::string> names;
    for (const auto& child : entry.getChildren()) {
        if (auto name = child->getProperty("BSD Name")) names.push_back(*name->string());
        for (auto& below : bsdNamesBelow(*child)) names.push_back(below);
    }
    return names;
}

TEST(SimulatedHost, PlugsTheCamerasUsbDeviceInterfaceAndPeripheral) {
    SimulatedHost host;
    auto camera = std::make_shared<VirtualCamera>();
    host.plug(camera);
    auto device = host.usbDevice(*camera);
    ASSERT_TRUE(device);
    EXPECT_NE(device->getName().find("QXR"), std::string::npos);
    EXPECT_EQ(device->getProperty("idVendor"), PropertyValue(kQXRUSBVendorID));
    EXPECT_EQ(device->getProperty("idProduct"), PropertyValue(0x5000));
    EXPECT_EQ(device->getProperty("USB Serial Number"), PropertyValue(camera->identity().serialNumber));
    const auto properties = device->dictionaryWithProperties();
    EXPECT_TRUE(std::ranges::any_of(properties, [](const auto& p) { return p.first.find("IOPower") != std::string::npos; }));
    auto interface = device->getChildren().at(0);
    ASSERT_TRUE(OSDynamicCast(IOUSBInterface, interface.get()));
    auto nub = interface->getChildren().at(0);
    ASSERT_TRUE(OSDynamicCast(IOSCSIPeripheralDeviceNub, nub.get()));
    EXPECT_EQ(nub->getProperty("Peripheral Device Type"), PropertyValue(0));
    EXPECT_TRUE(nub->getChildren().empty()) << "no driver loaded";
    EXPECT_TRUE(fs::is_directory(host.volumeFolder(*camera)));
}

TEST(SimulatedHost, ADriverLoadedLaterStartsOnThePluggedCamera) {
    SimulatedHost host;
    auto camera = std::make_shared<VirtualCamera>();
    host.plug(camera);
    host.loadDriver();
    EXPECT_TRUE(host.isDriverLoaded());
    EXPECT_EQ(bsdNamesBelow(*host.usbDevice(*camera)), (std::vector<std::string>{"disk4", "disk4s1"}));
}

class SimulatedHostWithCamera : public SimulatedCameraFixture {};

TEST_F(SimulatedHostWithCamera, MountsTheVolumeOnThePartitionOnceTheDriverStarted) {
    auto driver = this->driver();
    ASSERT_TRUE(driver);
    EXPECT_EQ(bsdNamesBelow(*driver), (std::vector<std::string>{"disk4", "disk4s1"}));
    EXPECT_EQ(DAMountTable::volumeFor("disk4s1"), host.volumeFolder(*camera));
    EXPECT_FALSE(DAMountTable::volumeFor("disk4"));
}

TEST_F(SimulatedHostWithCamera, AnUnpartitionedCameraIsMountedOnTheWholeDiskAndTheNextGetsTheNextUnit) {
    VirtualCamera::Identity identity;
    identity.serialNumber = "QXR0000000002";
    identity.volumeName = "NO NAME";
    // Without partitions the volume sits on the whole disk, so no disk5s1 appears. The unit is 5
    // because the fixture's camera already holds 4.
    identity.partitioned = false;
    auto second = std::make_shared<VirtualCamera>(identity);
    host.plug(second);
    EXPECT_EQ(bsdNamesBelow(*host.usbDevice(*second)), (std::vector<std::string>{"disk5"}));
    EXPECT_EQ(DAMountTable::volumeFor("disk5"), host.volumeFolder(*second));
}

TEST_F(SimulatedHostWithCamera, UnpluggingTerminatesEverythingAndUnmounts) {
    // Both are fetched before the unplugging, so that they can still be asked for their state
    // after the host has let them go.
    auto device = host.usbDevice(*camera);
    auto driver = this->driver();
    host.unplug(*camera);
    EXPECT_FALSE(host.isPlugged(*camera));
    EXPECT_TRUE(device->isInactive());
    EXPECT_TRUE(driver->isInactive());
    EXPECT_TRUE(device->getChildren().empty());
    EXPECT_FALSE(DAMountTable::volumeFor("disk4s1"));
    // Matching on nothing in particular leaves no service out, so an empty result means that none
    // stayed behind.
    EXPECT_TRUE(IOService::getMatchingServices({}).empty());
    // Getting disk4s1 again, and not a partition of disk5, shows that unplugging gave the unit
    // back.
    host.plug(camera);
    EXPECT_EQ(DAMountTable::volumeFor("disk4s1"), host.volumeFolder(*camera)) << "the unit is free again";
}

}  // namespace
