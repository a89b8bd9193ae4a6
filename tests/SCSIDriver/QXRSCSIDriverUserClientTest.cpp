/*
 * Exercises the user client as an application does: open a connection to the service, make it the
 * driver's one open client with selector 0, then call the data selectors through
 * IOConnectCallMethod. A call has to fit the method table and come from the client that has the
 * driver open before it reaches the camera, and the tests break these conditions one at a time.
 * Others follow the ways a connection ends, by close, unplugging or the death of its task, and
 * count client instances and handles to see what stays behind.
 */
#include "Platform/Foundation/LogCapture.h"
#include "Platform/IOKit/IOKitLib.h"
#include "Platform/IOKit/IOObjectTable.h"
#include "SCSIDriver/QXRSCSIDriverUserClient.h"
#include "tests/fixtures/SimulatedCameraFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Structure = std::array<std::uint8_t, 256>;

class UserClientTest : public SimulatedCameraFixture {
protected:
    // Runs after the base fixture's constructor, so handles taken there are part of the baseline
    // and a later equal count means the test left none of its own.
    UserClientTest() { baselineHandles = IOObjectLiveHandleCount(); }

    io_connect_t connect(task_t task = mach_task_self()) {
        io_connect_t connection = 0;
        EXPECT_EQ(IOServiceOpen(service, task, 0, &connection), kIOReturnSuccess);
        return connection;
    }

    // outputSize goes in as the capacity and is overwritten with the size returned, but only in
    // this parameter's copy. A given output must hold outputSize bytes. The 0x5A filling lets a
    // test recognise its input at the camera.
    static kern_return_t call(io_connect_t connection, std::uint32_t selector, std::vector<std::uint64_t> scalars,
                              std::size_t inputSize = 0, std::size_t outputSize = 0, std::uint8_t* output = nullptr) {
        std::vector<std::uint8_t> input(inputSize, 0x5A);
        std::vector<std::uint8_t> ownOutput(outputSize);
        return IOConnectCallMethod(connection, selector, scalars.data(), static_cast<std::uint32_t>(scalars.size()),
                                   input.empty() ? nullptr : input.data(), input.size(), nullptr, nullptr,
                                   output ? output : ownOutput.data(), &outputSize);
    }

    static kern_return_t open(io_connect_t connection) { return call(connection, 0, {}); }

    static kern_return_t read(io_connect_t connection, std::uint64_t code, std::uint64_t length, Structure& output,
                              std::uint64_t subcommand = 2) {
        return call(connection, 3, {code, length, subcommand}, 0, output.size(), output.data());
    }

    static int userClients() { return com_velmora_driver_QXRSCSIDriverUserClient::gMetaClass.getInstanceCount(); }

    LogCapture kernelLog{LogChannel::Kernel};
    std::size_t baselineHandles = 0;
};

TEST_F(UserClientTest, CallsThatDoNotFitTheTableAreRefusedBeforeTheAction) {
    const io_connect_t connection = connect();
    ASSERT_EQ(open(connection), kIOReturnSuccess);
    struct Case {
        std::uint32_t selector;
        std::vector<std::uint64_t> scalars;
        std::size_t input, output;
    };
    // Each row misses the table by one thing: selector 3 with two scalars instead of three, then
    // with 255 output bytes instead of 256; selector 4 with 255 input bytes, then with one scalar
    // instead of two; selector 5 with 257 output bytes; selector 0 with a scalar it does not take.
    const std::vector<Case> cases = {
        {3, {0x0E, 20}, 0, 256}, {3, {0x0E, 20, 2}, 0, 255}, {4, {0x30, 4}, 255, 0},
        {4, {0x30}, 256, 0},     {5, {0, 16, 4}, 0, 257},    {0, {1}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(connection, c.selector, c.scalars, c.input, c.output), kIOReturnBadArgument)
            << "selector " << c.selector;
    }
    EXPECT_EQ(call(connection, 6, {}), kIOReturnUnsupported);
    EXPECT_EQ(kernelLog.count("::TWKIO("), 0u);
    EXPECT_TRUE(camera->received().empty());
    IOServiceClose(connection);
}

TEST_F(UserClientTest, ADataCallBeforeTheOpenIsNotOpen) {
    const io_connect_t connection = connect();
    Structure output{};
    EXPECT_EQ(read(connection, 0x0E, 16, output), kIOReturnNotOpen);
    EXPECT_TRUE(camera->received().empty());
    IOServiceClose(connection);
}

TEST_F(UserClientTest, OneClientAtATimeHasTheDriverOpen) {
    const io_connect_t first = connect();
    const io_connect_t second = connect();
    EXPECT_EQ(open(first), kIOReturnSuccess);
    // The open is exclusive even against its own holder, so a second open on the same connection
    // fails too.
    EXPECT_EQ(open(first), kIOReturnExclusiveAccess);
    EXPECT_EQ(open(second), kIOReturnExclusiveAccess);
    Structure output{};
    EXPECT_EQ(read(second, 0x0E, 16, output), kIOReturnNotOpen);
    IOServiceClose(first);
    EXPECT_EQ(open(second), kIOReturnSuccess) << "closing the connection gave up the open";
    IOServiceClose(second);
}

