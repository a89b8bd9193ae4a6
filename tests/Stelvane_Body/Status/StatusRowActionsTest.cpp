/*
 * Clicks the buttons of the status page's first row against a simulated camera, then checks the
 * commands the camera got, the host's disk state, the shared globals and the windows that opened.
 * A test plugs a camera and opens the main window in one step, with the camera's re-enumeration
 * wired up before the first click. Row, model and disk name are looked up afresh at each use,
 * because a mode switch or a reload can replace them. Dialogs that block the click are answered by
 * blocks queued beforehand, the others are looked up after it.
 */
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LogCapture.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Status/EditViewController.h"
#include "Stelvane_Body/Status/StatusTableViewCell.h"
#include "Stelvane_Body/Status/WebcamTestViewController.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/RecordingDiskFormatDialogOpener.h"
#include "Stelvane_Body/Tools/PasswordEnterViewControl.h"
#include "Stelvane_Body/Tools/PasswordEnterWindowController.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "Stelvane_Body/Update/FWUpgradeViewController.h"
#include "Stelvane_Body/Update/FWUpgradeWindowController.h"
#include "Stelvane_Body/Shell/ReminderViewController.h"
#include "tests/fixtures/AlertAnswerer.h"
#include "tests/fixtures/CameraWindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

using namespace std::chrono_literals;

// Both the filter in webcamWrites and the scripted refusal use this code, so they speak of the
// same command.
constexpr std::uint8_t kWebcamModeCode = 0xE1;

class StatusRowActionsTest : public CameraWindowTest {
protected:
    static void SetUpTestSuite() {
        CameraWindowTest::SetUpTestSuite();
        PasswordEnterWindowController::registerScenes(NSStoryboard::storyboardWithName("Main"));
        FWUpgradeWindowController::registerScene(NSStoryboard::storyboardWithName("Main"));
    }
    // The row's diskutil and open are the host's.
    void SetUp() override {
        // The variables are remembered before the export, so the values kept are those from before
        // the simulated tools are exported to child processes.
        CameraWindowTest::SetUp();
        for (const char* name : {"PATH", SimulatedToolState::kEnvironmentVariable}) environment.remember(name);
        host.toolState().exportToChildren();
    }
    void TearDown() override {
        // Walks a copy of the list, since closing a window may change the list itself. The main
        // window is passed over here.
        for (const auto& shown : std::vector(NSApplication::shared().windows()))
            if (shown != window) shown->close();
        CameraWindowTest::TearDown();
    }

    // Plugged in, its webcam-mode command and its unlocks making it leave and come back, on the open window.
    std::shared_ptr<CameraFirmware> plugAndOpen(CameraProfile profile) {
        auto firmware = plug(std::move(profile));
        auto camera = cameraOf(*firmware);
        // The firmware keeps this callback, so it holds the camera weakly: it doesn't prolong the
        // camera's life, and does nothing once the camera is gone.
        firmware->webcamSwitch().setSwitch([this, weak = std::weak_ptr(camera)] {
            if (auto switching = weak.lock()) reEnumerator.switchToWebcam(switching, 2s);
        });
        // Set before the window opens, so a command sent by the first click already finds the
        // camera ready to leave and return.
        reEnumerator.rebootOnLeaving(camera, CameraSecurity::kReEnumerationTime);
        openWindow();
        return firmware;
    }
    std::shared_ptr<CameraFirmware> plugAndOpen(const std::string& profile) {
        return plugAndOpen(CameraProfile::named(profile));
    }
    // Call it again after anything that may reload the table. A reference kept from earlier may be
    // to a cell that is no longer at row 0.
    static StatusTableViewCell& row() {
        auto* cell = dynamic_cast<StatusTableViewCell*>(statusPage().tableView->viewAtColumn(0, 0));
        EXPECT_NE(cell, nullptr);
        return *cell;
    }
    // Takes the front of the list, so a camera must be listed. Waits that span a re-enumeration
    // test for an empty list first.
    static QXRModel& listed() { return *deviceModelList().front(); }
    static std::string serial() { return listed().statusInfo->serial(); }
    // The camera's disk as diskutil names it.
    static std::string disk() {
        const std::string device = deviceInfoManager().devicePath(serial(), 0).value_or("");
        // Keeps what follows the last slash: "/dev/disk4" gives "disk4". Without a slash, rfind
        // returns npos and adding 1 wraps to 0, so the whole string is kept, and a missing path
        // stays "".
        return device.substr(device.rfind('/') + 1);
    }
    // Of the camera plugged in last.
    std::vector<std::vector<std::uint8_t>> webcamWrites() const {
        // Kept in the order sent and with full payloads, so comparing the result also shows that
        // no extra switch command went out.
        std::vector<std::vector<std::uint8_t>> found;
        for (const VendorCommand& command : cameras.back()->vendorCommands())
            if (command.kind == VendorCommand::Kind::Write && command.code == kWebcamModeCode) found.push_back(command.data);
        return found;
    }
    static std::vector<std::uint8_t> payload(std::uint8_t first) {
        // The vector starts zeroed, so payload(1) is a 1 followed by 31 zeros.
        std::vector<std::uint8_t> bytes(32);
        bytes[0] = first;
        return bytes;
    }
    static NSWindow* modalWindow() { return NSApplication::shared().modalWindow(); }

