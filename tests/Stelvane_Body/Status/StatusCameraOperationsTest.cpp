/*
 * Checks that changes made on the status page reach an emulated camera, its stored record and the
 * notification centre, and that a refused or unreachable write leaves the camera as it was and
 * announces nothing. The fixture plugs in a camera, clears the announcement counter once
 * registration is over and hands the tests a model to pass to the operations. Tests then compare
 * the firmware's own values, the fields read back from the record and the number of statusDidGet
 * posts.
 */
#include "Platform/AppKit/NSApplication.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Stelvane_Body/Shell/MsgDialogViewController.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Status/StatusCameraOperations.h"
#include "tests/fixtures/CameraWindowFixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

class StatusCameraOperationsTest : public CameraWindowTest {
protected:
    void SetUp() override {
        CameraWindowTest::SetUp();
        NotificationCenter::defaultCenter().addObserver(this, notification::statusDidGet,
                                                        [this](const Notification&) { ++announcements; });
    }
    void TearDown() override {
        // The observer's block captures this, so it must not outlive the fixture. Removing it
        // first also keeps posts made during the base teardown away from it.
        NotificationCenter::defaultCenter().removeObserver(this);
        CameraWindowTest::TearDown();
    }
    // Plugged in and registered; the registration's own announcements are not counted.
    std::shared_ptr<CameraFirmware> plugCamera(const std::string& profile) {
        auto firmware = plug(profile);
        // Clearing the counter without this wait would let late registration posts into the test's
        // count.
        MainLoop::runFor(std::chrono::seconds(1));
        announcements = 0;
        return firmware;
    }
    // The camera as the status page holds it.
    const StatusModel& cameraRecord() {
        // Built on first use and then kept, so a camera must be plugged in before the first call.
        // value() throws if the serial has no record.
        if (!model) model = StatusModel::init(firmwares.front()->profile().serial).value();
        return *model;
    }
    std::optional<std::string> recordedLabel() {
        return readFields(*cameraRecord().parameters(), [](const auto& r) { return r.UserLabel; });
    }
    std::int64_t recorded(std::int64_t sDeviceParam::*field) {
        return readFields(*cameraRecord().parameters(), [&](const auto& r) { return (*r.DeviceParam).*field; });
    }

    std::optional<StatusModel> model;
    StatusCameraOperations operations;
    int announcements = 0;
};

TEST_F(StatusCameraOperationsTest, ALabelIsWrittenKeptAndAnnouncedOnce) {
    auto firmware = plugCamera("QXREMV");
    operations.didChangeUserLabel(cameraRecord(), "Cam_01");
    EXPECT_EQ(firmware->statusValues().label(), "Cam_01");
    EXPECT_EQ(recordedLabel(), "Cam_01");
    EXPECT_EQ(announcements, 1);
}

TEST_F(StatusCameraOperationsTest, AHexFormLabelLongerThanOnePayloadIsRefusedAndNothingChanges) {
    auto firmware = plugCamera("QXRAL");
    // The case needs a camera that takes its label in hex; the assert stops the test if the
    // profile does not offer that command.
    ASSERT_TRUE(cameraRecord().commands().contains("QXR_UNICODE_USERLABEL"));
    const std::string before = firmware->statusValues().label();
    operations.didChangeUserLabel(cameraRecord(), "Cam_01_X");
    EXPECT_EQ(firmware->statusValues().label(), before);
    EXPECT_NE(recordedLabel(), "Cam_01_X");
    EXPECT_EQ(announcements, 0);
    // A short label still goes through afterwards, so the refusal does not block later changes.
    operations.didChangeUserLabel(cameraRecord(), "AB");
    EXPECT_EQ(firmware->statusValues().label(), "AB") << "the camera reads the hex form back";
    EXPECT_EQ(announcements, 1);
}

TEST_F(StatusCameraOperationsTest, TeamSyncOnThenOffWritesEachStepAndAnnouncesEach) {
    auto firmware = plugCamera("KV7488");
    const bool hasLeader = cameraRecord().commands().contains("QXR_BLE_TRIGGER_HOST");
    operations.didChangeTeamSyncGroup(cameraRecord(), 5);
    EXPECT_EQ(firmware->statusValues().setting(EnumSettings::TEAMSYNC), 1);
    EXPECT_EQ(firmware->statusValues().setting(EnumSettings::TEAMSYNC_GROUP), 5);
    EXPECT_EQ(recorded(&sDeviceParam::TEAMSYNC_GROUP), 5);
    // One post for switching TEAMSYNC on and one for the group number; making the camera leader
    // adds a third.
    EXPECT_EQ(announcements, 2);
    if (hasLeader) {
        operations.didChangeLeader(cameraRecord(), true);
        EXPECT_EQ(firmware->statusValues().setting(EnumSettings::BLE_TRIGGER_HOST), 1);
        EXPECT_EQ(announcements, 3);
    }
    announcements = 0;
    operations.didChangeTeamSyncGroup(cameraRecord(), 0);
    EXPECT_EQ(firmware->statusValues().setting(EnumSettings::TEAMSYNC), 0);
    EXPECT_EQ(firmware->statusValues().setting(EnumSettings::TEAMSYNC_GROUP), 0);
    EXPECT_EQ(recorded(&sDeviceParam::TEAMSYNC), 0);
    // Where the camera has the leader command, switching off announces a third step beside those
    // for TEAMSYNC and the group.
    EXPECT_EQ(announcements, hasLeader ? 3 : 2);
}

TEST_F(StatusCameraOperationsTest, TheBuzzerButtonMakesTheCameraBuzzOnce) {
    auto firmware = plugCamera("QXREMV");
    operations.findDevice(cameraRecord());
    EXPECT_EQ(firmware->statusValues().buzzerCount(), 1);
    EXPECT_EQ(announcements, 0);
}

TEST_F(StatusCameraOperationsTest, ACameraThatCannotBeReachedGetsTheFailDialogAndNothingIsWritten) {
    MsgDialogWindowController::registerScene(NSStoryboard::storyboardWithName("Main"));
    auto firmware = plugCamera("QXREMV");
    const StatusModel gone = cameraRecord();
    unplug(*firmware);
    announcements = 0;
    std::string title;
    // didChangeUserLabel shows its dialog modally and returns after it is closed, so the block
    // that presses OK has to be queued beforehand and runs inside the modal loop. A failed ASSERT
    // leaves just this block; title then stays empty and fails the check below.
    DispatchQueue::main().async([&] {
        NSWindow* window = NSApplication::shared().modalWindow();
        ASSERT_NE(window, nullptr);
        auto* dialog = dynamic_cast<MsgDialogViewController*>(window->contentViewController().get());
        ASSERT_NE(dialog, nullptr);
        title = dialog->MsgTitle->text().toStdString();
        saveScreen(*window, "DeviceNotFoundDialog");
        dialog->buttonOK->click();
    });
    operations.didChangeUserLabel(gone, "Cam_01");
    EXPECT_EQ(title, "Fail");
    EXPECT_NE(firmware->statusValues().label(), "Cam_01");
    EXPECT_EQ(announcements, 0);
}

}  // namespace
