#include "Stelvane_Body/Tools/BusyDialogGuard.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Tools/DiskFormatWindowControl.h"
#include "Stelvane_Body/Tools/PasswordSettingViewController.h"
#include "Stelvane_Body/Tools/PasswordSettingWindowController.h"
#include "Stelvane_Body/Tools/ResetAllWindowController.h"
#include "Stelvane_Body/Tools/ResetDefaultWindowController.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kQXRKEVPassword = "Velmora1";  // the QXRKEV camera's

// The maintenance dialogs as their openers run them, over one protected camera.
class BusyDialogGuardTest : public MaintenanceFixture {
protected:
    static void SetUpTestSuite() {
        MaintenanceFixture::SetUpTestSuite();
        NSStoryboard& storyboard = NSStoryboard::storyboardWithName("Main");
        DiskFormatWindowControl::registerScene(storyboard);
        ResetDefaultWindowController::registerScene(storyboard);
        ResetAllWindowController::registerScene(storyboard);
        PasswordSettingWindowController::registerScene(storyboard);
        MsgDialogWindowController::registerScene(storyboard);
    }
    void TearDown() override {
        lastUnlockPassword().set("");
        MaintenanceFixture::TearDown();
    }

    static NSButton* okOf(NSWindow& window) {
        for (NSButton* button : window.widget()->findChildren<NSButton*>())
            if (button->text() == "OK") return button;
        return nullptr;
    }
    static void clickCloseBox(NSWindow& window) { window.widget()->close(); }
    // Once the dialog's state byte holds its outcome, its close box is clicked
    // each second while it shows (in place or reopened by the re-detection).
    static void closeOnceTheOutcomeShows(MaintenanceDialogKind kind, Clock::Time until) {
        DispatchQueue::main().asyncAfter(1s, [kind, until] {
            if (Clock::shared().now() >= until) return NSApplication::shared().abortModal();  // stuck: fail, not hang
            const auto& window = MaintenanceDialog::window(kind);
            const bool outcome = MaintenanceDialog::state(kind) != kDialogReady;
            if (outcome && window && window->isVisible()) clickCloseBox(*window);
            else if (outcome) return;
            closeOnceTheOutcomeShows(kind, until);
        });
    }
};

// While a dialog works, its close box does nothing, as its disabled Cancel;
// the work ends as it would have, and once the outcome shows the close box closes it.
TEST_F(BusyDialogGuardTest, TheCloseBoxOfAWorkingDialogDoesNothingUntilItsOutcomeShows) {
    const auto camera = plugRegistered("QXRKEV");
    reEnumerator.rebootWheneverLeaving(camera, CameraSecurity::kReEnumerationTime);
    lastUnlockPassword().set(kQXRKEVPassword);
    passwordSettingMode = 2;  // disable, with the current password
    struct Case {
        MaintenanceDialogKind kind;
        std::function<void(NSViewController&)> fill;
    };
    const Case cases[] = {
        {MaintenanceDialogKind::diskFormat, {}},
        {MaintenanceDialogKind::resetDefault, {}},
        {MaintenanceDialogKind::passwordSetting,
         [](NSViewController& content) {
             auto& dialog = dynamic_cast<PasswordSettingViewController&>(content);
             dialog.original.secure->setStringValue(kQXRKEVPassword);
             dialog.controlTextDidChange(*dialog.original.secure);
         }},
        {MaintenanceDialogKind::resetAll, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MaintenanceDialog::identifier(c.kind));
        ASSERT_TRUE(MainLoop::runUntil([&] { return isRegistered(serialOf(*camera)); }, 60s)) << "back from the last case";
        MainLoop::runFor(5s);
        currentCmdDic().set(commandsOf(firmware()));
        MaintenanceDialog::state(c.kind) = kDialogReady;
        bool stayed = false;
        whenModal([&] {
            NSWindow& shown = *modalWindow();
            if (c.fill) c.fill(*shown.contentViewController());
            okOf(shown)->click();
            clickCloseBox(shown);
            stayed = shown.isVisible() && modalWindow() == &shown;
            closeOnceTheOutcomeShows(c.kind, Clock::shared().now() + 10min);
        });
        MaintenanceDialog::open(c.kind);  // the format's run ends as its outcome shows
        EXPECT_TRUE(stayed);
        EXPECT_EQ(MaintenanceDialog::state(c.kind), kDialogDone);
        EXPECT_TRUE(MainLoop::runUntil([&] { return !MaintenanceDialog::window(c.kind)->isVisible(); }, 5s));
    }
    EXPECT_FALSE(firmware().security().isEncrypted());
}

}  // namespace
