/*
 * Runs the webcam test dialog on simulated capture hardware, from finding the camera and
 * microphone to closing. A test normally switches the camera to webcam mode, presents the dialog
 * and then reads its session, preview layer and level bar. Return leads from the picture to the
 * sound level and then out. The capture session may run only while the dialog is shown and
 * permission is given, so most checks pair the window's state with the session's. The level
 * mapping and the bar are also tested alone, without a camera.
 */
#include "Platform/AVFoundation/AVCaptureTypes.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSStackView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Simulator/CameraReEnumerator.h"
#include "Simulator/WebcamFeed.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Shell/ReminderViewController.h"
#include "Stelvane_Body/Status/VolumeProgressView.h"
#include "Stelvane_Body/Status/WebcamTestViewController.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/SimulatedCameraFixture.h"

#include <QKeyEvent>
#include <QLabel>

#include <cmath>

using namespace std::chrono_literals;

namespace {

class WebcamTestTest : public SimulatedCameraFixture {
protected:
    static void SetUpTestSuite() {
        // The Qt application is set up before the assets are registered.
        qtApplication();
        AssetCatalog::registerAssets();
    }
    ~WebcamTestTest() override {
        // Closes over a copy of the list, then lets queued work finish. This destructor body runs
        // before the members are destroyed, so that work still finds the presenter and the
        // re-enumerator.
        for (const auto& window : std::vector(NSApplication::shared().windows())) window->close();
        MainLoop::runUntilIdle();
    }

    // Returns only after settling, because the dialog looks for its devices when presented and
    // would otherwise find none.
    void intoWebcamMode() {
        reEnumerator.switchToWebcam(camera, 2s);
        reEnumerator.settle();
    }
    // Presented as the status page presents it.
    std::shared_ptr<WebcamTestViewController> presentTest() {
        auto test = std::make_shared<WebcamTestViewController>();
        presenter->presentViewControllerAsModalWindow(test);
        return test;
    }
    // A dialog without a window counts as closed, so this can be asked at any stage.
    static bool isOpen(const WebcamTestViewController& test) {
        return test.window() && test.window()->isVisible();
    }
    static std::shared_ptr<ReminderViewController> shownReminder() {
        for (const auto& window : NSApplication::shared().windows())
            if (auto reminder = std::dynamic_pointer_cast<ReminderViewController>(window->contentViewController()))
                if (window->isVisible()) return reminder;
        return nullptr;
    }
    // The key goes to the window and not to a button, which tests the dialog's own handling of
    // Return. sendEvent delivers at once, so the effect can be checked on return.
    static void pressReturn(WebcamTestViewController& test) {
        QWidget* window = test.view()->window();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &up);
    }

    CameraReEnumerator reEnumerator{host};
    std::shared_ptr<NSViewController> presenter = std::make_shared<NSViewController>();
};

TEST(VolumeLevel, SecondChannelDecibelsMapOntoTheBarAsTheyCome) {
    struct Case {
        float decibels;
        double progress;
    };
    // The mapping is (dB + 30) / 30: -15 gives 0.5, -40 gives -1/3 and 6 gives 1.2. Values beyond
    // the track aren't clamped here; the bar deals with them.
    for (const Case& c : {Case{-30, 0}, Case{0, 1}, Case{-15, 0.5}, Case{-40, -1.0 / 3}, Case{6, 1.2}})
        EXPECT_NEAR(WebcamTestViewController::progressForLevel(c.decibels), c.progress, 1e-6) << c.decibels;
}

TEST(VolumeLevel, TheBarIsAsWideAsItsShareOfTheTrackOnceTheMainQueueRuns) {
    qtApplication();
    VolumeProgressView bar;
    bar.setFixedSize(300, 35);
    struct Case {
        double progress;
        int width;
    };
    // The width is the progress limited to 0..1, times the 300 of the track: 0.5 gives 150, 1.2
    // gives 300 and -1/3 gives 0. The stored value stays unlimited, and the width is right only
    // after the main queue has run.
    for (const Case& c : {Case{0.5, 150}, Case{0, 0}, Case{1.2, 300}, Case{-1.0 / 3, 0}, Case{1, 300}}) {
        bar.setProgress(c.progress);
        EXPECT_EQ(bar.progress(), c.progress) << "stored as it comes";
        MainLoop::runUntilIdle();
        EXPECT_EQ(bar.progressView()->width(), c.width) << c.progress;
        EXPECT_EQ(bar.progressView()->height(), 35);
    }
}

TEST_F(WebcamTestTest, WithoutACameraInWebcamModeTheReminderShowsAndTheTestCloses) {
    auto test = presentTest();
    // Without a webcam the dialog closes itself during presentation, yet the reminder stays up in
    // a window of its own.
    EXPECT_EQ(test->webcam(), nullptr);
    EXPECT_EQ(test->microphone(), nullptr);
    EXPECT_EQ(test->hasPermissions(), false);
    EXPECT_FALSE(isOpen(*test));
    auto reminder = shownReminder();
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->confirmButton()->text(), "Open Security Preferences");
    EXPECT_FALSE(test->captureSession().isRunning());
}

