/*
 * Drives the dialog that sets the selected camera's clock from the computer, against simulated
 * cameras. The tests register cameras, call open, and check what the dialog showed, which commands
 * reached the cameras and which settings events were logged. The computer's date and time zone are
 * process-wide state, so the fixture pins both before a test and releases them afterwards. Cameras
 * that should take part are registered before open, because the dialog begins its work without a
 * further click.
 */
#include "Stelvane_Body/Settings/SyncTimeViewController.h"

#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Stelvane_Body/Settings/SyncTimeWindowController.h"
#include "CameraProtocol/TIME_ZONE.h"
#include "tests/Stelvane_Body/Settings/SettingsDialogFixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// What the dialog showed.
struct Shown {
    std::string workingMessage;
    // The three flags start at the opposite of what the success test expects, so a callback that
    // did not run shows up as a failure there.
    bool workingSpinner = false;
    bool workingOK = true;
    std::string title;
    std::string message;
    std::shared_ptr<const NSImage> image;
    bool spinner = true;
};

// The computer at 1 May 2024 13:45:07 local time, UTC+02:00.
class SyncTimeDialogTest : public SettingsDialogTest {
protected:
    void SetUp() override {
        SettingsDialogTest::SetUp();
        startComputerClock();
        NSTimeZone::setDefaultOffset(2h);
    }
    static void startComputerClock() {
        // The shared clock's present reading is subtracted so that start date plus reading comes
        // to 11:45:07 UTC, however far the clock has run. With the two-hour offset that is
        // 13:45:07 local time.
        NSDate::setStartDate(sys_days(2024y / May / 1) + 11h + 45min + 7s - Clock::shared().now());
    }
    void TearDown() override {
        NSDate::setStartDate(std::nullopt);
        NSTimeZone::setDefaultOffset(std::nullopt);
        SettingsDialogTest::TearDown();
    }
    // Opens the dialog, waits for its result and presses OK.
    Shown open(const std::string& screen, const std::function<void()>& whileWorking = {}) {
        Shown shown;
        // The callbacks follow the dialog in time: the first sees it at work, the second takes a
        // visible OK button as the sign that the result is up, and the third reads the result and
        // closes the dialog.
        runDialog<SyncTimeViewController>(
            SyncTimeWindowController::kIdentifier,
            [&](SyncTimeViewController& dialog) {
                shown.workingMessage = dialog.SyncTimeMessage->text().toStdString();
                shown.workingSpinner = !dialog.SyncTimeProgress->isHidden() && dialog.SyncTimeProgress->isAnimating();
                shown.workingOK = !dialog.buttonOK->isHidden();
                saveScreen(*dialog.window(), "SyncTime-working-" + screen);
                // Runs after the working state is recorded, so whatever it disturbs can only
                // change the result.
                if (whileWorking) whileWorking();
            },
            [](SyncTimeViewController& dialog) { return !dialog.buttonOK->isHidden(); },
            [&](SyncTimeViewController& dialog, NSWindow& window) {
                shown.title = dialog.SyncTimeTitle->text().toStdString();
                shown.message = dialog.SyncTimeMessage->text().toStdString();
                // A hidden image is recorded as null, so a leftover icon in a hidden view does not
                // count as shown.
                shown.image = dialog.SyncTimeImage->isHidden() ? nullptr : dialog.SyncTimeImage->image();
                shown.spinner = !dialog.SyncTimeProgress->isHidden();
                saveScreen(window, "SyncTime-" + screen);
                dialog.buttonOK->click();
            });
        return shown;
    }
};

