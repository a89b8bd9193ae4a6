/*
 * Works the password dialog as a user would, in its modes for setting (0), changing (1) and
 * disabling (2) a camera's password, and checks the texts shown, the results and the simulated
 * camera itself. A test opens the dialog with a step that runs inside its modal run; the step
 * types, presses OK and then answers the message and result dialogs that follow. Since the run
 * blocks, later looks are scheduled as timers before the answering starts. What the dialogs showed
 * is gathered in the fixture's lists and compared after the run. Log captures run alongside to
 * catch a password that gets logged.
 */
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Shell/HandCursorNSTextField.h"
#include "Stelvane_Body/Shell/MsgDialogViewController.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/PasswordSettingViewController.h"
#include "Stelvane_Body/Tools/PasswordSettingWindowController.h"
#include "Stelvane_Body/Tools/PasswordWarning.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"
#include "tests/fixtures/KeyPresses.h"
#include "tests/fixtures/Screens.h"

#include <QLabel>
#include <QTest>

using namespace std::chrono_literals;

namespace {

constexpr const char* kOld = "Velmora1";  // the protected profiles' password
// Eleven letters and digits, so it meets the rule of 8 to 16, and it differs from kOld so that a
// change can be told from no change.
constexpr const char* kNew = "Harbour2024";

using Row = PasswordSettingViewController::Row;

// The password dialog over registered cameras; what each run of it showed.
class PasswordDialogTest : public MaintenanceFixture {
protected:
    // Both scenes are needed: the password dialog and the message dialog that comes up over it.
    static void SetUpTestSuite() {
        MaintenanceFixture::SetUpTestSuite();
        PasswordSettingWindowController::registerScene(NSStoryboard::storyboardWithName("Main"));
        MsgDialogWindowController::registerScene(NSStoryboard::storyboardWithName("Main"));
    }
    // Checks each captured log channel for both passwords after every test, whatever the test
    // itself was about.
    void TearDown() override {
        for (const auto& sink : sinks)
            for (const char* password : {kOld, kNew}) EXPECT_FALSE(sink->contains(password)) << "a password reached a log";
        MaintenanceFixture::TearDown();
    }

    // Needs an existing password window. A content controller of another type makes the reference
    // cast throw instead of giving null.
    static PasswordSettingViewController& dialog() {
        return dynamic_cast<PasswordSettingViewController&>(*passwordSettingWindow()->contentViewController());
    }
    // Setting the text from code is followed by the change notification by hand, so the dialog
    // applies its input rules as it would after a key press.
    static void type(Row& row, const std::string& text) {
        row.secure->setStringValue(text);
        dialog().controlTextDidChange(*row.secure);
    }
    // Opens the dialog in the mode for the selected camera, as the tools page does, running `step` once it shows.
    void open(std::uint8_t mode, std::function<void()> step) {
        currentCmdDic().set(commandsOf(firmware()));
        passwordSettingMode = mode;
        // Reset before each opening, because answerDialogs takes a state other than kDialogReady
        // as the sign of a finished run.
        passwordSettingState = kDialogReady;
        // The step must be in the queue before the dialog opens, as open() returns only after the
        // modal run has ended.
        whenModal(std::move(step));
        MaintenanceDialog::open(MaintenanceDialogKind::passwordSetting);
    }
    // Answers every message dialog (noting its text) and presses OK in a
    // re-opened result dialog (noting its state), for the time given.
    void answerDialogs(Duration within, const std::string& screen) {
        const auto until = Clock::shared().now() + within;
        // Looks twice a second at the topmost modal window. Both the state and the OK button are
        // checked for the password dialog, so one still taking input or still busy is left alone.
        std::function<void()> poll = [&, screen] {
            if (NSWindow* modal = modalWindow()) {
                NSViewController& content = *modal->contentViewController();
                if (dynamic_cast<MsgDialogViewController*>(&content)) {
                    messages.push_back(static_cast<MsgDialogViewController&>(content).MsgText->text().toStdString());
                    MaintenanceDialog::close(content);
                } else if (dynamic_cast<PasswordSettingViewController*>(&content) && passwordSettingState != kDialogReady &&
                           dialog().buttonOK->isEnabled()) {
                    // State, code and screen are noted before the click, which closes the dialog.
                    results.push_back(passwordSettingState);
                    codes.push_back(dialog().result());
                    saveScreen(*modal, screen);
                    dialog().buttonOK->click();
                }
            }
            if (Clock::shared().now() < until) DispatchQueue::main().asyncAfter(500ms, poll);
        };
        DispatchQueue::main().async(poll);
        // Runs the main loop itself, so it can be called from within a dialog's step; timers
        // queued before the call fire while it waits.
        MainLoop::runUntil([&] { return Clock::shared().now() >= until; }, within + 5s);
    }
    // Asks the camera and not the dialog: it has to be protected and to hold exactly this
    // password.
    bool acceptsPassword(const std::string& password) const {
        return firmware().security().isEncrypted() && firmware().security().password() == password;
    }

