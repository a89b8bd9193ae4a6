/*
 * Exercises the command transport between the host and a simulated camera: a read or write opens
 * the driver, sends its data phases and then polls the status until the camera finishes, leaves or
 * runs out of time. The tests check the order of calls, the simulated time used, the log text and
 * the handles left open. Later ones cover commands that overlap on one camera or run on two, then
 * the lookup of driver services and mounted volumes.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/IOKit/IOKitLib.h"
#include "SCSIDriver/QXRSCSIDriverUserClient.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "tests/fixtures/SimulatedCameraFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Kind = VendorCommand::Kind;

std::vector<Kind> kinds(const std::vector<VendorCommand>& commands) {
    std::vector<Kind> result;
    for (const auto& command : commands) result.push_back(command.kind);
    return result;
}

class TransportTest : public SimulatedCameraFixture {
protected:
    // The base is constructed first, so handles it has taken by then belong to the baseline.
    TransportTest() : handlesBefore(IOObjectLiveHandleCount()) {}

    // Tests compare this for exact equality, so only the simulated waits may advance the clock.
    Duration elapsed() const { return Clock::shared().now() - start; }
    // Both connections of every command were closed again.
    void expectEverythingClosed() const {
        EXPECT_EQ(IOObjectLiveHandleCount(), handlesBefore);
        EXPECT_EQ(com_velmora_driver_QXRSCSIDriverUserClient::gMetaClass.getInstanceCount(), 0);
    }

    LogCapture console{LogChannel::Console};
    const Clock::Time start = Clock::shared().now();
    const std::size_t handlesBefore;
};

TEST_F(TransportTest, AReadTakesTwoPhasesFiftyMillisecondsApartThenOneStatusCall) {
    camera->script().answer(0x28, {'Q', 'X', 'R'});
    std::array<std::uint8_t, 20> buffer;
    // Filled with a non-zero pattern, so the zero found at index 3 must have been written by the
    // read and isn't left over.
    buffer.fill(0xEE);
    ASSERT_TRUE(readCommand(service, 0x28, buffer.data(), buffer.size()));
    EXPECT_EQ(kinds(camera->vendorCommands()), (std::vector{Kind::ReadPrepare, Kind::Read, Kind::Status}));
    EXPECT_EQ(elapsed(), 50ms) << "no pause after a status that says finished";
    EXPECT_EQ(buffer[0], 'Q');
    EXPECT_EQ(buffer[3], 0) << "what the camera did not send is zero";
    expectEverythingClosed();
}

// A write has a single data phase, so it lacks the 50 ms gap of a read; with the first status
// already saying finished, no time passes at all.
TEST_F(TransportTest, AWriteSendsTheDataThenWaits) {
    const std::array<std::uint8_t, 4> data{1, 2, 3, 4};
    ASSERT_TRUE(writeCommand(service, 0x30, data.data(), data.size()));
    const auto commands = camera->vendorCommands();
    EXPECT_EQ(kinds(commands), (std::vector{Kind::Write, Kind::Status}));
    EXPECT_EQ(commands[0].length, 4u);
    EXPECT_EQ(commands[0].data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(elapsed(), 0ms);
}

// 601 polls with 100 ms after each make 60100 ms, so the pause follows the last poll as well. The
// timeout flag is what tells this failure from a rejected or unopened command.
TEST_F(TransportTest, ACameraThatNeverFinishesGivesUpAfter601Polls) {
    camera->script().neverFinish(0x30);
    const std::uint8_t data = 1;
    EXPECT_FALSE(writeCommand(service, 0x30, &data, 1));
    EXPECT_EQ(camera->statusPolls(), 601u);
    EXPECT_EQ(elapsed(), 60100ms);
    EXPECT_EQ(console.text(), "Command is still running 1 min!\n");
    EXPECT_TRUE(lastCommandTimedOut());
    expectEverythingClosed();
}

TEST_F(TransportTest, AStatusWhoseFirstWordIsNot16CountsAsRunning) {
    // The status call itself succeeds here; it is the value 15 that keeps the wait going to its
    // limit.
    camera->script().setStatusWord0(15);
    const std::uint8_t data = 1;
    EXPECT_FALSE(writeCommand(service, 0x30, &data, 1));
    EXPECT_EQ(camera->statusPolls(), 601u);
}

// A failed status call ends the wait as a success, even though this camera would never report that
// it finished. The code 0xe00002d9 is kIOReturnNotAttached. Callers therefore can't take true as
// proof that the camera is still connected.
TEST_F(TransportTest, ACameraLeavingDuringTheWaitHasFinished) {
    camera->script().neverFinish(0x05);
    camera->script().leaveAfterStatusPolls(2);
    const std::uint8_t data = 1;
    EXPECT_TRUE(writeCommand(service, 0x05, &data, 1));
    EXPECT_EQ(camera->statusPolls(), 2u);
    EXPECT_TRUE(console.contains("kTWKServiceStatusMethod returned 0xe00002d9\n\n"));
    EXPECT_TRUE(console.contains("Device is not available\n"));
    expectEverythingClosed();
}

// The result combines the data call with the wait: the status reports finished both times, but the
// rejected data call still makes each command false.
TEST_F(TransportTest, ADataCallTheCameraRejectsMakesTheCommandFalse) {
    camera->script().reject(0x30);
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_FALSE(writeCommand(service, 0x30, buffer.data(), buffer.size()));
    EXPECT_FALSE(readCommand(service, 0x30, buffer.data(), buffer.size()));
    EXPECT_EQ(camera->statusPolls(), 2u) << "each still waits as usual";
    expectEverythingClosed();
}

// One byte over the limit is enough. The untouched pattern shows that the read is refused before
// the buffer is zeroed.
TEST_F(TransportTest, MoreThan256BytesAreRefusedBeforeAnythingIsSent) {
    std::vector<std::uint8_t> buffer(257, 0xEE);
    EXPECT_FALSE(readCommand(service, 0x28, buffer.data(), 257));
    EXPECT_FALSE(writeCommand(service, 0x28, buffer.data(), 257));
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(257, 0xEE));
    EXPECT_TRUE(camera->received().empty());
}

TEST_F(TransportTest, AStaleServiceFailsAtTheOpenAndLeavesTheBuffer) {
    // The handle stays held after the unplug, but opening it fails with kIOReturnNoDevice. The
    // single log line shows that the command stops there, without going on to a status wait.
    host.unplug(*camera);
    std::array<std::uint8_t, 4> buffer;
    buffer.fill(0xEE);
    EXPECT_FALSE(readCommand(service, 0x28, buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(console.text(), "IOServiceOpen returned 0xe00002c0\n\n");
    EXPECT_FALSE(lastCommandTimedOut()) << "a camera not there is not one that never finishes";
}

TEST_F(TransportTest, ADriverHeldByAnotherClientFailsTheWaitAtItsOpen) {
    io_connect_t other = 0;
    // Opening the service is allowed for several clients; it is the open method called next that
    // claims the driver. The command under test gets past IOServiceOpen and is then refused with
    // kIOReturnExclusiveAccess.
    ASSERT_EQ(IOServiceOpen(service, mach_task_self(), 0, &other), kIOReturnSuccess);
    ASSERT_EQ(IOConnectCallMethod(other, kTWKOpenMethod, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
              kIOReturnSuccess);
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_FALSE(readCommand(service, 0x28, buffer.data(), buffer.size()));
    EXPECT_TRUE(camera->received().empty());
    EXPECT_EQ(console.text(), "UserClientOpenResult returned 0xe00002c5\n\n");
    IOServiceClose(other);
}

// Whichever thread comes first must complete its write and its polls before the other may send.
// Two commands of one second each therefore need at least two seconds.
TEST_F(TransportTest, CommandsToOneCameraFromTwoThreadsTakeTurnsAndBothSucceed) {
    camera->script().finishAfter(0x30, 1s);
    camera->script().finishAfter(0x31, 1s);
    const std::uint8_t data = 1;
    bool first = false, second = false;
    {
        Thread a([&] { first = writeCommand(service, 0x30, &data, 1); });
        Thread b([&] { second = writeCommand(service, 0x31, &data, 1); });
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    // Each command's polls come before the other's write.
    const auto commands = camera->vendorCommands();
    // Two writes with at least one status each make four entries; the check also keeps front(),
    // back() and begin() + 1 valid.
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands.front().kind, Kind::Write);
    EXPECT_EQ(commands.back().kind, Kind::Status);
    EXPECT_EQ(std::ranges::count(kinds(commands), Kind::Write), 2);
    // The search starts behind the first write, so it finds the second one. A status directly
    // before it means the first command was already being polled and not overtaken.
    const auto secondWrite = std::find_if(commands.begin() + 1, commands.end(),
                                          [](const VendorCommand& c) { return c.kind == Kind::Write; });
    EXPECT_EQ(std::prev(secondWrite)->kind, Kind::Status);
    EXPECT_GE(elapsed(), 2s);
}

// A worker waits its turn, but the main thread is refused at once so that it never blocks behind a
// slow command. Callers there must be ready for a false that has nothing to do with the camera's
// answer.
TEST_F(TransportTest, ACommandOnTheMainThreadWhileAWorkerHoldsTheCameraFailsAtOnce) {
    camera->script().finishAfter(0x30, 1s);
    const std::uint8_t data = 1;
    bool workers = false;
    Thread worker([&] { workers = writeCommand(service, 0x30, &data, 1); });
    // Once its write is sent the worker holds the camera until it finishes, a second later.
    for (int look = 0; look < 10 && camera->vendorCommands().empty(); ++look) Clock::shared().sleepFor(10ms);
    ASSERT_FALSE(camera->vendorCommands().empty());
    const Clock::Time overlapping = Clock::shared().now();

    std::array<std::uint8_t, 4> buffer;
    buffer.fill(0xEE);
    EXPECT_FALSE(readCommand(service, 0x28, buffer.data(), buffer.size()));
    EXPECT_FALSE(writeCommand(service, 0x31, &data, 1));
    EXPECT_FALSE(waitCommandDone(service));
    EXPECT_EQ(Clock::shared().now(), overlapping) << "the main thread did not wait";
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{0xEE, 0xEE, 0xEE, 0xEE}));
    // Being refused is not a timeout, so the flag must stay false even though all three calls
    // failed.
    EXPECT_FALSE(lastCommandTimedOut());
    EXPECT_EQ(console.count("UserClientOpenResult returned 0xe00002c5\n\n"), 3u);

    // From here the worker has let go of the camera, so the record is complete and the last read
    // can open the driver.
    worker.join();
    EXPECT_TRUE(workers) << "the worker's command ran undisturbed";
    EXPECT_EQ(kinds(camera->vendorCommands()).front(), Kind::Write);
    EXPECT_EQ(std::ranges::count(kinds(camera->vendorCommands()), Kind::Write), 1);
    EXPECT_EQ(std::ranges::count(kinds(camera->vendorCommands()), Kind::Read), 0);
    EXPECT_TRUE(readCommand(service, 0x28, buffer.data(), buffer.size())) << "and the camera is free again";
    expectEverythingClosed();
}

// Taking turns applies per camera, and so does the knowledge that a camera has left. If that were
// shared, the first camera's departure would end the second one's wait early.
TEST_F(TransportTest, WaitsOnTwoCamerasRunSideBySideAndKeepTheirOwnAvailability) {
    VirtualCamera::Identity identity;
    // A second serial number and volume name keep the two simulated cameras apart.
    identity.serialNumber = "QXR0000000002";
    identity.volumeName = "QXRCAM2";
    auto other = std::make_shared<VirtualCamera>(identity);
    host.plug(other);
    const io_service_t otherService = findDriverServiceAtIndex(1);
    ASSERT_NE(otherService, 0u);
    camera->script().neverFinish(0x05);
    camera->script().leaveAfterStatusPolls(3);
    other->script().finishAfter(0x30, 1s);
    const std::uint8_t data = 1;
    bool leaving = false, finishing = false;
    {
        Thread a([&] { leaving = writeCommand(service, 0x05, &data, 1); });
        Thread b([&] { finishing = writeCommand(otherService, 0x30, &data, 1); });
    }
    EXPECT_TRUE(leaving);
    EXPECT_TRUE(finishing);
    // Polls at 0, 100 and so on up to 1000 ms make eleven. Fewer would mean this wait was cut
    // short.
    EXPECT_EQ(other->statusPolls(), 11u) << "the other camera's wait saw no failed call";
    // The longer wait alone decides the total; one after the other, the two would take more than a
    // second.
    EXPECT_EQ(elapsed(), 1s);
    IOObjectRelease(otherService);
}

TEST_F(TransportTest, FindsDriverServicesByPosition) {
    const io_service_t first = findDriverServiceAtIndex(0);
    // Registry entry IDs are compared because they identify the entry itself, whichever handle
    // refers to it.
    std::uint64_t found = 0, expected = 0;
    IORegistryEntryGetRegistryEntryID(first, &found);
    IORegistryEntryGetRegistryEntryID(service, &expected);
    EXPECT_EQ(found, expected);
    IOObjectRelease(first);
    // A position past the end or below zero gives 0, which needs no release.
    EXPECT_EQ(findDriverServiceAtIndex(1), 0u);
    EXPECT_EQ(findDriverServiceAtIndex(-1), 0u);
    expectEverythingClosed();
}

TEST_F(TransportTest, GivesTheMountedVolumeAsAFileURL) {
    char buffer[128];
    ASSERT_TRUE(volumePathForBSDName("/dev/disk4s1", buffer));
    EXPECT_EQ(std::string(buffer), "file://" + host.volumeFolder(*camera).string() + "/");
    // Refilled so that the check at the end can show that a failed lookup leaves the caller's
    // buffer alone.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_FALSE(volumePathForBSDName("/dev/disk4", buffer)) << "nothing is mounted on the whole disk";
    EXPECT_FALSE(volumePathForBSDName("/dev/disk9s1", buffer));
    EXPECT_EQ(std::string(buffer, 3), "xxx");
}

TEST(TransportVolumePath, EscapesBlanksAndRefusesAURLThatDoesNotFit) {
    VirtualCamera::Identity blank;
    blank.volumeName = "QXR CAM";
    VirtualCamera::Identity longName;
    longName.serialNumber = "QXR0000000002";
    // The scheme, /Volumes/, 110 letters and the closing slash already make 127 characters. With
    // the terminator that fills the 128-byte buffer, so a folder in front of /Volumes makes it too
    // long.
    longName.volumeName = std::string(110, 'V');
    SimulatedHost host;
    host.loadDriver();
    host.plug(std::make_shared<VirtualCamera>(blank));
    host.plug(std::make_shared<VirtualCamera>(longName));
    char buffer[128];
    // The name is accepted without /dev/ here, while the test above passes it with the prefix.
    ASSERT_TRUE(volumePathForBSDName("disk4s1", buffer));
    EXPECT_TRUE(std::string(buffer).ends_with("/Volumes/QXR%20CAM/"));
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_FALSE(volumePathForBSDName("disk5s1", buffer));
    // The URL is refused as a whole: no shortened path is left behind that could point to another
    // folder.
    EXPECT_EQ(buffer[0], 'x');
}

}  // namespace
