/*
 * Sends vendor commands to a simulated camera through the driver's synchronous call, and checks
 * the replies, the timing and the camera's place on the bus. A test sets up the camera's script,
 * mute switch or firmware first, then sends commands through one transfer helper, on which the
 * write and status helpers are built. Time is the shared Clock, which the tests move on by
 * sleeping on it, so durations can be compared exactly.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Kernel/IOMemoryDescriptor.h"
#include "tests/fixtures/SimulatedCameraFixture.h"

#include <gtest/gtest.h>

#include <array>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives the camera through its driver, as the user client does.
class VirtualCameraTest : public SimulatedCameraFixture {
protected:
    // The descriptor covers the caller's buffer in place, and the buffer's size is also the length
    // given to the driver. Direction is seen from the host: a write sends the bytes out, and any
    // other kind fills them in. OSNoRetain makes the pointer take over the reference that
    // withAddressRange returned, so it is released once on return.
    IOReturn transfer(TWKKind kind, UInt8 code, Bytes& bytes, UInt8 subcommand, UInt8 selector) {
        OSSharedPtr<IOMemoryDescriptor> md(
            IOMemoryDescriptor::withAddressRange(reinterpret_cast<mach_vm_address_t>(bytes.data()), bytes.size(),
                                                 kind == TWKKindWrite ? kIODirectionOut : kIODirectionIn,
                                                 &Task::kernel()),
            OSNoRetain);
        return driver()->TWKSyncIO(kind, md.get(), code, static_cast<UInt32>(bytes.size()), subcommand, selector);
    }

    // A failed ASSERT_EQ leaves only this helper: the calling test records the failure and goes on
    // with its next line.
    void write(UInt8 code) {
        Bytes data(32);
        ASSERT_EQ(transfer(TWKKindWrite, code, data, 0, 4), kIOReturnSuccess);
    }

    // The words w0 and w2 of a status reply, or absent when the call failed.
    std::optional<std::array<std::uint32_t, 2>> status() {
        Bytes reply(16);
        if (transfer(TWKKindRead, 0, reply, 4, 5) != kIOReturnSuccess) return std::nullopt;
        // Takes a byte offset, not a word index, and reads the lowest byte first: 0x10, 0, 0, 0 at
        // offset 0 gives 16. The second word returned starts at byte 8.
        auto word = [&](int i) {
            return std::uint32_t{reply[i]} | std::uint32_t{reply[i + 1]} << 8 | std::uint32_t{reply[i + 2]} << 16 |
                   std::uint32_t{reply[i + 3]} << 24;
        };
        return std::array{word(0), word(8)};
    }
};

TEST_F(VirtualCameraTest, ReportsFinishedAtOnceByDefault) {
    EXPECT_EQ(status(), (std::array<std::uint32_t, 2>{16, 1}));
    write(0x30);
    EXPECT_EQ(status(), (std::array<std::uint32_t, 2>{16, 1}));
}

TEST_F(VirtualCameraTest, ACommandRunsForItsScriptedTimeOnTheClock) {
    camera->script().finishAfter(0x30, 2s);
    write(0x30);
    EXPECT_EQ(status()->at(1), 0u);
    // The two sleeps add up to exactly 2 s, so the checks around them show that the command still
    // runs 1 ms before its time and is finished at the 2000 ms mark itself.
    Clock::shared().sleepFor(1999ms);
    EXPECT_EQ(status()->at(1), 0u);
    Clock::shared().sleepFor(1ms);
    EXPECT_EQ(status()->at(1), 1u);
}

TEST_F(VirtualCameraTest, ACommandThatNeverFinishesKeepsRunning) {
    camera->script().neverFinish(0x30);
    write(0x30);
    Clock::shared().sleepFor(1h);
    EXPECT_EQ(status()->at(1), 0u);
}

TEST_F(VirtualCameraTest, TheFirstStatusWordCanBeScripted) {
    camera->script().setStatusWord0(15);
    EXPECT_EQ(status(), (std::array<std::uint32_t, 2>{15, 1}));
}

TEST_F(VirtualCameraTest, LeavesTheBusAfterTheScriptedNumberOfStatusPolls) {
    camera->script().leaveAfterStatusPolls(2);
    EXPECT_TRUE(status());
    // Settling before each check gives a pending departure the chance to happen, so the first
    // check shows that one poll is not enough rather than that the removal is late.
    host.settle();
    EXPECT_TRUE(host.isPlugged(*camera));
    EXPECT_TRUE(status());
    host.settle();
    EXPECT_FALSE(host.isPlugged(*camera));
}

// Status polls too: nothing tells the host that the camera is still there.
TEST_F(VirtualCameraTest, AMutedCameraLetsEveryCommandTimeOutUntilUnmuted) {
    camera->setMuted(true);
    Bytes data(32);
    const auto start = Clock::shared().now();
    EXPECT_EQ(transfer(TWKKindWrite, 0x30, data, 0, 4), kIOReturnError);
    EXPECT_EQ(status(), std::nullopt);
    // The write and the status poll share this minute between them. Both still reach the camera
    // and are recorded, although neither is answered.
    EXPECT_EQ(Clock::shared().now() - start, 60s);
    EXPECT_EQ(camera->received().size(), 2u);

    camera->setMuted(false);
    write(0x30);
    EXPECT_EQ(status(), (std::array<std::uint32_t, 2>{16, 1}));
}

TEST_F(VirtualCameraTest, AnswersFromItsFirmwareWhenTheScriptHasNoRule) {
    // Answers code 0x28 and declines the rest with nullopt. Below, 0x35 is answered by the script
    // and 0x77 by neither.
    struct Firmware : VendorResponder {
        std::optional<VendorAnswer> respond(const VendorCommand& command) override {
            if (command.code != 0x28) return std::nullopt;
            return VendorAnswer{VendorAnswer::Outcome::Good, {'M', 'O', 'D'}};
        }
    };
    camera->setFirmware(std::make_shared<Firmware>());
    camera->script().answer(0x35, {'1'});
    // The 0xEE filling tells an untouched buffer from one overwritten with zeros. The other two
    // start as zeros, so a three-byte answer in eight bytes leaves five zeros behind it.
    Bytes model(8), version(4), other(4, 0xEE);
    EXPECT_EQ(transfer(TWKKindRead, 0x28, model, 2, 3), kIOReturnSuccess);
    EXPECT_EQ(transfer(TWKKindRead, 0x35, version, 2, 3), kIOReturnSuccess);
    EXPECT_EQ(transfer(TWKKindRead, 0x77, other, 2, 3), kIOReturnSuccess);
    EXPECT_EQ(model, (Bytes{'M', 'O', 'D', 0, 0, 0, 0, 0}));
    EXPECT_EQ(version, (Bytes{'1', 0, 0, 0}));
    EXPECT_EQ(other, (Bytes{0xEE, 0xEE, 0xEE, 0xEE})) << "an unknown command sends no data";
    const auto commands = camera->vendorCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, VendorCommand::Kind::Read);
    EXPECT_EQ(commands[0].code, 0x28);
    EXPECT_EQ(commands[0].length, 8u);
}

}  // namespace
