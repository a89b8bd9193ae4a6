/*
 * Takes a simulated camera off the USB bus in several ways and checks when, and in which form, it
 * comes back. A test starts a departure, looks at the bus while the camera is away, then calls
 * settle() on the re-enumerator, which moves the shared clock on to the return. Results are read
 * from the IOKit registry: the product id found by serial number, the driver services and the
 * IOMedia objects. Where a vendor command makes the camera leave, host.settle() runs before
 * reEnumerator.settle().
 */
#include "Simulator/CameraReEnumerator.h"

#include "Platform/Foundation/Clock.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "tests/fixtures/SimulatedCameraFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace std::chrono_literals;

namespace {

class CameraReEnumeratorTest : public SimulatedCameraFixture {
protected:
    // The USB devices with the camera's serial, by product id.
    std::vector<std::uint64_t> productIdsOnTheBus() const {
        std::vector<std::uint64_t> ids;
        for (const auto& device : IOService::getMatchingServices(IOServiceMatching("IOUSBDevice"))) {
            // Matching by serial finds the camera in both modes, since its product id changes
            // between 0x5000 and 0x8612. An empty result therefore means it is off the bus, not
            // merely in the other mode.
            if (device->getProperty("USB Serial Number") == PropertyValue(camera->identity().serialNumber))
                ids.push_back(*device->getProperty("idProduct")->number());
        }
        return ids;
    }
    // Counts over the whole registry, not by serial, so the expected 0 and 1 hold as long as no
    // second camera is plugged in.
    static std::size_t driverServices() {
        return IOService::getMatchingServices(IOServiceMatching(kQXRDriverClassName)).size();
    }
    static std::size_t disks() { return IOService::getMatchingServices(IOServiceMatching("IOMedia")).size(); }

    CameraReEnumerator reEnumerator{host};
};

TEST_F(CameraReEnumeratorTest, ARebootingCameraLeavesAndComesBackAfterItsTimeOnTheClock) {
    const auto start = Clock::shared().now();
    reEnumerator.reboot(camera, 3500ms);
    // Checked before settle(): reboot() takes the camera and its driver service away at once, and
    // just the return waits for the clock.
    EXPECT_FALSE(host.isPlugged(*camera));
    EXPECT_EQ(driverServices(), 0u);
    reEnumerator.settle();
    // Exact equality, because settle() moves the clock to the moment of return and no further.
    EXPECT_EQ(Clock::shared().now() - start, 3500ms);
    EXPECT_TRUE(host.isPlugged(*camera));
    EXPECT_EQ(productIdsOnTheBus(), std::vector<std::uint64_t>{0x5000});
    EXPECT_EQ(driverServices(), 1u);
}

TEST_F(CameraReEnumeratorTest, ACameraScriptedToLeaveOnACommandRebootsThen) {
    reEnumerator.rebootOnLeaving(camera, 2s);
    camera->script().leaveBusOn(0x30);
    const std::array<std::uint8_t, 32> data{};
    writeCommand(service, 0x30, data.data(), data.size());
    // Taken after the write, so the 2 s are measured from the departure and not from the call that
    // arranged it.
    const auto left = Clock::shared().now();
    host.settle();
    reEnumerator.settle();
    EXPECT_EQ(Clock::shared().now() - left, 2s);
    EXPECT_TRUE(host.isPlugged(*camera));
    EXPECT_EQ(driverServices(), 1u);
}

TEST_F(CameraReEnumeratorTest, ACameraThatRebootsWheneverItLeavesComesBackEachTime) {
    camera->script().leaveBusOn(0x30);
    reEnumerator.rebootWheneverLeaving(camera, 2s);
    const std::array<std::uint8_t, 32> data{};
    // Neither the script nor the reboot order is renewed between rounds, so both have to outlast a
    // departure.
    for (int time = 1; time <= 3; ++time) {
        io_iterator_t drivers = 0;
        // The driver service goes away with the camera, so each round has to look up the one
        // published by the latest return.
        IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching(kQXRDriverClassName), &drivers);
        const io_service_t current = IOIteratorNext(drivers);
        // Released before the assertion, which may leave the test. The service from IOIteratorNext
        // has its own reference and stays usable.
        IOObjectRelease(drivers);
        ASSERT_NE(current, 0u) << "back before leave " << time;
        writeCommand(current, 0x30, data.data(), data.size());
        IOObjectRelease(current);
        host.settle();
        reEnumerator.settle();
        EXPECT_TRUE(host.isPlugged(*camera)) << time;
    }
}

TEST_F(CameraReEnumeratorTest, InWebcamModeTheCameraIsAUsbDeviceWithoutDriverOrDiskAndComesBackAsADisk) {
    reEnumerator.switchToWebcam(camera, 2s);
    EXPECT_TRUE(productIdsOnTheBus().empty());
    reEnumerator.settle();
    EXPECT_TRUE(reEnumerator.isInWebcamMode(*camera));
    EXPECT_EQ(productIdsOnTheBus(), std::vector<std::uint64_t>{0x8612});
    EXPECT_EQ(driverServices(), 0u);
    EXPECT_EQ(disks(), 0u);

    reEnumerator.switchToMassStorage(camera, 2s);
    EXPECT_TRUE(productIdsOnTheBus().empty());
    reEnumerator.settle();
    EXPECT_FALSE(reEnumerator.isInWebcamMode(*camera));
    EXPECT_EQ(productIdsOnTheBus(), std::vector<std::uint64_t>{0x5000});
    EXPECT_EQ(driverServices(), 1u);
    // Not an exact number, since a single disk can publish one IOMedia for the whole and more for
    // its partitions.
    EXPECT_GT(disks(), 0u);
}

// Whatever it was doing, a camera pulled out by hand does not come back.
TEST_F(CameraReEnumeratorTest, APulledOutCameraStaysOut) {
    // The cases capture this by reference, so it has to live as long as they do.
    const std::array<std::uint8_t, 32> data{};
    struct Case {
        const char* doing;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"on the bus", [] {}},
        {"rebooting", [&] { reEnumerator.reboot(camera, 2s); }},
        {"leaving by itself",
         [&] {
             camera->script().leaveBusOn(0x30);
             reEnumerator.rebootWheneverLeaving(camera, 2s);
             const io_service_t current = findDriverServiceAtIndex(0);
             writeCommand(current, 0x30, data.data(), data.size());
             IOObjectRelease(current);
             host.settle();
         }},
        {"switching to webcam mode", [&] { reEnumerator.switchToWebcam(camera, 2s); }},
        {"in webcam mode",
         [&] {
             reEnumerator.switchToWebcam(camera, 2s);
             reEnumerator.settle();
         }},
        {"switching back",
         [&] {
             reEnumerator.switchToWebcam(camera, 2s);
             reEnumerator.settle();
             // Left unsettled on purpose, so the pull-out falls in the middle of the switch back.
             reEnumerator.switchToMassStorage(camera, 2s);
         }},
    };
    for (const Case& c : cases) {
        // The case that leaves by itself scripts a departure on 0x30; without clearing, it would
        // carry over into the cases after it.
        camera->script().clear();
        host.plug(camera);
        c.start();
        reEnumerator.pullOut(camera);
        // Far longer than the 2 s delays, so a return that pullOut() had failed to cancel would
        // fall due here.
        Clock::shared().sleepFor(1min);
        reEnumerator.settle();
        host.settle();
        EXPECT_TRUE(productIdsOnTheBus().empty()) << c.doing;
        EXPECT_FALSE(reEnumerator.isInWebcamMode(*camera)) << c.doing;
    }
}

}  // namespace
