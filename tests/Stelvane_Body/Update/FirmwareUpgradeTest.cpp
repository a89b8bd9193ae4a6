/*
 * Runs the firmware upgrade against a simulated camera and checks how far it got from its result,
 * the camera's volume and the commands the camera received. A test plugs a camera, selects it,
 * writes an image into a temporary folder, and flashes on a worker thread while the test's own
 * thread runs the main loop. The exchange log is cleared just before flashing, so earlier traffic
 * does not count. A separate table checks the serial number expected after an old-firmware
 * upgrade, computed from local time.
 */
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "Stelvane_Body/Update/FirmwareUpgrade.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>

using namespace std::chrono_literals;
using Result = FirmwareUpgrade::Result;

namespace {

// The procedure on one plugged camera, with an image already fetched into a folder.
class FirmwareUpgradeTest : public MaintenanceFixture {
protected:
    FirmwareImage fetched(const std::string& model) {
        const FirmwareImage image{.folder = images.path(), .fileName = "FW" + model + ".bin"};
        FileManager::defaultManager().write(image.path(), CameraFlasher::image(model, "2.0.1"));
        return image;
    }
    FirmwareUpgrade::Camera selected(const std::string& password = "") {
        // The command set and the password live in shared state, so they are put there before the
        // camera is selected. value() throws if no camera is selected, which fails the test at
        // once.
        currentCmdDic().set(commandsOf(firmware()));
        lastUnlockPassword().set(password);
        return FirmwareUpgrade::selectedCamera().value();
    }
    // Blocks a worker, as the dialog's does, while the main loop serves the registry.
    static Result flash(const FirmwareUpgrade::Camera& camera, const FirmwareImage& image) {
        // The worker stores the result while the main loop's condition polls it from this thread,
        // hence the atomic. An empty optional means flash() has not returned yet.
        std::atomic<std::optional<Result>> result;
        DispatchQueue::global().async([&] { result = FirmwareUpgrade(camera, {}).flash(image); });
        EXPECT_TRUE(MainLoop::runUntil([&] { return result.load().has_value(); }, 10min));
        return result.load().value_or(Result::started);
    }
    std::vector<std::string> writtenCommands() const {
        std::vector<std::string> names;
        // Reads and exchanges without a command name are left out; the rest keep the order in
        // which they were sent.
        for (const auto& exchange : firmware().exchanges())
            if (exchange.kind == VendorCommand::Kind::Write && exchange.command) names.push_back(*exchange.command);
        return names;
    }
    static bool wrote(const std::vector<std::string>& names, const std::string& name) {
        return std::ranges::find(names, name) != names.end();
    }

    TemporaryFolder images;
};

TEST_F(FirmwareUpgradeTest, ACameraThatCannotTakeTheImageIsNotToldToFlash) {
    const auto plugged = plugRegistered("KV7426");
    struct Case {
        const char* name;
        std::function<void(FirmwareUpgrade::Camera&, FirmwareImage&)> arrange;
        Result result;
        bool copied;
    };
    const Case cases[] = {
        {"a model without images", [](auto& camera, auto&) { camera.model = "KV9999"; }, Result::unknownModel, false},
        {"no camera under its id", [](auto& camera, auto&) { camera.uid = "GONE"; }, Result::noService, false},
        {"the image not in the folder", [](auto&, auto& image) { image.fileName = "FWmissing.bin"; },
         Result::copyFailed, false},
        {"a set without the upgrade command", [](auto& camera, auto&) { camera.commands.erase("QXR_FW_UPGRADE"); },
         Result::upgradeCommandFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto camera = selected();
        auto image = fetched("KV7426");
        // The camera and image are changed after selection, so the plugged device stays intact and
        // just the upgrade's input is wrong.
        c.arrange(camera, image);
        const auto volumeImage = host.volumeFolder(*plugged) / "FWKV7426.bin";
        // Removing the image first makes its presence afterwards evidence of this run. In the last
        // case it is expected on the volume although the upgrade command was never written:
        // copying comes before the command.
        std::filesystem::remove(volumeImage);
        firmware().clearExchanges();
        EXPECT_EQ(flash(camera, image), c.result);
        EXPECT_EQ(std::filesystem::exists(volumeImage), c.copied);
        EXPECT_FALSE(wrote(writtenCommands(), "QXR_FW_UPGRADE"));
    }
}

// A wrong password shows no storage, and the camera's record is free to go again.
TEST_F(FirmwareUpgradeTest, AnEncryptedCameraRefusingThePasswordIsLeftAsItWas) {
    const auto plugged = plugRegistered("KV7476");
    const auto camera = selected("not its password");
    firmware().clearExchanges();

    EXPECT_EQ(flash(camera, fetched("KV7476")), Result::unlockFailed);
    EXPECT_FALSE(wrote(writtenCommands(), "QXR_UNLOCK_READONLY"));
    const auto record = parametersForKey(serialOf(*plugged));
    ASSERT_TRUE(record);
    // A flag that was never set counts as not blocked.
    EXPECT_FALSE(readFields(*record, [](const DiskDriver_Parameter& r) { return r.isFWUpgradeBlock.value_or(false); }));
}

TEST(FWUpgradeSerialTest, TheSerialAfterAnOldFirmwareUpgradeComesFromTheLocalDateAndTime) {
    using namespace std::chrono;
    struct Case {
        sys_days day;
        milliseconds time;  // UTC
        minutes offset;     // of the computer's time zone
        const char* serial;
    };
    // The offset is added to the UTC time before the date is taken: 22:30 on the 16th plus 120
    // minutes is 00:30 on Sunday the 17th, and 00:00 on the 17th minus 30 minutes is 23:30 on
    // Saturday the 16th.
    const Case cases[] = {
        // Friday, 15 March 2024, 14:30:25.123 local
        {2024y / March / 15, 13h + 30min + 25s + 123ms, 60min, "F7E8759A3DF1E30"},
        // the weekday of the local date: already Sunday there
        {2024y / March / 16, 22h + 30min, 120min, "A7E876091AE8C00"},
        // still Saturday there
        {2024y / March / 17, 0h + 0min, -30min, "G7E875DB35A4400"},
        {2024y / March / 16, 23h + 59min + 59s + 999ms, 0min, "G7E875DB62CEBF0"},
    };
    for (const Case& c : cases) {
        NSTimeZone::setDefaultOffset(c.offset);
        EXPECT_EQ(FirmwareUpgrade::expectedSerialAt(NSDate(c.day + c.time)), c.serial);
    }
    // The default offset outlasts this test, so it is cleared for the tests that follow.
    NSTimeZone::setDefaultOffset(std::nullopt);
}
}  // namespace