    ScopedEnvironment environment;

    template <class Content>
    static std::shared_ptr<Content> shown() {
        // The first visible window with such content wins. Hidden windows are passed over, so
        // nullptr also serves as proof that a dialog has closed.
        for (const auto& each : NSApplication::shared().windows())
            if (auto content = std::dynamic_pointer_cast<Content>(each->contentViewController()))
                if (each->isVisible()) return content;
        return nullptr;
    }
};

TEST_F(StatusRowActionsTest, TheWebcamButtonSwitchesTheCameraAndTheRowFollowsItThereAndBack) {
    const auto firmware = plugAndOpen("KV7488");
    ASSERT_NE(row().timer, nullptr);
    // Taken while the disk is still there, because the checks after the click need the name of a
    // disk that is by then unmounted.
    const std::string bsd = disk();
    ASSERT_TRUE(host.toolState().mountedVolume(bsd));
    LogCapture console(LogChannel::Console);
    row().webcamButton->click();
    // No main loop runs between the click and these checks, so the stopped timer, the unmount and
    // the command are all the work of the click itself.
    EXPECT_EQ(row().timer, nullptr);
    EXPECT_TRUE(listed().isModeChanging);
    EXPECT_FALSE(host.toolState().mountedVolume(bsd)) << "unmounted before the command";
    EXPECT_TRUE(console.contains(" on " + bsd + " unmounted")) << console.text();
    EXPECT_EQ(webcamWrites(), std::vector<std::vector<std::uint8_t>>{payload(1)});

    // Waits for the camera to come back as a webcam. The switch is given 2 s, the wait 30 s.
    ASSERT_TRUE(MainLoop::runUntil([] { return listed().isWebcamMode; }, 30s));
    settle();
    screen("main-window-after-the-webcam-button");
    EXPECT_FALSE(listed().isModeChanging);
    ASSERT_EQ(statusPage().tableView->numberOfRows(), 1);
    EXPECT_FALSE(row().webcamStackView->isHidden());
    EXPECT_FALSE(row().webcamTestButton->isHidden());
    EXPECT_TRUE(row().buttonStackView->isHidden());
    EXPECT_EQ(row().timer, nullptr);
    row().webcamTestButton->click();
    settle();
    const auto test = shown<WebcamTestViewController>();
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->title(), row().webcamTestButton->text().toStdString()) << "titled as its button";

    reEnumerator.switchToMassStorage(cameraOf(*firmware), 2s);
    // The order of the conditions matters: listed() needs a non-empty list, and the row is asked
    // for its timer last, once the model is out of webcam mode and has its status.
    ASSERT_TRUE(MainLoop::runUntil(
        [] { return !deviceModelList().empty() && !listed().isWebcamMode && listed().statusInfo && row().timer; }, 2min));
    NSView::displayIfNeeded(*window->widget());
    EXPECT_FALSE(row().buttonStackView->isHidden());
    EXPECT_TRUE(row().webcamStackView->isHidden());
}