TEST_F(WebcamTestTest, ARefusedPermissionLeavesTheTestOpenWithTheReminderAndNoPicture) {
    intoWebcamMode();
    // Only sound is refused, and that alone keeps the session from starting, though both devices
    // are found.
    host.captureHardware().setAccessGranted(AVMediaTypeAudio, false);
    auto test = presentTest();
    EXPECT_NE(test->webcam(), nullptr);
    EXPECT_NE(test->microphone(), nullptr);
    EXPECT_EQ(test->hasPermissions(), false);
    EXPECT_TRUE(isOpen(*test));
    auto reminder = shownReminder();
    ASSERT_NE(reminder, nullptr);
    // Leaves time for a late start, so the checks below show that the session stays off.
    MainLoop::runFor(1s);
    EXPECT_FALSE(test->captureSession().isRunning());
    EXPECT_EQ(test->videoPreviewLayer(), nullptr);
    saveScreen(*test->view()->window(), "WebcamTest-permission-refused");
    // The reminder's button leads to the preferences and closes the test with it.
    reminder->didTapBtnClosure();
    EXPECT_FALSE(isOpen(*test));
}

TEST_F(WebcamTestTest, ThePictureThenTheLevelsWithReturnAndTheSessionRunsOnlyWhileShown) {
    intoWebcamMode();
    auto test = presentTest();
    EXPECT_EQ(test->webcam()->localizedName(), camera->identity().productName);
    EXPECT_EQ(test->hasPermissions(), true);
    EXPECT_EQ(shownReminder(), nullptr);
    EXPECT_TRUE(test->captureSession().isRunning()) << "started by viewDidAppear";
    EXPECT_EQ(test->captureSession().sessionPreset(), AVCaptureSessionPresetMedium);
    // The preview layer and its first frame come after presentation, so they are looked at only
    // once the loop has run.
    MainLoop::runFor(1s);
    ASSERT_NE(test->videoPreviewLayer(), nullptr);
    EXPECT_EQ(test->videoPreviewLayer()->view(), test->streamView());
    EXPECT_EQ(test->videoPreviewLayer()->cornerRadius(), 20);
    EXPECT_EQ(test->videoPreviewLayer()->currentFrame().size(), QSize(WebcamFeed::kWidth, WebcamFeed::kHeight));
    EXPECT_EQ(test->titleLabel()->text(), "Video Test");
    EXPECT_FALSE(test->micStackView()->isVisible());
    saveScreen(*test->view()->window(), "WebcamTest-video");

    // The first Return swaps the picture for the level bar in the same window, and the session
    // keeps running through the change.
    pressReturn(*test);
    EXPECT_EQ(test->status(), WebcamTestViewController::TestStatus::audioTest);
    EXPECT_FALSE(test->streamView()->isVisible());
    EXPECT_TRUE(test->micStackView()->isVisible());
    EXPECT_TRUE(test->captureSession().isRunning());
    MainLoop::runFor(500ms);
    // Index 1 is the second channel. The expected value is computed for the present moment while
    // the bar shows a slightly earlier sample, hence the tolerance of 0.2.
    const double expected =
        WebcamTestViewController::progressForLevel(WebcamFeed::channelLevels(Clock::shared().now())[1]);
    EXPECT_NEAR(test->voiceProgress()->progress(), expected, 0.2) << "follows the second channel";
    // The level swings through the quiet end of the track: the bar is looked at when it is well above it.
    ASSERT_TRUE(MainLoop::runUntil([&] { return test->voiceProgress()->progress() > 0.25; }, 5s));
    // The bar's width follows its progress through the main queue, so the queue gets a moment
    // before the width is read.
    MainLoop::runFor(10ms);
    EXPECT_GT(test->voiceProgress()->progressView()->width(), 0);
    saveScreen(*test->view()->window(), "WebcamTest-audio");

    pressReturn(*test);
    EXPECT_FALSE(isOpen(*test));
    EXPECT_FALSE(test->captureSession().isRunning()) << "stopped by viewWillDisappear";
}

TEST_F(WebcamTestTest, AChangeOfTheConnectedCamerasClosesTheTest) {
    intoWebcamMode();
    auto test = presentTest();
    ASSERT_TRUE(isOpen(*test));
    // The notification is posted directly, with no camera unplugged. The dialog must already be
    // closed when post returns, as no loop runs before the check.
    NotificationCenter::defaultCenter().post(notification::statusDidGet);
    EXPECT_FALSE(isOpen(*test));
    EXPECT_FALSE(test->captureSession().isRunning());
}

}  // namespace