TEST_F(SyncTimeDialogTest, SetsTheSelectedCameraAndShowsItsClock) {
    const struct {
        const char* profile;
        Strings writes;
    } cases[] = {
        {"QXRAL", {"QXR_SYNCDATE", "QXR_SYNCTIME"}},
        {"QXREMV", {"QXR_SYNC_DATETIME"}},
        {"KV7434", {"QXR_TIME_ZONE", "QXR_SYNC_DATETIME_STRING"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        forgetCameras();
        // Set again for every profile, because the expected text names the minute 13:45 and only
        // 53 seconds of it remain from 13:45:07.
        startComputerClock();
        ProfiledCamera& camera = plugAndRegister(c.profile);
        const Shown shown = open(std::string("success-") + c.profile);
        EXPECT_EQ(shown.workingMessage, "Please wait...");
        EXPECT_TRUE(shown.workingSpinner);
        EXPECT_FALSE(shown.workingOK);
        EXPECT_EQ(shown.title, "Success");
        EXPECT_EQ(shown.message, "Sync time with PC\n2024/05/01 13:45");
        EXPECT_EQ(shown.image, NSImage::imageNamed("successIcon"));
        EXPECT_FALSE(shown.spinner);
        // The order counts as well as the names: QXRAL takes date and time as two commands, while
        // KV7434 gets its time zone before the date text.
        EXPECT_EQ(writes(camera), c.writes);
        // Floored to minutes, as the seconds that pass during the dialog are of no interest.
        EXPECT_EQ(floor<minutes>(camera.firmware().clock().now()), local_days(2024y / May / 1) + 13h + 45min);
        EXPECT_EQ(settingsEvents(), Strings{"Settings \"Sync time with PC\" \"" + camera.firmware().profile().model + "\""});
    }
}

TEST_F(SyncTimeDialogTest, TheTextFormStoresTheComputersTimeZoneInTheRecord) {
    ProfiledCamera& camera = plugAndRegister("KV7434");
    open("success-time-zone");
    // The record keeps the parsed offset while the camera keeps the text, so both ends are
    // checked.
    EXPECT_EQ(recordOf(camera)->DeviceParam->TIME_ZONE, parseTimeZoneOffset("+02:00"));
    EXPECT_EQ(camera.firmware().settings().timeZone(), "+02:00");
}

TEST_F(SyncTimeDialogTest, ARefusedWriteFailsAndTouchesNoOtherCamera) {
    ProfiledCamera& camera = plugAndRegister("QXREMV");
    ProfiledCamera& other = plugAndRegister("QXRAL");
    // The code is looked up in this camera's own command table, and only that command is refused.
    camera.camera().script().reject(commandsOf(camera).at("QXR_SYNC_DATETIME"));
    const Shown shown = open("failure-refused");
    EXPECT_EQ(shown.title, "Fail");
    EXPECT_EQ(shown.message, "");
    EXPECT_EQ(shown.image, NSImage::imageNamed("failIcon"));
    EXPECT_EQ(settingsEvents(), Strings{"Settings_Failed \"Sync time with PC\" \"QXREMV\""});
    EXPECT_TRUE(writes(other).empty());
}

TEST_F(SyncTimeDialogTest, ACameraThatLeavesWhileTheDialogOpensFailsAndTouchesNoOtherCamera) {
    ProfiledCamera& camera = plugAndRegister("QXRAL");
    ProfiledCamera& other = plugAndRegister("QXREMV");
    // The camera goes while the dialog is still working. The second camera remains plugged in, so
    // a write that fell through to it would be caught below.
    const Shown shown = open("failure-left", [&] { host.unplug(camera.camera()); });
    EXPECT_EQ(shown.title, "Fail");
    EXPECT_EQ(settingsEvents(), Strings{"Settings_Failed \"Sync time with PC\" \"QXRAL\""});
    EXPECT_TRUE(writes(other).empty());
}

TEST_F(SyncTimeDialogTest, NoSelectionOrARecordWithoutIdFailsWithoutAnEvent) {
    const Shown none = open("failure-no-camera");
    EXPECT_EQ(none.title, "Fail");
    ProfiledCamera& camera = plugAndRegister("QXRAL");
    // The record stays registered and loses only its id, which sets this case apart from the one
    // with no camera.
    SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records.begin()->second->UID.reset(); });
    EXPECT_EQ(open("failure-no-id").title, "Fail");
    // Covers both openings, since nothing was cleared between them.
    EXPECT_TRUE(settingsEvents().empty());
    EXPECT_TRUE(writes(camera).empty());
}

}  // namespace