TEST_F(StatusRowActionsTest, AWebcamSwitchThatCannotGoAheadLeavesTheRowTicking) {
    CameraProfile withoutCommand = CameraProfile::named("KV7426");
    withoutCommand.firmware = "0.9.8";  // a set without the webcam-mode command
    // An empty prepare leaves the camera as plugged, sent lists the webcam writes expected, and a
    // null console means the log isn't checked.
    struct Case {
        const char* name;
        CameraProfile profile;
        std::function<void(const CameraFirmware&)> prepare;
        std::vector<std::vector<std::uint8_t>> sent;
        const char* console;
    };
    // The cases fail at successively later steps. With the disk in use nothing is sent, while a
    // refused switch has already sent its payload, so that write is expected although the mode
    // stays.
    const Case cases[] = {
        {"no webcam-mode command", withoutCommand, nullptr, {}, nullptr},
        {"the disk does not unmount", CameraProfile::named("KV7488"),
         [this](const CameraFirmware&) { host.toolState().setInUse(disk(), true); }, {},
         "could not be unmounted"},
        {"the camera refuses the switch", CameraProfile::named("KV7488"),
         [this](const CameraFirmware&) { cameras.back()->script().reject(kWebcamModeCode); },
         {payload(1)}, "webcam mode command sent: false"},
    };
    for (const Case& c : cases) {
        const auto firmware = plugAndOpen(c.profile);
        ASSERT_EQ(statusPage().tableView->numberOfRows(), 1) << c.name;
        if (c.prepare) c.prepare(*firmware);
        LogCapture console(LogChannel::Console);
        const std::string bsd = disk();
        row().webcamButton->click();
        // Cleared for every case, though only one sets it, so the simulated disk isn't left in use
        // for the next.
        host.toolState().setInUse(bsd, false);
        EXPECT_NE(row().timer, nullptr) << c.name;
        EXPECT_FALSE(listed().isModeChanging) << c.name;
        EXPECT_EQ(webcamWrites(), c.sent) << c.name;
        EXPECT_TRUE(host.toolState().mountedVolume(bsd)) << c.name << ": the volume is there as before";
        if (c.console) {
            EXPECT_TRUE(console.contains(c.console)) << c.name << ": " << console.text();
        }
        // Longer than the 2 s a switch is given, so one that had been started after all would show
        // by now.
        MainLoop::runFor(5s);
        EXPECT_FALSE(listed().isWebcamMode) << c.name;
        EXPECT_TRUE(host.isPlugged(*cameras.back())) << c.name << ": still on the bus as a disk";
        // Camera and window both go before the next case, which plugs its own and expects exactly
        // one row.
        unplug(*firmware);
        window.reset();
    }
}