    std::vector<std::string> messages;
    std::vector<std::uint8_t> results;
    std::vector<int> codes;  // the worker's result each dialog held
    // Created with the fixture, before SetUp, so the captures also cover what is logged while the
    // camera is plugged in and registered.
    std::vector<std::unique_ptr<LogCapture>> sinks = everyLogSink();
};

TEST_F(PasswordDialogTest, TheInputRulesEnableOKForEightToSixteenLettersAndDigitsInEveryShownRow) {
    plugRegistered("QXRDU");
    struct Case {
        std::string typed;
        std::string kept;
        bool framed;
        bool valid;
    };
    // Collected while the dialog is up and checked after it has closed, so a wrong case does not
    // stop the remaining ones.
    std::vector<std::string> failures;
    open(0, [&] {
        saveScreen(*modalWindow(), "PasswordDialog-set");
        // Abc1234 has 7 characters and is too short, though not framed. A space or an accented
        // letter stays in the field but gets the frame and disables OK. The last text has 17
        // characters: the ninth digit is cut off and the remaining 16 are valid.
        for (const Case& c : {Case{"Abc1234", "Abc1234", false, false}, Case{"Abc12345", "Abc12345", false, true},
                              Case{"Abc 12345", "Abc 12345", true, false}, Case{"Abcé12345", "Abcé12345", true, false},
                              Case{"Abcdefgh12345678", "Abcdefgh12345678", false, true},
                              Case{"Abcdefgh123456789", "Abcdefgh12345678", false, true}}) {
            // Both rows get the same text, so that OK depends on the input rules and not on a
            // difference between the rows.
            type(dialog().newRow, c.typed);
            type(dialog().confirm, c.typed);
            // A border width of 2 on the field's layer is how the test recognises the warning
            // frame.
            const bool framed = CALayer::layerFor(*dialog().newRow.secure).borderWidth() == 2;
            if (dialog().newRow.secure->stringValue() != c.kept || framed != c.framed ||
                dialog().buttonOK->isEnabled() != c.valid)
                failures.push_back(c.typed);
            if (c.framed) saveScreen(*modalWindow(), "PasswordDialog-framed");
        }
        // The new password row still holds the valid text of the last case, so the 7 characters
        // here are the sole reason for OK to be disabled.
        type(dialog().confirm, "Abc1234");
        if (dialog().buttonOK->isEnabled()) failures.push_back("a short confirmation");
        dialog().buttonCancel->click();
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST_F(PasswordDialogTest, TabAndShiftTabWalkTheShownFieldsInOrderWithTheEyesOnOrOff) {
    plugRegistered("QXRKEV");
    struct Case {
        std::uint8_t mode;
        bool eyesOn;
    };
    for (const Case& c : {Case{0, false}, Case{0, true}, Case{1, false}, Case{1, true}}) {
        std::vector<std::string> typed, kept;
        std::vector<QWidget*> fields, back;
        open(c.mode, [&] {
            NSWindow& window = *modalWindow();
            for (Row* row : {&dialog().original, &dialog().newRow, &dialog().confirm}) {
                // A row that the mode hides takes no part in the tab order.
                if (!row->box->isVisible()) continue;
                if (c.eyesOn) QTest::mouseClick(row->eye, Qt::LeftButton);
                // With the eye on, the row shows its plain field in place of the secure one, so
                // the focus is expected there.
                fields.push_back(c.eyesOn ? static_cast<QWidget*>(row->plain) : row->secure);
                // Each field gets its own text, Typed0abc, Typed1abc and so on, so a Tab that
                // lands in the wrong field shows up as swapped or joined texts.
                typed.push_back("Typed" + std::to_string(typed.size()) + "abc");
            }
            QTest::mouseClick(fields.front(), Qt::LeftButton);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i > 0) pressKey(window, Qt::Key_Tab);
                // Types into whatever has the focus, not into the expected field, so the texts
                // prove where Tab went.
                QTest::keyClicks(window.widget()->focusWidget(), QString::fromStdString(typed[i]));
            }
            // Read from the secure fields even with the eyes on, which also checks that text typed
            // in a plain field reaches its secure partner.
            for (Row* row : {&dialog().original, &dialog().newRow, &dialog().confirm})
                if (row->box->isVisible()) kept.push_back(row->secure->stringValue());
            // The walk back starts at the last field. Each Shift-Tab puts the field it reaches in
            // front, so the finished list has the same order as `fields`.
            back.push_back(window.widget()->focusWidget());
            for (std::size_t i = 1; i < fields.size(); ++i) {
                pressKey(window, Qt::Key_Tab, Qt::ShiftModifier);
                back.insert(back.begin(), window.widget()->focusWidget());
            }
            dialog().buttonCancel->click();
        });
        const std::string mode = "mode " + std::to_string(c.mode) + (c.eyesOn ? ", eyes on" : "");
        EXPECT_EQ(kept, typed) << mode;
        EXPECT_EQ(back, fields) << mode;
    }
}

TEST_F(PasswordDialogTest, SetRefusesAMismatchedConfirmationThenProtectsTheCameraWithTheNewPassword) {
    const auto camera = plugRegistered("QXRDU");
    const std::uint8_t lockable = commandsOf(firmware()).at("QXR_LOCKABLE");
    bool rowsBack = false;
    open(0, [&] {
        type(dialog().newRow, kNew);
        // Differs from kNew in its first letter alone, h for H, so the comparison has to respect
        // case.
        type(dialog().confirm, "harbour2024");  // one letter's case
        dialog().buttonOK->click();
        // Fires within answerDialogs below, which has closed the mismatch message by then. The
        // rows must be back for input, with -3 as the code of the mismatch.
        DispatchQueue::main().asyncAfter(2s, [&] {
            rowsBack = dialog().confirm.box->isVisible() && dialog().result() == -3;
            saveScreen(*modalWindow(), "PasswordDialog-mismatch");
            // The new password row is not typed again; correcting the confirmation has to be
            // enough.
            type(dialog().confirm, kNew);
            dialog().buttonOK->click();
            // Taken while the camera's steps wait on the clock: the mismatch
            // above answers at once and could come in while a screen is drawn.
            saveScreen(*modalWindow(), "PasswordDialog-busy");
        });
        answerDialogs(80s, "PasswordDialog-set-done");
    });
    MainLoop::runFor(1s);
    EXPECT_TRUE(rowsBack);
    EXPECT_EQ(messages, std::vector<std::string>{"Passwords do not match"});
    // OK was pressed twice but the lockable command was written once, by the second attempt.
    EXPECT_EQ(writesOf(*camera, lockable).size(), 1u) << "the mismatch sent nothing";
    EXPECT_EQ(results, std::vector<std::uint8_t>{kDialogDone}) << ::testing::PrintToString(codes);
    EXPECT_TRUE(acceptsPassword(kNew)) << "the camera asks for the new password";
}

TEST_F(PasswordDialogTest, ChangeCountsAWrongCurrentPasswordVerifiesTheRightOneAndThenChanges) {
    const auto camera = plugRegistered("QXRKEV");
    std::string warning;
    // Expected to read 1 after the wrong password and 0 after the right one, which clears the
    // count.
    std::vector<int> counts;  // the camera's wrong passwords in a row after each check
    open(1, [&] {
        saveScreen(*modalWindow(), "PasswordDialog-change");
        type(dialog().original, "Wrong0001");
        type(dialog().newRow, kNew);
        type(dialog().confirm, kNew);
        dialog().buttonOK->click();
        // Five seconds leave time for the check on the camera and for answerDialogs to close its
        // message before the warning and the count are read.
        DispatchQueue::main().asyncAfter(5s, [&] {
            warning = dialog().passwordErrorWarning->text().toStdString();
            counts.push_back(passwordErrorCntOf(*camera));
            saveScreen(*modalWindow(), "PasswordDialog-wrong");
            // This press verifies the current password and does not yet change it; the new one is
            // typed again and confirmed with a third press of OK.
            type(dialog().original, kOld);
            dialog().buttonOK->click();
            DispatchQueue::main().asyncAfter(5s, [&] {
                counts.push_back(passwordErrorCntOf(*camera));
                saveScreen(*modalWindow(), "PasswordDialog-verified");
                type(dialog().newRow, kNew);
                type(dialog().confirm, kNew);
                dialog().buttonOK->click();
            });
        });
        answerDialogs(60s, "PasswordDialog-change-done");
    });
    MainLoop::runFor(1s);
    // Compares just the beginning, so the wording after the number of allowed attempts is left
    // open.
    EXPECT_TRUE(warning.starts_with("Incorrect password. Attempts: 1\n(5 consecutive failed attempts")) << warning;
    EXPECT_EQ(counts, (std::vector<int>{1, 0}));
    // The order matters: the refusal comes first, then the verification.
    EXPECT_EQ(messages, (std::vector<std::string>{"Incorrect password.", "Password verified!"}));
    EXPECT_EQ(results, std::vector<std::uint8_t>{kDialogDone}) << ::testing::PrintToString(codes);
    EXPECT_TRUE(acceptsPassword(kNew));
}

TEST_F(PasswordDialogTest, TheFifthWrongCurrentPasswordLocksTheFieldAndTheNextOpeningStartsLockedOut) {
    const auto camera = plugRegistered("QXRKEV");
    const auto record = parametersForKey(serialOf(*camera));
    // Starts one below the limit, so a single wrong password in the dialog reaches it without the
    // earlier ones being typed.
    changeFields(*record, [](DiskDriver_Parameter& r) { r.passwordErrorCnt = PasswordCheck::kAttemptLimit - 1; });
    // Locked out means all of these together: the current password can be neither typed nor
    // revealed, the forgotten-password label shows, the new password row is hidden and the warning
    // has the lock-out text.
    auto lockedOut = [] {
        return !dialog().original.secure->isEnabled() && !dialog().original.eye->isEnabled() &&
               dialog().passwordForgotLabel->isVisible() && !dialog().newRow.box->isVisible() &&
               dialog().passwordErrorWarning->text().toStdString() == PasswordWarning::lockOutText();
    };
    std::vector<bool> shown;
    // The first look proves that the dialog is still usable at one below the limit, so that the
    // lock-out seen later comes from the wrong password.
    open(2, [&] {
        shown.push_back(lockedOut());
        type(dialog().original, "Wrong0001");
        dialog().buttonOK->click();
        DispatchQueue::main().asyncAfter(5s, [&] {
            shown.push_back(lockedOut());
            saveScreen(*modalWindow(), "PasswordDialog-locked-out");
            dialog().buttonCancel->click();
        });
        answerDialogs(10s, "PasswordDialog-locked-out-result");
    });
    // Opened in another mode and with nothing typed: the lock-out has to come from the count kept
    // in the camera's record.
    open(1, [&] {
        shown.push_back(lockedOut());
        dialog().buttonCancel->click();
    });
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true}));
    // The count stops at the limit, as the second opening made no further attempt.
    EXPECT_EQ(passwordErrorCntOf(*camera), PasswordCheck::kAttemptLimit);
    EXPECT_EQ(messages, std::vector<std::string>{"Incorrect password."});
    EXPECT_TRUE(firmware().security().isEncrypted());
}

