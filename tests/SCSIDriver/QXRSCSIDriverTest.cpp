/*
 * Checks a SCSI driver against simulated hardware at two levels. The probe and start tests build
 * registry trees by hand and look at whether a driver attaches or registers. The rest plug in a
 * simulated camera through the fixture and call the driver's TWK methods directly, judging them by
 * the IOReturn, the command block the camera received, the caller's buffer and the line in the
 * kernel log. Camera scripts and kernel failures are armed before the call they are meant to hit.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Kernel/IOCatalogue.h"
#include "Platform/Kernel/IOSCSIPeripheralDeviceNub.h"
#include "Platform/Kernel/IOUSBDevice.h"
#include "Platform/Kernel/IOUSBInterface.h"
#include "Platform/Kernel/KernelFaults.h"
#include "SCSIDriver/QXRSCSIDriver.h"
#include "SCSIDriver/QXRSCSIDriver_info.h"
#include "SCSIDriver/QXRUSBIdentifiers.h"
#include "tests/fixtures/SimulatedCameraFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<OSSharedPtr<IOService>> driverServices() {
    return IOService::getMatchingServices({{"IOProviderClass", "com_velmora_driver_QXRSCSIDriver"}});
}

// A peripheral nub under a USB interface and device with the given properties
// (ids on its grandparent, as on a camera), with the driver loaded.
class ProbeTest : public ::testing::Test {
protected:
    ProbeTest() { host.loadDriver(); }

    // The ids must be readable from the ancestors when matching starts, so the nub is registered
    // last, after the whole chain hangs from the registry root. A child under the nub right after
    // registerService() means a driver took it. The registry keeps the chain after the local
    // references go, so drivers from several calls in one test add up.
    bool driverTakes(const PropertyTable& deviceProperties, const PropertyTable& interfaceProperties = {}) {
        auto device = OSMakeShared<IOUSBDevice>();
        device->init(&deviceProperties);
        auto interface = OSMakeShared<IOUSBInterface>();
        interface->init(&interfaceProperties);
        auto nub = IOSCSIPeripheralDeviceNub::withTarget(std::make_shared<VirtualCamera>(), 0);
        device->attachToParent(IORegistryEntry::getRegistryRoot());
        device->registerService();
        interface->attach(device.get());
        nub->attach(interface.get());
        nub->registerService();
        return !nub->getChildren().empty();
    }

    SimulatedHost host;
};

TEST_F(ProbeTest, TakesOnlyTheMakersMassStorageProductIds) {
    struct Case {
        PropertyTable device;
        bool taken;
    };
    // The accepted product ids run from 0x5000 to 0x54FF with both ends included; 0x4FFF and
    // 0x5500 lie one step outside. A missing id refuses the nub, and so does an id held as text,
    // even when the text reads like a good number.
    const std::vector<Case> cases = {
        {{{"idVendor", kQXRUSBVendorID}, {"idProduct", 0x4FFF}}, false},
        {{{"idVendor", kQXRUSBVendorID}, {"idProduct", 0x5000}}, true},
        {{{"idVendor", kQXRUSBVendorID}, {"idProduct", 0x54FF}}, true},
        {{{"idVendor", kQXRUSBVendorID}, {"idProduct", 0x5500}}, false},
        {{{"idVendor", kQXRUSBVendorID + 1}, {"idProduct", 0x5000}}, false},
        {{{"idVendor", kQXRUSBVendorID}}, false},
        {{{"idVendor", kQXRUSBVendorID}, {"idProduct", "0x5000"}}, false},
        {{{"idProduct", 0x5000}}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(driverTakes(cases[i].device), cases[i].taken) << "case " << i;
    }
    EXPECT_EQ(driverServices().size(), 2u);
}

TEST_F(ProbeTest, TheNearestAncestorSuppliesAnId) {
    // The vendor id comes from the device while 0x5001 on the interface hides the device's 0x4000,
    // so each id is searched for on its own, from the nub upwards.
    EXPECT_TRUE(driverTakes({{"idVendor", kQXRUSBVendorID}, {"idProduct", 0x4000}}, {{"idProduct", 0x5001}}));
    EXPECT_EQ(driverServices().size(), 1u);
}

TEST(QXRSCSIDriverStart, RegistersOnlyWhenTheBaseStarted) {
    SimulatedHost host;
    // No loadDriver() here: the class is registered by hand so that allocClassWithName() can find
    // it, and OSNoRetain adopts the reference that the allocation already returned.
    OSMetaClass::registerClass(com_velmora_driver_QXRSCSIDriver::gMetaClass);
    OSSharedPtr<IOService> driver(
        OSDynamicCast(IOService, OSMetaClass::allocClassWithName("com_velmora_driver_QXRSCSIDriver")), OSNoRetain);
    auto notAPeripheral = OSMakeShared<IOService>();
    ASSERT_TRUE(driver->attach(notAPeripheral.get()));
    EXPECT_FALSE(driver->start(notAPeripheral.get()));
    EXPECT_FALSE(driver->isRegistered());
    driver->detach(notAPeripheral.get());
}

class QXRSCSIDriverTest : public SimulatedCameraFixture {
protected:
    // With the defaults, selector 3 and subcommand 2, the request bytes become 0x02 0x02. The
    // buffer's size is both the descriptor's range and the transfer length, so the two cannot
    // disagree.
    IOReturn read(UInt8 code, std::vector<std::uint8_t>& buffer, UInt8 subcommand = 2, UInt8 selector = 3) {
        OSSharedPtr<IOMemoryDescriptor> md(describe(buffer, kIODirectionIn), OSNoRetain);
        return driver()->TWKRead(md.get(), code, static_cast<UInt32>(buffer.size()), subcommand, selector);
    }

    IOReturn write(UInt8 code, std::vector<std::uint8_t> data, UInt8 subcommand = 0) {
        OSSharedPtr<IOMemoryDescriptor> md(describe(data, kIODirectionOut), OSNoRetain);
        return driver()->TWKWrite(md.get(), code, static_cast<UInt32>(data.size()), subcommand, 4);
    }

    // The descriptor points at the vector's own storage and copies nothing, so the vector must
    // outlive it and must not be resized meanwhile. The caller owns the returned reference, which
    // is why read() and write() wrap it with OSNoRetain.
    static IOMemoryDescriptor* describe(std::vector<std::uint8_t>& bytes, IODirection direction) {
        return IOMemoryDescriptor::withAddressRange(reinterpret_cast<mach_vm_address_t>(bytes.data()), bytes.size(),
                                                    direction, &Task::kernel());
    }

    SCSICommand lastCommand() const { return camera->received().back(); }

    LogCapture kernelLog{LogChannel::Kernel};
};

TEST_F(QXRSCSIDriverTest, APluggedCameraGetsARegisteredDriverThatGoesWithIt) {
    auto started = driver();
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->isRegistered());
    EXPECT_EQ(started->getProperty("IOUserClientClass"), PropertyValue("com_velmora_driver_QXRSCSIDriverUserClient"));
    host.unplug(*camera);
    EXPECT_TRUE(started->isInactive());
    EXPECT_TRUE(driverServices().empty());
    started.reset();
    EXPECT_EQ(com_velmora_driver_QXRSCSIDriver::gMetaClass.getInstanceCount(), 1) << "the application's handle";
    // exchange() leaves 0 in the fixture's member, so the handle released here cannot be released
    // from it a second time.
    IOObjectRelease(std::exchange(service, 0));
    EXPECT_EQ(com_velmora_driver_QXRSCSIDriver::gMetaClass.getInstanceCount(), 0);
}

TEST_F(QXRSCSIDriverTest, BuildsTheVendorBlockForEveryKindAndSelector) {
    struct Case {
        TWKKind kind;
        UInt8 code, subcommand, selector;
        UInt32 length;
        std::array<UInt8, 2> request;
        SCSIDataTransferDirection direction;
    };
    // The two request bytes follow from kind and selector: a read on selector 3 gives 0x02 and the
    // subcommand, on selector 5 0xFF and the subcommand, on selector 7 two zeros. A write gives
    // 0x02 0x03 even on selector 3 with subcommand 9, so there the subcommand is dropped.
    const std::vector<Case> cases = {
        {TWKKindRead, 0x0E, 1, 3, 200, {0x02, 0x01}, kSCSIDataTransfer_FromTargetToInitiator},
        {TWKKindRead, 0x0E, 2, 3, 200, {0x02, 0x02}, kSCSIDataTransfer_FromTargetToInitiator},
        {TWKKindRead, 0x00, 4, 5, 16, {0xFF, 0x04}, kSCSIDataTransfer_FromTargetToInitiator},
        {TWKKindRead, 0x21, 2, 7, 4, {0x00, 0x00}, kSCSIDataTransfer_FromTargetToInitiator},
        {TWKKindWrite, 0xE1, 0, 4, 32, {0x02, 0x03}, kSCSIDataTransfer_FromInitiatorToTarget},
        {TWKKindWrite, 0xE1, 9, 3, 32, {0x02, 0x03}, kSCSIDataTransfer_FromInitiatorToTarget},
        {TWKKindNone, 0x00, 0, 2, 0, {0x00, 0x00}, kSCSIDataTransfer_NoDataTransfer},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes(c.length, 0xAB);
        OSSharedPtr<IOMemoryDescriptor> md(describe(bytes, c.kind == TWKKindWrite ? kIODirectionOut : kIODirectionIn),
                                           OSNoRetain);
        const IOReturn result = c.kind == TWKKindNone
                                    ? driver()->TWKInit()
                                    : driver()->TWKSyncIO(c.kind, md.get(), c.code, c.length, c.subcommand, c.selector);
        EXPECT_EQ(result, kIOReturnSuccess);
        const SCSICommand sent = lastCommand();
        // Byte 9 holds the low byte of the length, enough here because no row exceeds 200; the
        // request bytes sit at 10 and 11 and the code at 12.
        const SCSICommandDescriptorBlock expected = {0xC5, 0x07, 0, 0, 0, 0, 0, 0, 0, static_cast<UInt8>(c.length),
                                                     c.request[0], c.request[1], c.code, 0, 0, 0};
        EXPECT_EQ(sent.cdb, expected) << "selector " << int(c.selector) << " subcommand " << int(c.subcommand);
        EXPECT_EQ(sent.direction, c.direction);
        EXPECT_EQ(sent.timeoutMs, 30'000u);
        EXPECT_EQ(sent.requestedCount, c.length);
    }
}

TEST_F(QXRSCSIDriverTest, PutsTheLengthBigEndianInBytesSixToNine) {
    std::vector<std::uint8_t> buffer(200);
    ASSERT_EQ(read(0x0E, buffer), kIOReturnSuccess);
    // Binding a reference to a member of the returned temporary keeps the whole temporary alive
    // until the end of the test.
    const auto& cdb = lastCommand().cdb;
    EXPECT_EQ((std::array{cdb[6], cdb[7], cdb[8], cdb[9]}), (std::array<UInt8, 4>{0x00, 0x00, 0x00, 0xC8}));
}

TEST_F(QXRSCSIDriverTest, AReadOnAnotherSelectorStillReadsTheAnswer) {
    camera->script().answer(0x21, {1, 2, 3, 4});
    std::vector<std::uint8_t> buffer(4);
    EXPECT_EQ(read(0x21, buffer, 2, 7), kIOReturnSuccess);
    EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4}));
}

TEST_F(QXRSCSIDriverTest, AWriteCarriesItsDataAndLogsOnlyTheCount) {
    const Bytes secret = {'s', 'e', 'c', 'r', 'e', 't'};
    EXPECT_EQ(write(0x2B, secret, 7), kIOReturnSuccess);
    EXPECT_EQ(lastCommand().dataOut, secret);
    EXPECT_EQ(lastCommand().cdb[11], 0x03);
    EXPECT_TRUE(kernelLog.contains("::TWKSyncIO(): service response: 2, task status: 0, transfer count: 6\n"));
    EXPECT_FALSE(kernelLog.contains("secret"));
}

TEST_F(QXRSCSIDriverTest, ShortDataIsCountedAndLeavesTheRestOfTheBuffer) {
    camera->script().answer(0x0E, {'Q', 'X', 'R'});
    std::vector<std::uint8_t> buffer(16, 0);
    // Three bytes arrive for sixteen asked: a short transfer still succeeds, and the log, not the
    // return value, carries the count.
    EXPECT_EQ(read(0x0E, buffer), kIOReturnSuccess);
    EXPECT_EQ(buffer, (Bytes{'Q', 'X', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(kernelLog.contains("transfer count: 3\n"));
}

TEST_F(QXRSCSIDriverTest, ACheckConditionIsAnErrorWithItsLogLine) {
    camera->script().reject(0x2B);
    EXPECT_EQ(write(0x2B, Bytes(32)), kIOReturnError);
    // Task status 2 is the SCSI status CHECK CONDITION. The service response is the same 2 as for
    // a good command, so success has to depend on the task status as well.
    EXPECT_TRUE(kernelLog.contains("service response: 2, task status: 2, transfer count: 0\n"));
}

TEST_F(QXRSCSIDriverTest, ACameraThatNeverAnswersTimesOutAfterThirtySeconds) {
    camera->script().ignore(0x0E);
    std::vector<std::uint8_t> buffer(20);
    const auto start = Clock::shared().now();
    EXPECT_EQ(read(0x0E, buffer), kIOReturnError);
    // The exact match relies on a simulated clock that moves only by the wait itself; 30 s is the
    // 30,000 ms timeout checked on the commands above.
    EXPECT_EQ(Clock::shared().now() - start, 30s);
    // 16777216 is 0x01000000, too large for a one-byte SCSI status, so this value cannot have come
    // from the camera.
    EXPECT_TRUE(kernelLog.contains("service response: 1, task status: 16777216, transfer count: 0\n"));
}

TEST_F(QXRSCSIDriverTest, ACameraLeavingDuringTheCommandEndsIt) {
    camera->script().leaveBusOn(0x05);
    EXPECT_EQ(write(0x05, Bytes(32)), kIOReturnError);
    host.settle();
    EXPECT_FALSE(host.isPlugged(*camera));
}

TEST_F(QXRSCSIDriverTest, RefusesADataKindWithoutBufferOrWithoutTask) {
    EXPECT_EQ(driver()->TWKSyncIO(TWKKindRead, nullptr, 0x0E, 20, 2, 3), kIOReturnBadArgument);
    // Armed after the first call so that the failure hits TWKInit(). That call needs no buffer,
    // which leaves the missing task as the reason for its refusal.
    KernelFaults::failNext(KernelFault::SCSITaskAllocation);
    EXPECT_EQ(driver()->TWKInit(), kIOReturnBadArgument);
    EXPECT_TRUE(camera->received().empty());
}

TEST_F(QXRSCSIDriverTest, ABufferThatCannotBePreparedSendsNothing) {
    KernelFaults::failNext(KernelFault::MemoryPrepare);
    std::vector<std::uint8_t> buffer(20);
    EXPECT_EQ(read(0x0E, buffer), kIOReturnError);
    EXPECT_TRUE(camera->received().empty());
}

TEST_F(QXRSCSIDriverTest, AReservedSlotReportsItsCall) {
    driver()->_RESERVEDcom_velmora_driver_QXRSCSIDriver3();
    EXPECT_TRUE(kernelLog.contains("com_velmora_driver_QXRSCSIDriver: reserved virtual slot 3 called\n"));
}

}  // namespace
