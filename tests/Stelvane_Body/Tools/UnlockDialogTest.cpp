/*
 * Drives the password dialog that unlocks a protected camera through its own controls, against a
 * virtual camera. A test queues its actions with whenModal and then calls runModal, which returns
 * only once the dialog has closed, so the queueing has to come first. The outcome is read from
 * what outlives the dialog: the global unlockResult, the last unlock password, the firmware's
 * security state and the count of wrong passwords. Answers from the camera arrive later on the
 * main queue, so a callback that needs one polls for it instead of blocking.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Shell/HandCursorNSTextField.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Tools/PasswordEnterViewControl.h"
#include "Stelvane_Body/Tools/PasswordEnterWindowController.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"
#include "tests/fixtures/Screens.h"

#include <QLabel>

using namespace std::chrono_literals;

namespace {

constexpr const char* kCameraPassword = "Velmora1";  // the QXRKEV camera's
// Nine characters, so OK is enabled and the camera itself has to refuse it.
constexpr const char* kWrong = "Wrong0001";

// The unlock dialog over a registered, protected camera. Every log sink is
// watched: no password typed in a test may reach any of them.
class UnlockDialogTest : public MaintenanceFixture {
protected:
    // Hides the base fixture's function of the same name, so that one has to be called here by
    // hand.
    static void SetUpTestSuite() {
        MaintenanceFixture::SetUpTestSuite();
        PasswordEnterWindowController::registerScenes(NSStoryboard::storyboardWithName("Main"));
        MsgDialogWindowController::registerScene(NSStoryboard::storyboardWithName("Main"));
    }
    void SetUp() override {
        MaintenanceFixture::SetUp();
        camera = plugRegistered("QXRKEV");
        // A global that the folder button test sets to true; without this reset the tests after it
        // would take the storage path too.
        openStorageAfterUnlock = false;
    }
    // Runs after every test, so each one also proves that neither password was logged. The sinks
    // are members and capture from the fixture's construction on, which covers the set-up as well.
    void TearDown() override {
        for (const auto& sink : sinks)
            for (const char* password : {kCameraPassword, kWrong})
                EXPECT_FALSE(sink->contains(password)) << "a password reached a log";
        MaintenanceFixture::TearDown();
    }

    // Looked up anew on each call and valid only while the dialog is modal. The cast to a
    // reference throws if another controller's window is in front.
    static PasswordEnterViewControl& dialog() {
        return dynamic_cast<PasswordEnterViewControl&>(*modalWindow()->contentViewController());
    }
    // The text is set by code and the change callback then called by hand, so the dialog reacts to
    // it as to typing.
    static void type(const std::string& text) {
        dialog().passwordSecureTextField->setStringValue(text);
        dialog().controlTextDidChange(*dialog().passwordSecureTextField);
    }
    // Cancel is disabled for as long as the camera checks a password, which makes it the mark of a
    // running check.
    static bool isBusy() { return !dialog().buttonCancel->isEnabled(); }
    static std::string warning() { return dialog().passwordErrorWarning->text().toStdString(); }
    // Types, presses OK and, once the camera has answered, runs `then`.
    static void enter(const std::string& password, std::function<void()> then) {
        type(password);
        dialog().buttonOK->click();
        awaitAnswer(std::move(then));
    }
    // Looks every 500 ms and queues itself again while the dialog is busy. A dialog that has
    // closed ends the wait too, so `then` can run with no modal window.
    static void awaitAnswer(std::function<void()> then) {
        DispatchQueue::main().asyncAfter(500ms, [then = std::move(then)] {
            if (modalWindow() && isBusy()) return awaitAnswer(then);
            then();
        });
    }
    int errorCount() const { return passwordErrorCntOf(*camera); }

    std::shared_ptr<VirtualCamera> camera;
    std::vector<std::unique_ptr<LogCapture>> sinks = everyLogSink();
};

TEST_F(UnlockDialogTest, TheRightPasswordUnlocksTheCameraForMaintenanceAndCloses) {
    unlockResult = 1;  // an earlier unlock's
    bool busySeen = false;
    whenModal([&] {
        EXPECT_EQ(unlockResult, 0) << "cleared as the dialog loads";
        EXPECT_FALSE(dialog().buttonOK->isEnabled());
        saveScreen(*modalWindow(), "UnlockDialog-input");
        type("Velmora");
        EXPECT_FALSE(dialog().buttonOK->isEnabled()) << "7 characters";
        type(kCameraPassword);
        EXPECT_TRUE(dialog().buttonOK->isEnabled());
        dialog().buttonOK->click();
        // Read straight after the click, before the queue is served again: the dialog has to turn
        // busy within the click itself.
        busySeen = isBusy();
        saveScreen(*modalWindow(), "UnlockDialog-busy");
    });
    // Nothing in the callback closes the dialog, so this returns only because the accepted
    // password closed it.
    PasswordEnterWindowController::runModal();
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(unlockResult, 1);
    EXPECT_EQ(lastUnlockPassword().get(), kCameraPassword);
    EXPECT_FALSE(firmware().security().isEncrypted()) << "unlocked for the maintenance command";
    EXPECT_EQ(errorCount(), 0);
}

TEST_F(UnlockDialogTest, TheRightPasswordForTheFolderButtonShowsTheStorageAndClosesOnceTheCameraIsBack) {
    openStorageAfterUnlock = true;
    std::string waiting;
    whenModal([&] {
        type(kCameraPassword);
        dialog().buttonOK->click();
        // At 2.8 s the dialog is waiting for the camera to come back. `waiting` can be captured by
        // reference because runModal below still holds the test.
        DispatchQueue::main().asyncAfter(2800ms, [&] {
            waiting = dialog().passwordInfoText->text().toStdString();
            saveScreen(*modalWindow(), "UnlockDialog-waiting-for-storage");
        });
    });
    const auto start = Clock::shared().now();
    PasswordEnterWindowController::runModal();
    EXPECT_EQ(waiting, "Please wait...");
    EXPECT_EQ(unlockResult, 1);
    EXPECT_FALSE(firmware().security().isStorageHidden());
    EXPECT_TRUE(firmware().security().isEncrypted()) << "showing the storage keeps the password";
    // The lower bound proves that the dialog did not close on the accepted password alone but
    // stayed until the camera could be back on the bus.
    EXPECT_GE(Clock::shared().now() - start, CameraSecurity::kReEnumerationTime);
    EXPECT_LT(Clock::shared().now() - start, 35s);
    EXPECT_EQ(console.count("Show storage"), 1u);
}

TEST_F(UnlockDialogTest, WrongPasswordsCountUpToTheLockOutWhichTheNextOpeningStartsIn) {
    std::vector<std::string> warnings;
    // Calls itself from the answer's callback, hence a std::function captured by reference. `n` is
    // copied, as the call that owns it has returned by then. Attempts 1 to 4 each start the next;
    // the fifth checks the lock-out and cancels.
    std::function<void(int)> attempt = [&](int n) {
        enter(kWrong, [&, n] {
            warnings.push_back(warning());
            if (n == 1) saveScreen(*modalWindow(), "UnlockDialog-wrong");
            if (n < 5) return attempt(n + 1);
            EXPECT_FALSE(dialog().passwordSecureTextField->isEnabled());
            EXPECT_TRUE(dialog().passwordForgotLabel->isVisible());
            saveScreen(*modalWindow(), "UnlockDialog-lockout");
            dialog().buttonCancel->click();
        });
    };
    whenModal([&] { attempt(1); });
    PasswordEnterWindowController::runModal();
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_TRUE(warnings[0].starts_with("Incorrect password. Attempts: 1\n(5 consecutive failed attempts"));
    EXPECT_TRUE(warnings[3].starts_with("Incorrect password. Attempts: 4\n"));
    EXPECT_TRUE(warnings[4].starts_with("5 failed attempts."));
    // Two separate counts have to agree: the one kept for the camera, and the firmware's own
    // failed checks.
    EXPECT_EQ(errorCount(), 5);
    EXPECT_EQ(firmware().security().failedChecks(), 5);
    EXPECT_EQ(unlockResult, 0);

    // Nothing is typed in this second dialog, so the lock-out it shows can only come from the
    // count kept after the first one.
    bool lockedOut = false;
    whenModal([&] {
        lockedOut = !dialog().passwordSecureTextField->isEnabled() && warning().starts_with("5 failed attempts.");
        dialog().buttonCancel->click();
    });
    PasswordEnterWindowController::runModal();
    EXPECT_TRUE(lockedOut);
}

TEST_F(UnlockDialogTest, CancelAndTheCloseBoxBothLeaveNoUnlock) {
    for (const bool closeBox : {false, true}) {
        // Set to 1 on each pass, so that the 0 expected below proves a reset and not just a value
        // never touched.
        unlockResult = 1;
        whenModal([closeBox] {
            type(kCameraPassword);
            if (closeBox) modalWindow()->widget()->close();
            else dialog().buttonCancel->click();
        });
        PasswordEnterWindowController::runModal();
        EXPECT_EQ(unlockResult, 0) << closeBox;
    }
    // The right password was typed twice but OK never pressed, so the camera stays locked and no
    // error is counted.
    EXPECT_TRUE(firmware().security().isEncrypted());
    EXPECT_EQ(errorCount(), 0);
}

// The close box while the camera checks the password does nothing, as the
// disabled Cancel: the unlock goes on to its end and is the dialog's result.
TEST_F(UnlockDialogTest, TheCloseBoxDoesNothingWhileThePasswordIsChecked) {
    bool stayed = false;
    whenModal([&] {
        NSWindow& shown = *modalWindow();
        type(kCameraPassword);
        dialog().buttonOK->click();
        // Comes right after OK, with the check still running. The window has to stay the same
        // modal one, and it later closes by itself on success.
        shown.widget()->close();
        stayed = shown.isVisible() && modalWindow() == &shown && isBusy();
    });
    PasswordEnterWindowController::runModal();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(unlockResult, 1);
    EXPECT_EQ(lastUnlockPassword().get(), kCameraPassword);
    // One write in all: the ignored close neither stopped the exchange nor made the dialog send it
    // again.
    EXPECT_EQ(writesOf(*camera, commandsOf(firmware()).at("QXR_LOCKABLE")).size(), 1u);
}

TEST_F(UnlockDialogTest, ACameraThatLeavesDuringTheCheckLeavesTheDialogReadyAgainWithoutCounting) {
    std::string shown;
    bool inputEnabled = false;
    whenModal([&] {
        type(kCameraPassword);
        dialog().buttonOK->click();
        // The camera goes before the queue is served again, so the check is cut off. The steps are
        // spelled out here because enter() leaves no room between the click and the wait.
        host.unplug(*camera);
        awaitAnswer([&] {
            shown = warning();
            inputEnabled = dialog().passwordSecureTextField->isEnabled() && dialog().buttonCancel->isEnabled();
            saveScreen(*modalWindow(), "UnlockDialog-fail");
            dialog().buttonCancel->click();
        });
    });
    PasswordEnterWindowController::runModal();
    EXPECT_EQ(shown, "Fail");
    EXPECT_TRUE(inputEnabled);
    EXPECT_EQ(unlockResult, 0);
}

}  // namespace
