/*
 * Takes one simulated camera from disk to webcam and back, driving the app by mouse clicks and
 * checking both the windows and the simulated hardware. The fixture ties the camera's webcam
 * command to the re-enumerator, and its row predicates are what the journey waits on after each
 * switch. The way back is started by the test itself, not by a button. Later steps need the mode
 * reached by earlier ones, so they can't be reordered.
 */
#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSStackView.h"
#include "Simulator/CameraWebcamSwitch.h"
#include "Simulator/WebcamFeed.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Status/MSDCRecoverMsgViewController.h"
#include "Stelvane_Body/Status/VolumeProgressView.h"
#include "Stelvane_Body/Status/WebcamTestViewController.h"
#include "tests/journeys/JourneyTest.h"

namespace {

using namespace std::chrono_literals;

class WebcamJourney : public JourneyTest {
protected:
    // The camera's webcam-mode command makes it leave as a disk and come back as a webcam.
    void switchesToWebcam(CameraFirmware& firmware) {
        // The handler holds the camera weakly, so storing it in the firmware doesn't keep the
        // camera alive; if the camera is gone by the time the command comes, nothing happens. It
        // also captures the fixture, which must therefore outlive any call.
        firmware.webcamSwitch().setSwitch([this, weak = std::weak_ptr(cameraOf(firmware))] {
            if (auto camera = weak.lock()) reEnumerator.switchToWebcam(camera, 2s);
        });
    }
    // The order of the tests matters: the row count and the empty check come before front() and
    // statusRow(0), so a poll made while the camera is off the bus gives false instead of reading
    // a missing element.
    static bool rowIsWebcam() {
        return statusRows() == 1 && !deviceModelList().empty() && deviceModelList().front()->isWebcamMode &&
               drawn() && !statusRow(0)->webcamTestButton->isHidden();
    }
    // Leaving webcam mode isn't enough here: statusInfo must be set too, so the wait goes on until
    // the model has its status as well as its buttons.
    static bool rowIsDisk() {
        return statusRows() == 1 && !deviceModelList().empty() && !deviceModelList().front()->isWebcamMode &&
               deviceModelList().front()->statusInfo && drawn() && !statusRow(0)->buttonStackView->isHidden();
    }
    // The cast is to a reference, so a window with other content throws std::bad_cast rather than
    // giving a null to check.
    template <class Content>
    static Content& contentOf(const std::shared_ptr<NSWindow>& window) {
        return dynamic_cast<Content&>(*window->contentViewController());
    }
};

// The row's webcam button switches the camera; its test shows the picture,
// then the microphone's level; the hint tells how to bring it back, and the
// row follows it back as a disk.
TEST_F(WebcamJourney, TheCameraGoesIntoWebcamModeIsTestedAndComesBackAsADisk) {
    mac.host.loadDriver();
    const auto firmware = plug("KV7488");
    switchesToWebcam(*firmware);
    // Taken before the switch so that the last checks can ask whether this same camera object is
    // on the bus again.
    const auto disk = cameraOf(*firmware);
    launch([&] {
        ASSERT_TRUE(waitFor([] { return statusRows() == 1 && drawn() && !statusRow(0)->webcamButton->isHidden(); }));
        pass(2s);
        screen("webcam-1-a-disk");

        QTest::mouseClick(statusRow(0)->webcamButton, Qt::LeftButton);
        ASSERT_TRUE(waitFor(rowIsWebcam)) << "the row follows the camera into webcam mode";
        EXPECT_TRUE(statusRow(0)->buttonStackView->isHidden());
        EXPECT_FALSE(statusRow(0)->msdcRecoverButton->isHidden());
        screen("webcam-2-in-webcam-mode");

        QTest::mouseClick(statusRow(0)->webcamTestButton, Qt::LeftButton);
        ASSERT_TRUE(waitFor([] { return shownWindowOf<WebcamTestViewController>() != nullptr; }));
        const auto testWindow = shownWindowOf<WebcamTestViewController>();
        auto& test = contentOf<WebcamTestViewController>(testWindow);
        pass(1s);
        EXPECT_EQ(test.titleLabel()->text(), "Video Test");
        EXPECT_TRUE(test.captureSession().isRunning());
        ASSERT_NE(test.videoPreviewLayer(), nullptr);
        EXPECT_EQ(test.videoPreviewLayer()->currentFrame().size(), QSize(WebcamFeed::kWidth, WebcamFeed::kHeight))
            << "the camera's picture";
        // Pending drawing is done first, so the saved image shows the window's present state.
        NSView::displayIfNeeded(*testWindow->widget());
        saveScreen(*testWindow, "journey-webcam-3-the-picture");

        // The same button serves both steps: the first press moves from picture to microphone, the
        // second closes the window and stops the session.
        QTest::mouseClick(test.nextBtn(), Qt::LeftButton);
        pass(500ms);
        EXPECT_EQ(test.status(), WebcamTestViewController::TestStatus::audioTest);
        EXPECT_TRUE(test.micStackView()->isVisible());
        EXPECT_GT(test.voiceProgress()->progress(), 0) << "the microphone's level";
        NSView::displayIfNeeded(*testWindow->widget());
        saveScreen(*testWindow, "journey-webcam-4-the-microphone");
        QTest::mouseClick(test.nextBtn(), Qt::LeftButton);
        pass(100ms);
        EXPECT_FALSE(testWindow->isVisible()) << "the second press ends the test";
        EXPECT_FALSE(test.captureSession().isRunning());

        QTest::mouseClick(statusRow(0)->msdcRecoverButton, Qt::LeftButton);
        ASSERT_TRUE(waitFor([] { return shownWindowOf<MSDCRecoverMsgViewController>() != nullptr; }));
        const auto hintWindow = shownWindowOf<MSDCRecoverMsgViewController>();
        EXPECT_FALSE(contentOf<MSDCRecoverMsgViewController>(hintWindow).tipMsgLabel->text().isEmpty());
        NSView::displayIfNeeded(*hintWindow->widget());
        saveScreen(*hintWindow, "journey-webcam-5-how-to-come-back");

        // This goes straight to the re-enumerator and not through the camera's webcam switch, so
        // it adds nothing to the count checked at the end.
        reEnumerator.switchToMassStorage(cameraOf(*firmware), 2s);  // as the hint tells
        ASSERT_TRUE(waitFor(rowIsDisk)) << "the row follows the camera back as a disk";
        EXPECT_FALSE(hintWindow->isVisible()) << "the hint closes once the camera is back";
        pass(2s);
        EXPECT_EQ(text(statusRow(0)->deviceNameLabel), "Patrol 12");
        EXPECT_FALSE(statusRow(0)->batteryCapacityLabel->isHidden());
        screen("webcam-6-a-disk-again");
    });
    // One click on the webcam button gives one switch; a count of 2 would mean the command was
    // sent again during the test or the return.
    EXPECT_EQ(firmware->webcamSwitch().switches(), 1);
    EXPECT_TRUE(mac.host.isPlugged(*disk)) << "on the bus as a disk";
    EXPECT_EQ(firmware->statusValues().label(), "Patrol 12");
}

}  // namespace