TEST_F(UserClientTest, AReadFillsTheAnswerAndZeroesTheRestEvenWhenItFails) {
    camera->script().answer(0x0E, std::vector<std::uint8_t>(16, 0xAB));
    camera->script().reject(0x34);
    const io_connect_t connection = connect();
    ASSERT_EQ(open(connection), kIOReturnSuccess);
    Structure output;
    // Filling with 0xFF first proves that the zeroes after byte 15, and all 256 after the failure,
    // were written by the call.
    output.fill(0xFF);
    EXPECT_EQ(read(connection, 0x0E, 16, output), kIOReturnSuccess);
    Structure expected{};
    std::fill_n(expected.begin(), 16, 0xAB);
    EXPECT_EQ(output, expected);
    output.fill(0xFF);
    EXPECT_EQ(read(connection, 0x34, 16, output), kIOReturnError);
    EXPECT_EQ(output, Structure{});
    IOServiceClose(connection);
}

TEST_F(UserClientTest, KeepsTheLowBitsOfTheScalarsAndRefusesMoreThan256Bytes) {
    const io_connect_t connection = connect();
    ASSERT_EQ(open(connection), kIOReturnSuccess);
    // 300 exceeds the 256-byte structure and is refused whole, not cut to its low byte 44. The
    // code is cut: 0x130 arrives as 0x30, while the log still shows all of it as 304. Of the 256
    // input bytes only the 4 asked for go out.
    EXPECT_EQ(call(connection, 4, {0x130, 300}, 256), kIOReturnBadArgument);
    EXPECT_TRUE(camera->received().empty());
    EXPECT_EQ(call(connection, 4, {0x130, 4}, 256), kIOReturnSuccess);
    const auto sent = camera->vendorCommands().back();
    EXPECT_EQ(sent.code, 0x30);
    EXPECT_EQ(sent.data, (std::vector<std::uint8_t>{0x5A, 0x5A, 0x5A, 0x5A}));
    EXPECT_TRUE(kernelLog.contains("sWrite argument = 304 4\n"));
    IOServiceClose(connection);
}

TEST_F(UserClientTest, ClosingTheConnectionClosesAndTerminatesTheClient) {
    const io_connect_t connection = connect();
    ASSERT_EQ(open(connection), kIOReturnSuccess);
    EXPECT_TRUE(kernelLog.contains("com_velmora_driver_QXRSCSIDriverUserClient["));
    EXPECT_TRUE(kernelLog.contains("]::initWithTask("));
    EXPECT_TRUE(kernelLog.contains("]::externalMethod(0, "));
    EXPECT_EQ(IOServiceClose(connection), kIOReturnSuccess);
    for (const char* line : {"]::clientClose()\n", "]::closeUserClient()\n", "]::terminate(0)\n", "]::stop(0x",
                             "]::finalize(0)\n"}) {
        EXPECT_TRUE(kernelLog.contains(line)) << line;
    }
    EXPECT_FALSE(kernelLog.contains("terminate() failed."));
    EXPECT_FALSE(driver()->isOpen());
    EXPECT_EQ(userClients(), 0);
    EXPECT_EQ(IOObjectLiveHandleCount(), baselineHandles);
}

TEST_F(UserClientTest, UnpluggingDuringAConnectionClosesItAndLaterCallsAreNotAttached) {
    const io_connect_t connection = connect();
    ASSERT_EQ(open(connection), kIOReturnSuccess);
    host.unplug(*camera);
    EXPECT_TRUE(kernelLog.contains("]::willTerminate(0x"));
    EXPECT_TRUE(kernelLog.contains("]::didTerminate(0x"));
    Structure output{};
    // The connection handle outlives the driver: calls through it fail as not attached rather than
    // not open, and it still has to be closed.
    EXPECT_EQ(read(connection, 0x0E, 16, output), kIOReturnNotAttached);
    EXPECT_EQ(open(connection), kIOReturnNotAttached);
    IOServiceClose(connection);
    EXPECT_EQ(userClients(), 0);
}

TEST_F(UserClientTest, OnlyATaskWithTheEntitlementMayOpen) {
    // None of the three qualifies: no entitlement at all, the superuser flag without it, and the
    // entitlement with the text "yes" where the boolean true is needed.
    Task unsigned_;
    Task superuser(PropertyTable{}, true);
    Task wrongValue(PropertyTable{{kQXRUserClientEntitlement, "yes"}});
    for (Task* task : {&unsigned_, &superuser, &wrongValue}) {
        io_connect_t connection = 0;
        EXPECT_EQ(IOServiceOpen(service, task, 0, &connection), kIOReturnNotPermitted);
        EXPECT_EQ(connection, 0u);
    }
    EXPECT_EQ(userClients(), 0);
    EXPECT_EQ(IOObjectLiveHandleCount(), baselineHandles);
    EXPECT_EQ(IOServiceOpen(service, mach_task_self(), 0, nullptr), kIOReturnBadArgument);
}

TEST_F(UserClientTest, AnEndedTaskGivesUpItsOpen) {
    Task other(PropertyTable{{kQXRUserClientEntitlement, true}});
    const io_connect_t connection = connect(&other);
    ASSERT_EQ(open(connection), kIOReturnSuccess);
    // One handle, the connection, belonged to the task; nobody closes it, so the open must be
    // given up through clientDied().
    EXPECT_EQ(IOObjectTable::shared().endTask(&other), 1u);
    EXPECT_TRUE(kernelLog.contains("]::clientDied()\n"));
    EXPECT_FALSE(driver()->isOpen());
    EXPECT_EQ(userClients(), 0);
}

}  // namespace