TEST_F(PasswordDialogTest, DisableWithTheRightPasswordLeavesTheCameraOpen) {
    plugRegistered("QXRKEV");
    open(2, [&] {
        saveScreen(*modalWindow(), "PasswordDialog-disable");
        type(dialog().original, kOld);
        dialog().buttonOK->click();
        answerDialogs(60s, "PasswordDialog-disable-done");
    });
    MainLoop::runFor(1s);
    EXPECT_EQ(results, std::vector<std::uint8_t>{kDialogDone}) << ::testing::PrintToString(codes);
    // Disabling must clear the protection and also bring the storage back into view.
    EXPECT_FALSE(firmware().security().isEncrypted());
    EXPECT_FALSE(firmware().security().isStorageHidden());
}

TEST_F(PasswordDialogTest, ACameraThatCannotBeLockedFailsTheSetAndOKCloses) {
    plugRegistered("KV7429");  // no lockable command
    std::string shown;
    open(0, [&] {
        type(dialog().newRow, kNew);
        type(dialog().confirm, kNew);
        dialog().buttonOK->click();
        // The second press of OK closes the failed dialog. It is scheduled up front because the
        // opening does not return until then.
        DispatchQueue::main().asyncAfter(2s, [&] {
            shown = dialog().passwordSettingInfoText->text().toStdString();
            saveScreen(*modalWindow(), "PasswordDialog-fail");
            dialog().buttonOK->click();
        });
    });
    EXPECT_EQ(shown, "Fail");
    // The dialog can still be read after it has closed, since its window is kept until teardown.
    // The code -4 belongs to this failure and differs from the -3 of a mismatch.
    EXPECT_EQ(dialog().result(), -4);
    EXPECT_EQ(passwordSettingState, kDialogFailed);
    EXPECT_FALSE(firmware().security().isEncrypted());
}

