/*
 * Checks how a camera's firmware reads vendor command codes through the command set that its model
 * and version select. The first tests ask the responder itself which set it took and what a code
 * means there. The last one puts it into a VirtualCamera and sends SCSI blocks, to see how
 * refused, handled and unhandled codes are answered. A helper runs a block to completion and hands
 * back the result.
 */
#include "Simulator/CommandSetResponder.h"

#include "Platform/Foundation/Clock.h"
#include "Simulator/VirtualCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Phase : UInt8 { Prepare = 0x01, Read = 0x02, Write = 0x03 };

// The blocks the host's transport sends for one command and for a status poll.
SCSICommand vendorBlock(Phase phase, UInt8 code, UInt8 length) {
    SCSICommand command;
    // Sixteen bytes, of which three vary: the length at index 9, the phase at 11 and the command
    // code at 12.
    command.cdb = {0xC5, 0x07, 0, 0, 0, 0, 0, 0, 0, length, 0x02, static_cast<UInt8>(phase), code, 0, 0, 0};
    // Write alone sends data to the camera; Prepare is declared in the same direction as Read.
    command.direction = phase == Phase::Write ? kSCSIDataTransfer_FromInitiatorToTarget
                                              : kSCSIDataTransfer_FromTargetToInitiator;
    command.requestedCount = length;
    if (phase == Phase::Write) command.dataOut.assign(length, 0);
    return command;
}

SCSICommand statusBlock() {
    SCSICommand command;
    // The 0x10 at index 9 is the same 16 that requestedCount asks for, and index 11 holds 4 where
    // a command has its phase.
    command.cdb = {0xC5, 0x07, 0, 0, 0, 0, 0, 0, 0, 0x10, 0xFF, 0x04, 0, 0, 0, 0};
    command.direction = kSCSIDataTransfer_FromTargetToInitiator;
    command.requestedCount = 16;
    return command;
}

SCSIResult run(VirtualCamera& camera, const SCSICommand& command) {
    SCSIResult result;
    bool completed = false;
    // The callback writes into local variables, so execute() must call it before returning; the
    // flag proves that it did.
    camera.execute(command, [&](SCSIResult r) {
        result = std::move(r);
        completed = true;
    });
    EXPECT_TRUE(completed);
    return result;
}

bool reportsFinished(VirtualCamera& camera) {
    const SCSIResult status = run(camera, statusBlock());
    // The size is checked first so that the indexes exist. The first byte repeats the length, 16,
    // and a 1 at index 8 means finished.
    return status.dataIn.size() == 16 && status.dataIn[0] == 16 && status.dataIn[8] == 1;
}

TEST(CommandSetResponder, TakesTheSetItsFirmwareSpeaks) {
    EXPECT_EQ(CommandSetResponder::forCamera("QXRAL", "1.4.00")->setName(), "QXRALCmd_1");
    EXPECT_EQ(CommandSetResponder::forCamera("KV7434", "1.0.0")->setName(), "KV7434Cmd_1");
    EXPECT_EQ(CommandSetResponder::forCamera("QXREMV", "1.10.01")->setName(), "QXREMVCmd_5");
    // A version older than the model's first set still gives a responder, but one that knows no
    // code.
    const auto setless = CommandSetResponder::forCamera("QXREMV", "0.9.0");
    EXPECT_EQ(setless->commandFor(0x60), std::nullopt);  // QXR_STATUS in every set of its plan
}

TEST(CommandSetResponder, ReadsEachCodeThroughItsOwnSet) {
    struct Case {
        const char* set;
        int code;
        const char* command;  // nullptr: not a code of the set
    };
    // The code 0x29 appears with two meanings, and 0x82 likewise, because a code says nothing
    // without its set.
    const Case cases[] = {
        {"QXRALCmd_1", 0x29, "QXR_STATUS"},
        {"KV7434Cmd_1", 0x29, "QXR_GPS"},
        {"QXRALCmd_1", 0x05, "QXR_REBOOT"},       // its alias QXR_FW_UPGRADE means the same
        {"QXREMVCmd_3", 0x82, "QXR_LOCKABLE"},    // ... as QXR_IS_ENCRYPT does here
        {"QXREMVCmd_1", 0x82, "QXR_IS_ENCRYPT"},  // an alias whose code the set has no entry for
        {"QXREMVCmd_1", 0x7F, "QXR_FW_UPGRADE"},
        {"KV7429Cmd_0", 0x4D, "QXR_REBOOT"},
        {"QXRALCmd_1", 0x0E, nullptr},            // another plan's probe
        {"QXRALCmd_1", 0x5E, nullptr},
        {"QXREMVCmd_0", 0x5E, nullptr},           // no such set: no code at all
    };
    for (const Case& c : cases) {
        // Built from the set's name alone, so no model or version takes part in the choice.
        const auto command = CommandSetResponder(c.set).commandFor(static_cast<std::uint8_t>(c.code));
        if (c.command) EXPECT_EQ(command, std::optional<std::string>(c.command)) << c.set << " " << c.code;
        else EXPECT_EQ(command, std::nullopt) << c.set << " " << c.code;
    }
}

TEST(CommandSetResponder, RefusesAForeignCodeAndReportsItFinishedAtOnce) {
    auto firmware = CommandSetResponder::forCamera("QXRAL", "1.4.00");
    const std::vector<UInt8> uid{'C', 'A', 'M', '0', '1', '2', '3', '4', '5', '6', '7', '8'};
    // The handler captures uid by reference, so the vector has to outlive the firmware's use of
    // it.
    firmware->on("QXR_UID", [&](const VendorCommand&) { return VendorAnswer{.data = uid}; });
    VirtualCamera camera;
    camera.setFirmware(firmware);
    const auto start = Clock::shared().now();

    // 0x0E is no code of QXRALCmd_1, the set that 1.4.00 selects, so all three phases have to be
    // refused.
    for (Phase phase : {Phase::Prepare, Phase::Read, Phase::Write})
        EXPECT_EQ(run(camera, vendorBlock(phase, 0x0E, 32)).status, kSCSITaskStatus_CHECK_CONDITION);
    // A refused command leaves no work behind, so a host that polls afterwards is not kept
    // waiting.
    EXPECT_TRUE(reportsFinished(camera));

    const SCSIResult answered = run(camera, vendorBlock(Phase::Read, 0x34, 200));
    EXPECT_EQ(answered.status, kSCSITaskStatus_GOOD);
    // The read asked for 200 bytes and gets the 12 of the uid: the answer is not padded to the
    // requested length.
    EXPECT_EQ(answered.dataIn, uid);
    // A code of the set without a handler differs from a foreign one: it is accepted with GOOD and
    // brings no data.
    const SCSIResult unhandled = run(camera, vendorBlock(Phase::Read, 0x28, 200));  // QXR_MODEL
    EXPECT_EQ(unhandled.status, kSCSITaskStatus_GOOD);
    EXPECT_TRUE(unhandled.dataIn.empty());
    EXPECT_TRUE(reportsFinished(camera));
    // The clock has not moved, so neither the refusals nor the answers cost simulated time.
    EXPECT_EQ(Clock::shared().now(), start);
}

}  // namespace
