/*
 * Drives the password, format and reset dialogs of the tools page against a simulated camera. Most
 * of them run modally, and the click that opens one does not return while it waits, so its answers
 * are queued with whenShown before that click. Each handler queues the next one when a dialog has
 * a further step, which gives a chain that follows the dialogs in order. The handlers write into
 * locals of the journey, which therefore has to stay in its scope until the chain has ended. The
 * simulated camera's security, settings and volume are checked after the application has quit.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Stelvane_Body/Shell/HandCursorNSTextField.h"
#include "Simulator/CameraSecurity.h"
#include "Simulator/CameraSettingsStore.h"
#include "CameraProtocol/EnumSettings.h"
#include "Stelvane_Body/Tools/PasswordEnterViewControl.h"
#include "Stelvane_Body/Tools/PasswordSettingViewController.h"
#include "Stelvane_Body/Tools/ResetAllViewController.h"
#include "Stelvane_Body/Tools/ResetDefaultViewController.h"
#include "tests/journeys/JourneyTest.h"

#include <QLabel>

#include <filesystem>

namespace {

using namespace std::chrono_literals;

constexpr const char* kPassword = "Harbour2024";

class ToolsJourney : public JourneyTest {
protected:
    // A window shown, not run modally, with content of that kind.
    template <class Content>
    static std::shared_ptr<NSWindow> shownWindowOf() {
        // Hides the base fixture's helper of the same name in these tests. A window without a
        // content controller is passed over like one of another kind, since dynamic_cast answers
        // nullptr for both.
        for (const auto& window : NSApplication::shared().windows())
            if (window->isVisible() && dynamic_cast<Content*>(window->contentViewController().get())) return window;
        return nullptr;
    }
    // OK on the dialog's question once it shows, then OK on its outcome,
    // noting what each said.
    template <class Dialog>
    static void confirmAndAcknowledge(QLabel* Dialog::*question, const std::atomic<std::uint8_t>& state,
                                      std::vector<std::string>& said, const std::string& step) {
        // Call this before the click that opens the dialog. It returns at once and the handlers
        // run later, so question and step are captured by value, while state and said are
        // references that must outlive both handlers. The pointer to member lets one helper read
        // the label of either reset dialog.
        whenShown([] { return modalContent<Dialog>() != nullptr; }, [question, &state, &said, step] {
            Dialog& asked = *modalContent<Dialog>();
            said.push_back((asked.*question)->text().toStdString());
            screenOfModal<Dialog>(step + "-asked");
            QTest::mouseClick(asked.buttonOK, Qt::LeftButton);
            // The same dialog stays up and its label changes from the question to the outcome, so
            // its kind alone cannot tell the two apart. Waiting for the state to leave
            // kDialogReady keeps the question from being noted twice. After this handler said
            // holds two entries, the question first and the outcome last.
            whenShown([&state] { return modalContent<Dialog>() && state != kDialogReady; }, [question, &said, step] {
                Dialog& outcome = *modalContent<Dialog>();
                said.push_back((outcome.*question)->text().toStdString());
                screenOfModal<Dialog>(step + "-done");
                QTest::mouseClick(outcome.buttonOK, Qt::LeftButton);
            });
        });
    }
};

// A password set on the tools page locks the camera once it is plugged back;
// the unlock dialog refuses a wrong password, takes the right one and the
// format then empties the camera.
TEST_F(ToolsJourney, APasswordLocksTheCameraTheUnlockDialogTakesItAndTheFormatEmptiesTheCamera) {
    mac.host.loadDriver();
    const auto firmware = plug("KV7488");
    const auto volume = recordVideo(*firmware);
    launch([&] {
        ASSERT_TRUE(waitForTheCamera());
        choose(Page::tools);
        ASSERT_EQ(shownPage(), RightViewContainer::toolsPage().view());
        EXPECT_TRUE(toolsPage().SetPWDBtn->isVisible());
        screen("tools-1-the-tools");

        bool set = false;
        whenShown([] { return modalContent<PasswordSettingViewController>() != nullptr; }, [&] {
            auto& dialog = *modalContent<PasswordSettingViewController>();
            typeInto(dialog.newRow.secure, kPassword);
            typeInto(dialog.confirm.secure, kPassword);
            screenOfModal<PasswordSettingViewController>("tools-2-set-a-password");
            QTest::mouseClick(dialog.buttonOK, Qt::LeftButton);
            // OK is used twice: the first click sets the password, the second closes the dialog.
            // The button being enabled again is the sign that the password has been set, so the
            // wait depends on it being disabled meanwhile.
            whenShown([] { return modalContent<PasswordSettingViewController>()->buttonOK->isEnabled(); }, [&] {
                screenOfModal<PasswordSettingViewController>("tools-3-password-set");
                set = true;
                QTest::mouseClick(modalContent<PasswordSettingViewController>()->buttonOK, Qt::LeftButton);
            });
        });
        QTest::mouseClick(toolsPage().SetPWDBtn, Qt::LeftButton);
        // No wait is needed: the click returns only once the modal dialog has been closed, and the
        // handler raises the flag just before closing it.
        ASSERT_TRUE(set);
        EXPECT_TRUE(firmware->security().isEncrypted());
        ASSERT_TRUE(waitFor([] { return statusRows() == 1; }));
        pass(2s);
        screen("tools-4-after-the-password");

        unplug(*firmware);
        ASSERT_TRUE(waitFor([] { return !statusPage().emptyQXRBox->isHidden(); }));
        plugBack(*firmware);
        ASSERT_TRUE(waitForTheCamera());
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_EQ(statusRow(0)->folderButton->image()->name(), "lockIconStatus") << "the row shows the lock";
        screen("tools-5-locked-after-a-replug");
        QTest::mouseClick(statusRow(0)->folderButton, Qt::LeftButton);
        pass(100ms);
        // Opened from the row, the password dialog does not run modally, so it is sought among the
        // shown windows and not with modalContent. The shared pointer keeps the window alive for
        // the visibility check after Cancel.
        const auto asked = shownWindowOf<PasswordEnterViewControl>();
        ASSERT_TRUE(asked) << "its folder asks for the password";
        NSView::displayIfNeeded(*asked->widget());
        saveScreen(*asked, "journey-tools-5a-its-folder-asks");
        QTest::mouseClick(dynamic_cast<PasswordEnterViewControl&>(*asked->contentViewController()).buttonCancel,
                          Qt::LeftButton);
        pass(100ms);
        EXPECT_FALSE(asked->isVisible());

        choose(Page::tools);
        ASSERT_EQ(shownPage(), RightViewContainer::toolsPage().view());
        std::string refused;
        bool formatAsked = false;
        // The whole chain is queued from here: a wrong password, the right one in the same dialog,
        // then OK on the format question that follows. Each step is queued only after the click
        // that leads to it, so none can answer an earlier dialog.
        whenShown([] { return modalContent<PasswordEnterViewControl>() != nullptr; }, [&] {
            auto& unlock = *modalContent<PasswordEnterViewControl>();
            screenOfModal<PasswordEnterViewControl>("tools-6-the-unlock-dialog");
            typeInto(unlock.passwordSecureTextField, "Wrong0001");
            QTest::mouseClick(unlock.buttonOK, Qt::LeftButton);
            // Cancel being enabled again marks the end of the password check; only then does the
            // warning belong to the password just typed.
            whenShown([] { return modalContent<PasswordEnterViewControl>()->buttonCancel->isEnabled(); }, [&] {
                auto& again = *modalContent<PasswordEnterViewControl>();
                refused = again.passwordErrorWarning->text().toStdString();
                screenOfModal<PasswordEnterViewControl>("tools-7-a-wrong-password");
                typeInto(again.passwordSecureTextField, kPassword);
                QTest::mouseClick(again.buttonOK, Qt::LeftButton);
                whenShown([] { return modalContent<DiskFormatViewControl>() != nullptr; }, [&] {
                    auto& format = *modalContent<DiskFormatViewControl>();
                    formatAsked = format.diskFormatQuestion->text().startsWith("All data will be permanently erased.");
                    screenOfModal<DiskFormatViewControl>("tools-8-format-asked");
                    QTest::mouseClick(format.buttonOK, Qt::LeftButton);
                });
            });
        });
        QTest::mouseClick(toolsPage().FormatBtn, Qt::LeftButton);
        // The chain has run by the time the click returns, so its results are read at once. The
        // format itself goes on after that, and formatOutcome waits for its end.
        EXPECT_TRUE(refused.starts_with("Incorrect password. Attempts: 1")) << refused;
        EXPECT_TRUE(formatAsked);
        EXPECT_EQ(formatOutcome("tools-9-formatted"), "Success");
        ASSERT_TRUE(waitFor([] { return formatDialog() == nullptr; })) << "the result closes by itself";
        choose(Page::status);
        ASSERT_EQ(statusRows(), 1);
        pass(4s);
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_EQ(statusRow(0)->folderButton->image()->name(), "folderIcon");
        screen("tools-10-after-the-format");
    });
    // The recording made a DCIM folder with a clip in it, so an empty volume means that the folder
    // is gone too. The volume's own folder must still exist, as is_empty throws for a missing
    // path.
    EXPECT_TRUE(std::filesystem::is_empty(volume)) << "the format emptied the camera";
    EXPECT_EQ(firmware->security().formatsStarted(), 1);
    // One wrong entry and one right one were typed, and only the wrong one counts, in agreement
    // with the "Attempts: 1" the dialog showed.
    EXPECT_EQ(firmware->security().failedChecks(), 1);
    EXPECT_FALSE(firmware->security().isEncrypted()) << "the unlock for the format took the password off";
}

// Reset to defaults puts back the settings changed on the settings page: the
// camera reboots, comes back and the page shows its defaults.
TEST_F(ToolsJourney, ResetToDefaultsPutsBackTheSettingsChangedOnTheSettingsPage) {
    mac.host.loadDriver();
    const auto firmware = plug("KV7488");
    // Read from the camera before anything changes it, so that the last check compares with its
    // real starting value and not with a number written here.
    const auto defaultResolution = firmware->settings().setting(EnumSettings::RESOLUTION);
    launch([&] {
        ASSERT_TRUE(waitForTheCamera());
        choose(Page::settings);
        clickTab(*settingsPage().tabView, 1);
        pickOption(*videoSetting("QXR_RESOLUTION"), "1080P/60FPS");
        // Without a real change the reset would have nothing to put back and the checks below
        // would pass for no reason.
        ASSERT_NE(firmware->settings().setting(EnumSettings::RESOLUTION), defaultResolution);

        choose(Page::tools);
        std::vector<std::string> questions;
        confirmAndAcknowledge(&ResetDefaultViewController::resetDefaultQuestion, resetDefaultState, questions, "reset-1");
        QTest::mouseClick(toolsPage().ResetDefaultBtn, Qt::LeftButton);
        // Two entries mean that both the question and the outcome were noted. The second is noted
        // before OK is clicked on it, so the wait also asks for the dialog to be gone. The limit
        // is ten minutes instead of the usual two, as the reset has to run its course.
        ASSERT_TRUE(waitFor([&] { return questions.size() == 2 && !modalContent<ResetDefaultViewController>(); },
                            std::chrono::minutes(10)));
        EXPECT_TRUE(questions.front().starts_with("All settings will be reset to default.")) << questions.front();
        EXPECT_EQ(questions.back(), "Success");
        ASSERT_TRUE(waitFor([] { return statusRows() == 1; })) << "the camera is back after its reboot";
        pass(4s);
        choose(Page::settings);
        clickTab(*settingsPage().tabView, 1);
        EXPECT_EQ(shownVideoSetting("QXR_RESOLUTION"), "1080P/30FPS");
        screen("reset-2-the-defaults");
    });
    EXPECT_EQ(firmware->settings().setting(EnumSettings::RESOLUTION), defaultResolution);
}

// A password set and forgotten: five wrong ones lock the entry out, and the
// forgot-password link leads to the reset all, which erases the camera's
// data, settings and password.
TEST_F(ToolsJourney, AForgottenPasswordLeadsToTheResetAllWhichErasesTheCamera) {
    mac.host.loadDriver();
    const auto firmware = plug("KV7488");
    const auto volume = recordVideo(*firmware);
    // Set directly on the camera before launch, so the application meets a camera that already has
    // a password and the reset all asks for it first.
    firmware->security().setPassword(kPassword);  // set on an earlier day, now forgotten
    launch([&] {
        ASSERT_TRUE(waitForTheCamera());
        choose(Page::tools);
        int attempts = 0;
        bool lockedOut = false;
        std::vector<std::string> questions;
        // A std::function and not auto, because the lambda calls itself by name. The handler
        // queued inside it refers to this local, which the wait further down keeps in scope until
        // the dialogs are gone.
        std::function<void()> tryWrong = [&] {
            auto& unlock = *modalContent<PasswordEnterViewControl>();
            typeInto(unlock.passwordSecureTextField, "Wrong000" + std::to_string(++attempts));
            QTest::mouseClick(unlock.buttonOK, Qt::LeftButton);
            whenShown([] { return modalContent<PasswordEnterViewControl>()->buttonCancel->isEnabled(); }, [&] {
                auto& again = *modalContent<PasswordEnterViewControl>();
                // Attempts 1 to 4, Wrong0001 to Wrong0004, go back to type the next password;
                // after Wrong0005 the handler goes on to the lockout checks.
                if (attempts < 5) return tryWrong();
                lockedOut = !again.passwordSecureTextField->isEnabled() && again.passwordForgotLabel->isVisible();
                screenOfModal<PasswordEnterViewControl>("reset-all-1-locked-out");
                // Queued before the link is clicked, since the reset all dialog it opens is modal
                // and has to find its answers waiting.
                confirmAndAcknowledge(&ResetAllViewController::resetAllQuestion, resetAllState, questions, "reset-all-2");
                QTest::mouseClick(again.passwordForgotLabel, Qt::LeftButton);
            });
        };
        whenShown([] { return modalContent<PasswordEnterViewControl>() != nullptr; }, tryWrong);
        QTest::mouseClick(toolsPage().ResetAllBtn, Qt::LeftButton);
        // Asks for no modal window of any kind, because the password dialog that led to the reset
        // all must be gone as well as the reset all dialog.
        ASSERT_TRUE(waitFor([&] { return questions.size() == 2 && !NSApplication::shared().modalWindow(); },
                            std::chrono::minutes(10)));
        EXPECT_TRUE(lockedOut);
        EXPECT_EQ(questions.back(), "Success");
        ASSERT_TRUE(waitFor([] { return statusRows() == 1; })) << "the camera is back after its reboot";
        pass(4s);
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_EQ(statusRow(0)->folderButton->image()->name(), "folderIcon") << "no lock any more";
        screen("reset-all-3-the-camera-erased");
    });
    EXPECT_FALSE(firmware->security().isEncrypted());
    // The five wrong entries are all the checks that failed; the reset all went through without
    // the right password.
    EXPECT_EQ(firmware->security().failedChecks(), 5);
    // Only the recorded clip is looked for, so this check, unlike the one after the format, says
    // nothing about folders left on the volume.
    EXPECT_FALSE(std::filesystem::exists(volume / "DCIM" / "clip0001.mp4"));
}

}  // namespace