TEST_F(PasswordDialogTest, WithASecondCameraPluggedInMeanwhileThePasswordLandsOnlyOnTheChosenOne) {
    plugRegistered("QXRDU");
    // Taken before the second camera is plugged in, because firmware() gives the camera added
    // last.
    CameraFirmware& chosen = firmware();
    open(0, [&] {
        // Uses plug rather than plugRegistered, which would start a new watcher and set the
        // selection again. The dialog stays open meanwhile.
        const auto second = plug("KV7486");
        reEnumerator.rebootOnLeaving(second, CameraSecurity::kReEnumerationTime);
        // Gives the running watcher time to notice the second camera before the password is sent.
        MainLoop::runFor(6s);
        type(dialog().newRow, kNew);
        type(dialog().confirm, kNew);
        dialog().buttonOK->click();
        answerDialogs(80s, "PasswordDialog-two-cameras");
    });
    MainLoop::runFor(1s);
    EXPECT_EQ(results, std::vector<std::uint8_t>{kDialogDone}) << ::testing::PrintToString(codes);
    EXPECT_TRUE(chosen.security().isEncrypted());
    EXPECT_EQ(chosen.security().password(), kNew);
    // By now firmware() means the second camera, which must have been left without a password.
    EXPECT_FALSE(firmware().security().isEncrypted()) << "the second camera";
}

}  // namespace
