/*
 * Runs ResetAll against a virtual camera and checks its result, the commands the camera received
 * and that the camera's record is no longer blocked afterwards. cameraOf() builds the input from
 * the registry, a row's arrange function alters it or scripts the camera, and run() executes the
 * procedure on a worker while the test thread turns the main loop. The rows of a camera test share
 * one camera, so scripts, format time and password are put back between them. The firmware limits
 * are tested apart, without a camera.
 */
#include "Platform/Foundation/MainLoop.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "Stelvane_Body/Tools/ResetAll.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr const char* kProtectedPassword = "Velmora1";  // the protected profiles' password

// The procedure on one plugged camera, as its record gave it.
class ResetAllTest : public MaintenanceFixture {
protected:
    using Result = ResetAll::Result;

    // No set is selected: the run goes by the camera's own.
    ResetAll::Camera cameraOf(const VirtualCamera& plugged) const {
        currentCmdDic().set({});
        const auto record =
            readFields(*parametersForKey(serialOf(plugged)), [](const DiskDriver_Parameter& r) { return r; });
        // The fields are dereferenced unchecked, so the camera must be registered with its record
        // filled in. isKV7429 is left at its default; a row that needs it sets it.
        return {.uid = *record.UID,
                .service = DriverService::find(*record.UID),
                .commands = commandsOf(firmware()),
                .key = serialOf(plugged),
                .encrypted = *record.isDeviceEncryption,
                .model = *record.ModelName,
                .firmwareNumber = *record.FWVersionNumber};
    }
    // Blocks a worker, as the dialog's does, while the main loop serves the registry;
    // counts the format choices asked for.
    Result run(ResetAll::Camera camera, FormatMode chosen = FormatMode::fast) {
        std::atomic<std::optional<Result>> result;
        DispatchQueue::global().async([&] {
            result = ResetAll(std::move(camera), [&] {
                         ++choicesAsked;
                         return chosen;
                     }).run();
        });
        EXPECT_TRUE(MainLoop::runUntil([&] { return result.load().has_value(); }, 10min));
        return result.load().value_or(Result::rebootDue);
    }
    // A camera without a record, or a record whose flag was not set, counts as not blocked.
    static bool isFormatBlocked(const VirtualCamera& plugged) {
        const auto record = parametersForKey(serialOf(plugged));
        return record && readFields(*record, [](const DiskDriver_Parameter& r) { return r.isFormatBlock.value_or(false); });
    }
    std::size_t readsOf(std::uint8_t code) const {
        return std::ranges::count_if(firmware().exchanges(), [code](const CameraFirmware::Exchange& exchange) {
            return exchange.kind == VendorCommand::Kind::Read && exchange.code == code;
        });
    }

    // Atomic because the choice callback belongs to a run on a worker, while the test thread
    // resets and reads the count.
    std::atomic<int> choicesAsked = 0;
};

TEST(ResetAllFirmwareTables, TheExplicitFormatAndTheFactoryPasswordEndAtTheirFirmwareNumbers) {
    struct Case {
        const char* model;
        std::int64_t firmware;
        bool format;
        bool factoryPassword;
    };
    // Rows sit on both sides of a limit. QXRDU needs the format up to 10199 and the factory
    // password up to 10500, so from 10200 to 10500 it needs the password without the format. QXRAL
    // at 10499 needs the format but no factory password, so neither answer can be derived from the
    // other.
    const Case cases[] = {
        {"QXRAL", 10499, true, false},   {"QXRAL", 10500, false, false}, {"QXRDU", 10199, true, true},
        {"QXRDU", 10200, false, true},   {"QXRDU", 10500, false, true},  {"QXRDU", 10501, false, false},
        {"QXRIS", 10299, true, true},    {"QXRIS", 10300, false, true},  {"QXRIS", 10602, false, true},
        {"QXRIS", 10603, false, false},  {"QXREMV", 10700, false, true}, {"QXREMV", 10701, false, false},
        {"QXRKEV", 10000, false, false}, {"QXRALW", 1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResetAll::needsFormat(c.model, c.firmware), c.format) << c.model << " " << c.firmware;
        EXPECT_EQ(ResetAll::needsFactoryPassword(c.model, c.firmware), c.factoryPassword)
            << c.model << " " << c.firmware;
    }
}

