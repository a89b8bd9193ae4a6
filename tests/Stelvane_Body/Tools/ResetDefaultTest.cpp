/*
 * Runs ResetDefault directly, with no dialog around it, against a virtual camera and checks the
 * result it returns together with the vendor commands the camera received. One test goes through
 * the answers that end a run, the other settles whose command set decides on the battery reset. In
 * both, a procedure is built from the camera's UID, a driver service and a command dictionary,
 * then run with the encryption flag and a password. The camera's recorded writes tell a refused
 * command from one that was not sent.
 */
#include "Stelvane_Body/Tools/ResetDefault.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"

namespace {

constexpr const char* kKevPassword = "Velmora1";  // the protected profile's password

class ResetDefaultTest : public MaintenanceFixture {};

TEST_F(ResetDefaultTest, EachCameraAnswerEndsTheRunWithItsResult) {
    using Result = ResetDefault::Result;
    struct Case {
        const char* name;
        bool encrypted;
        const char* password;
        bool withService;
        const char* rejected;  // a command the camera refuses, or none
        const char* dropped;   // a command missing from the set, or none
        Result result;
        // Counts QXR_RESET writes that reached the camera, refused ones included: a refused reset
        // gives 1, a set without the command gives 0.
        std::size_t resetsSent;
    };
    const Case cases[] = {
        {"the right password", true, kKevPassword, true, nullptr, nullptr, Result::rebootDue, 1},
        {"no password to check", false, "", true, nullptr, nullptr, Result::rebootDue, 1},
        {"a wrong password", true, "Wrong0001", true, nullptr, nullptr, Result::wrongPassword, 0},
        {"no service", true, kKevPassword, false, nullptr, nullptr, Result::noService, 0},
        {"a refused reset", true, kKevPassword, true, "QXR_RESET", nullptr, Result::resetRefused, 1},
        {"a set without the reset", false, "", true, nullptr, "QXR_RESET", Result::resetRefused, 0},
    };
    const auto camera = plugRegistered("QXRKEV");
    const auto commands = commandsOf(firmware());
    const std::string uid =
        *readFields(*parametersForKey(serialOf(*camera)), [](const DiskDriver_Parameter& r) { return r.UID; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandDictionary set = arrangeCase(*camera, commands, c.rejected, c.dropped);
        // A default-constructed service stands for a camera whose driver is not found; the run
        // must then end before the reset is sent.
        DriverService service = c.withService ? DriverService::find(uid) : DriverService();
        ResetDefault procedure({uid, std::move(service), set});
        EXPECT_EQ(procedure.run(c.encrypted, c.password), c.result);
        // The code comes from the full set, not from `set`, because one case has removed QXR_RESET
        // from the latter.
        EXPECT_EQ(writesOf(*camera, commands.at("QXR_RESET")).size(), c.resetsSent);
        EXPECT_TRUE(writesOf(*camera, commands.at("QXR_REBOOT")).empty()) << "the reboot is the caller's";
        // The camera is shared by the cases, so a refusal scripted for one must not reach the
        // next.
        camera->script().clear();
    }
}

TEST_F(ResetDefaultTest, TheBatteryResetFollowsTheCamerasOwnSetNotTheSelectedOne) {
    struct Case {
        const char* name;
        bool inCameraSet;
        bool inSelectedSet;
        std::size_t batteryResetsSent;
    };
    const Case cases[] = {
        {"only the camera's set has it", true, false, 1},
        {"only the selected camera's set has it", false, true, 0},
    };
    const auto camera = plugRegistered("QXRKEV");
    const std::string uid =
        *readFields(*parametersForKey(serialOf(*camera)), [](const DiskDriver_Parameter& r) { return r.UID; });
    // Taken from the KV7429's dictionary because emplace below adds an entry only where it is
    // absent: the second case expects 0 battery resets, which holds only if the QXRKEV's own set
    // lacks the command.
    const std::uint8_t batteryReset = QXRCommand::commandDictionary("KV7429Cmd_0")->at("QXR_BATTERY_RESET");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->clearReceived();
        // Two equal copies, so after the emplace they differ in the battery reset alone and the
        // count can only come from that difference.
        CommandDictionary own = commandsOf(firmware()), selected = own;
        (c.inCameraSet ? own : selected).emplace("QXR_BATTERY_RESET", batteryReset);
        currentCmdDic().set(selected);
        ResetDefault procedure({uid, DriverService::find(uid), own});
        EXPECT_EQ(procedure.run(false, ""), ResetDefault::Result::rebootDue);
        EXPECT_EQ(writesOf(*camera, batteryReset).size(), c.batteryResetsSent);
    }
}

}  // namespace