TEST_F(StatusRowActionsTest, TheFolderButtonOpensTheVolumeOrTheUnlock) {
    const auto firmware = plugAndOpen("KV7488");
    const std::string volume = deviceInfoManager().volumePath(serial(), 0).value();
    // No row has index -1, so the 0 found afterwards must have been set by the click.
    selectedDeviceIndex = -1;
    row().folderButton->click();
    EXPECT_EQ(host.toolState().opened(), std::vector{volume}) << "the volume, as one argument";
    EXPECT_EQ(selectedDeviceIndex, 0);
    host.toolState().unmount(disk());
    {
        // The inner scope ends this answerer before the locked camera's part makes its own, whose
        // list must stay empty.
        AlertAnswerer alerts;
        row().folderButton->click();
        EXPECT_EQ(alerts.texts(), std::vector<std::string>{"Error"}) << "no volume";
    }
    EXPECT_EQ(host.toolState().opened().size(), 1u);
    // The first camera has to leave, or row 0 would not be sure to show the locked one.
    unplug(*firmware);
    window.reset();

    CameraProfile locked = CameraProfile::named("KV7488");
    locked.locked = true;
    plugAndOpen(locked);
    // Starts false so that the true found below can only come from the click.
    openStorageAfterUnlock = false;
    AlertAnswerer alerts;
    row().folderButton->click();
    const auto unlock = shown<PasswordEnterViewControl>();
    ASSERT_NE(unlock, nullptr) << "the unlock scene, presented by the page";
    EXPECT_TRUE(openStorageAfterUnlock);
    // Gives a late alert or a late open the chance to appear before both are ruled out.
    settle();
    EXPECT_EQ(alerts.texts(), std::vector<std::string>{}) << "no volume was looked for";
    EXPECT_EQ(host.toolState().opened().size(), 1u);
    saveScreen(*unlock->view()->window(), "Status-folder-of-a-locked-camera");
}

// The tap doesn't return until its dialogs are answered, so both answers are queued before it. The
// first fills in the unlock, the second polls for the upgrade dialog and cancels it. What they see
// is kept in a struct and checked after the tap.
TEST_F(StatusRowActionsTest, TheUpgradeOfACameraWithAPasswordUnlocksForTheUpgradeThenOpensTheDialog) {
    CameraProfile encrypted = CameraProfile::named("KV7488");
    encrypted.encrypted = true;
    const auto firmware = plugAndOpen(encrypted);
    openStorageAfterUnlock = true;  // an earlier folder click's
    isUnlockForFirmwareUpgrade = false;
    fwUpgradeState = kDialogFailed;
    // The flags start as the opposite of what is expected, so a block that never ran fails the
    // test instead of passing unnoticed.
    struct Seen {
        bool revealsStorage = true;
        bool forUpgrade = false;
        bool upgradeDialog = false;
        std::uint8_t upgradeState = 0xFF;
    } seen;
    DispatchQueue::main().async([&] {
        auto& unlock = dynamic_cast<PasswordEnterViewControl&>(*modalWindow()->contentViewController());
        seen.revealsStorage = openStorageAfterUnlock;
        seen.forUpgrade = isUnlockForFirmwareUpgrade;
        unlock.passwordSecureTextField->setStringValue(firmware->security().password());
        // Called by hand because the text is set from code, so that the controller takes notice of
        // the password before OK is clicked.
        unlock.controlTextDidChange(*unlock.passwordSecureTextField);
        unlock.buttonOK->click();
    });
    // Captures itself by reference in order to reschedule itself, so it must outlive the polling.
    // It does, as a local of the test that waits in the tap.
    std::function<void()> answerUpgrade = [&] {
        NSWindow* modal = modalWindow();
        auto* dialog = modal ? dynamic_cast<FWUpgradeViewController*>(modal->contentViewController().get()) : nullptr;
        // With no modal window, or with another dialog such as the unlock still up, it looks again
        // in 500 ms.
        if (!dialog) return DispatchQueue::main().asyncAfter(500ms, answerUpgrade);
        seen.upgradeDialog = true;
        // Read before Cancel, while the dialog is up. The global was set to kDialogFailed above,
        // so kDialogReady shows that it was reset on the way here.
        seen.upgradeState = fwUpgradeState;
        dialog->buttonCancel->click();
    };
    DispatchQueue::main().asyncAfter(500ms, answerUpgrade);
    selectedDeviceIndex = -1;
    row().upgradeButtonDidTap();
    EXPECT_FALSE(seen.revealsStorage) << "the unlock is for the upgrade, not for the storage";
    EXPECT_TRUE(seen.forUpgrade);
    EXPECT_EQ(unlockResult, 1);
    EXPECT_TRUE(seen.upgradeDialog);
    EXPECT_EQ(seen.upgradeState, kDialogReady);
    EXPECT_EQ(selectedDeviceIndex, 0);
    EXPECT_EQ(currentCmdDic().get(), QXRCommand::commandDictionary(firmware->setName()).value());
}