// Each way the erase can end, on a camera whose firmware erases by itself
// unless the camera's values say otherwise. The record is let go on every
// ending and the reboot is left to the caller.
TEST_F(ResetAllTest, EachStepOfTheEraseEndsTheRunWithItsResult) {
    using Payloads = std::vector<std::vector<std::uint8_t>>;
    struct Case {
        const char* name;
        // Called after cameraOf(), so its changes override what the record gave. It may also
        // script the camera or its firmware, which the end of the loop has to undo.
        std::function<void(ResetAll::Camera&)> arrange;
        Result result;
        std::size_t resetAllsSent;
        Payloads formats;  // the format commands sent, each payload's first byte
    };
    const auto plugged = plugRegistered("QXRKEV");
    const auto commands = commandsOf(firmware());
    // Changes just the values handed to the procedure; the plugged camera stays a QXRKEV. 10499 is
    // the last QXRAL number that needs the explicit format.
    const auto olderFirmware = [](ResetAll::Camera& camera) {
        camera.model = "QXRAL";
        camera.firmwareNumber = 10499;
    };
    // A refused command still counts as sent, since the camera received it: a refused reset all
    // gives 1, a missing one 0, with the same result. QXR_FORMAT_1 has two uses: written it starts
    // a format, read it gives the format state. Erasing it on firmware that formats by itself
    // therefore leaves the end of the erase unknown, and the run ends as eraseUnfinished.
    const Case cases[] = {
        {"an erase the camera reports done", [](auto&) {}, Result::rebootDue, 1, {}},
        {"no service", [](auto& camera) { camera.service.reset(); }, Result::noService, 0, {}},
        {"a set without the reset all", [](auto& camera) { camera.commands.erase("QXR_RESETALL"); },
         Result::resetAllRefused, 0, {}},
        {"a refused reset all", [&](auto&) { plugged->script().reject(commands.at("QXR_RESETALL")); },
         Result::resetAllRefused, 1, {}},
        {"firmware that needs the format", olderFirmware, Result::rebootDue, 1, {{1}}},
        {"a KV7429's full format",
         [&](auto& camera) {
             olderFirmware(camera);
             camera.isKV7429 = true;
         },
         Result::rebootDue, 1, {{static_cast<std::uint8_t>(FormatMode::full)}}},
        {"a refused format",
         [&](auto& camera) {
             olderFirmware(camera);
             plugged->script().reject(commands.at("QXR_FORMAT_1"));
         },
         Result::formatFailed, 1, {{1}}},
        {"an erase that never finishes", [&](auto&) { firmware().security().setFormatTime(std::nullopt); },
         Result::eraseUnfinished, 1, {}},
        {"a set without the format state", [](auto& camera) { camera.commands.erase("QXR_FORMAT_1"); },
         Result::eraseUnfinished, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two separate records are emptied: readsOf() counts in the firmware's exchanges,
        // writesOf() in what the camera received.
        firmware().clearExchanges();
        plugged->clearReceived();
        ResetAll::Camera camera = cameraOf(*plugged);
        c.arrange(camera);
        // Worked out here because the camera is moved into the run below and its model and
        // commands cannot be relied on after that.
        const bool explicitFormat = ResetAll::needsFormat(camera.model, camera.firmwareNumber);
        const bool canAskState = camera.commands.contains("QXR_FORMAT_1");
        choicesAsked = 0;
        EXPECT_EQ(run(std::move(camera), FormatMode::full), c.result);
        EXPECT_EQ(writesOf(*plugged, commands.at("QXR_RESETALL")).size(), c.resetAllsSent);
        Payloads formats;
        for (const auto& payload : writesOf(*plugged, commands.at("QXR_FORMAT_1"))) formats.push_back({payload.at(0)});
        EXPECT_EQ(formats, c.formats);
        EXPECT_EQ(choicesAsked, explicitFormat ? 1 : 0) << "asked only for the format it is sent with";
        if (!canAskState) {
            EXPECT_EQ(readsOf(commands.at("QXR_FORMAT_1")), 0u);
        }
        EXPECT_TRUE(writesOf(*plugged, commands.at("QXR_REBOOT")).empty()) << "the reboot is the caller's";
        EXPECT_FALSE(isFormatBlocked(*plugged)) << "the record is let go again";
        plugged->script().clear();
        // The row with the endless erase took the format time away; without this a row after it
        // would wait for an end that does not come.
        firmware().security().setFormatTime(CameraSecurity::kFormatTime);
    }
}

// What the camera reports after the erase decides, not its record from
// before the run: older firmware back protected by its factory password is
// opened with it (even when its record said no password); one that no
// factory password of its firmware opens is left for the caller not to reboot.
TEST_F(ResetAllTest, ACameraStillProtectedAfterTheEraseIsOpenedByItsFactoryPasswordOrFails) {
    struct Case {
        const char* name;
        std::function<void(ResetAll::Camera&)> arrange;
        Result result;
        std::size_t factoryPasswordsSent;
    };
    const auto plugged = plugRegistered("QXRDU-factory-password");
    reEnumerator.rebootWheneverLeaving(plugged, CameraSecurity::kReEnumerationTime);
    const auto commands = commandsOf(firmware());
    // Taken before the first run, so the search at the end covers the log output of all the cases.
    const auto sinks = everyLogSink();
    // 10501 is the first QXRDU number without a factory password, so that row ends as
    // stillProtected with nothing sent. In the last row the answer to the password check is
    // refused and no lockable write follows: the factory password is checked before it is used to
    // lift the protection.
    const Case cases[] = {
        {"firmware with a factory password", [](auto&) {}, Result::rebootDue, 1},
        {"a record that says no password", [](auto& camera) { camera.encrypted = false; }, Result::rebootDue, 1},
        {"firmware with no factory password", [](auto& camera) { camera.firmwareNumber = 10501; },
         Result::stillProtected, 0},
        {"a set without the lockable command", [](auto& camera) { camera.commands.erase("QXR_LOCKABLE"); },
         Result::stillProtected, 0},
        {"a factory password the camera does not take",
         [&](auto&) { plugged->script().reject(commands.at("QXR_GET_PWDCHECK")); }, Result::factoryPasswordFailed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that lifted the protection sends the camera off the bus for a while. cameraOf()
        // needs its record, so the next case waits until it is registered again.
        ASSERT_TRUE(MainLoop::runUntil([&] { return isRegistered(serialOf(*plugged)); }, 60s));
        // Protects the camera anew, since a case that ended in rebootDue left it open.
        firmware().security().setPassword(kProtectedPassword);
        plugged->clearReceived();
        ResetAll::Camera camera = cameraOf(*plugged);
        c.arrange(camera);
        EXPECT_EQ(run(std::move(camera)), c.result);
        EXPECT_EQ(firmware().security().isEncrypted(), c.result != Result::rebootDue);
        const auto lockable = writesOf(*plugged, commands.at("QXR_LOCKABLE"));
        ASSERT_EQ(lockable.size(), c.factoryPasswordsSent);
        // The password is followed by zeros in the payload, so the text up to the first zero is
        // compared; with no zero in it, the whole payload would be.
        for (const auto& payload : lockable)
            EXPECT_EQ(std::string(payload.begin(), std::ranges::find(payload, std::uint8_t{0})),
                      AppConfiguration::shared().factoryDefaultPassword);
        EXPECT_TRUE(writesOf(*plugged, commands.at("QXR_REBOOT")).empty());
        EXPECT_FALSE(isFormatBlocked(*plugged));
        plugged->script().clear();
    }
    for (const auto& sink : sinks)
        EXPECT_FALSE(sink->contains(AppConfiguration::shared().factoryDefaultPassword)) << "a password reached a log";
}

}  // namespace