TEST_F(StatusRowActionsTest, TheEditButtonOpensTheEditorWhoseOKTheCameraGets) {
    const auto firmware = plugAndOpen("KV7472");
    row().editButton->click();
    const auto editor = shown<EditViewController>();
    ASSERT_NE(editor, nullptr);
    editor->deviceNameLabel->setText("Patrol_99");
    editor->controlTextDidChange(*editor->deviceNameLabel);
    saveScreen(*editor->view()->window(), "Status-edit-from-the-row");
    editor->doneButton->click();
    // Checked right after the click with no main loop in between: the camera has the new label by
    // the time the click returns.
    EXPECT_EQ(firmware->statusValues().label(), "Patrol_99");
    EXPECT_EQ(shown<EditViewController>(), nullptr);
    // The row, unlike the camera, needs the queued work to run and the table to redisplay before
    // it shows the new name.
    settle();
    NSView::displayIfNeeded(*window->widget());
    EXPECT_EQ(row().deviceNameLabel->text().toStdString(), "Patrol_99") << "the page reloaded on the announcement";
}

TEST_F(StatusRowActionsTest, TheFormatButtonOpensTheDiskFormatDialogWithTheCamerasCommands) {
    const auto firmware = plugAndOpen("KV7488-card-error");
    NSView::displayIfNeeded(*window->widget());
    ASSERT_FALSE(row().formatButton->isHidden());
    auto dialogs = std::make_shared<RecordingDiskFormatDialogOpener>();
    // From here on a click leaves a request in this recorder, whose state, index and commands can
    // be compared without a dialog to answer.
    DiskFormatDialogOpener::setShared(dialogs);
    // A leftover outcome of an earlier run. The request must carry kDialogReady instead.
    diskFormatState = kDialogFailed;
    row().formatButton->click();
    ASSERT_EQ(dialogs->requests().size(), 1u);
    const auto& request = dialogs->requests().front();
    EXPECT_EQ(request.titleString, std::nullopt);
    EXPECT_EQ(request.selectedDeviceIndex, 0);
    EXPECT_EQ(request.commands, QXRCommand::commandDictionary(firmware->setName()).value());
    EXPECT_EQ(request.state, kDialogReady);

    // An unknown set doesn't stop the dialog: a second request is made, with an empty dictionary.
    changeFields(*listed().parameters(), [](DiskDriver_Parameter& r) { r.cut = 99; });
    row().formatButton->click();
    ASSERT_EQ(dialogs->requests().size(), 2u);
    EXPECT_EQ(dialogs->requests().back().commands, CommandDictionary{}) << "a set the cache does not have";

    // With the records gone the click still sets the index but makes no request, so the selection
    // happens whether or not a record is found.
    SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
    selectedDeviceIndex = -1;
    row().formatButton->click();
    EXPECT_EQ(dialogs->requests().size(), 2u) << "no record, no dialog";
    EXPECT_EQ(selectedDeviceIndex, 0) << "set all the same";
    // Puts a fresh recorder in place of the one that holds this test's requests.
    DiskFormatDialogOpener::setShared(std::make_shared<RecordingDiskFormatDialogOpener>());
}

// This click doesn't block: the reminder is looked up straight after it, with no answer queued
// beforehand.
TEST_F(StatusRowActionsTest, TheFreeSpaceInfoButtonTellsThatTheSystemReserveIsCounted) {
    plugAndOpen("KV7488");
    MainLoop::runFor(1100ms);  // the free space is shown after the first tick
    row().freeSpaceDescriptionButton->click();
    const auto reminder = shown<ReminderViewController>();
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->reminderLabel()->text().toStdString(), "Including system reserved space");
    EXPECT_EQ(reminder->confirmButton()->text().toStdString(), "OK");
    saveScreen(*reminder->view()->window(), "Status-free-space-info");
}

}  // namespace
