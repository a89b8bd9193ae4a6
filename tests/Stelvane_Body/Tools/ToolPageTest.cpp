/*
 * Shows the tools page in its own window over a virtual camera and checks what the page makes of
 * it: which sections and buttons appear, how the camera is listed and what the buttons open. Tests
 * plug in the camera and set globals such as selectedDeviceIndex before show(), which builds a new
 * page from that state. A click that opens a dialog does not return until the dialog closes, so
 * the handler that answers the dialog is queued before the click.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSComboBox.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "CameraProtocol/QXRModels.h"
#include "Stelvane_Body/Tools/PasswordEnterViewControl.h"
#include "Stelvane_Body/Tools/PasswordEnterWindowController.h"
#include "Stelvane_Body/Tools/QXRToolViewController.h"
#include "Stelvane_Body/Tools/ResetAllViewController.h"
#include "Stelvane_Body/Tools/ResetAllWindowController.h"
#include "Stelvane_Body/Tools/ResetDefaultViewController.h"
#include "Stelvane_Body/Tools/ResetDefaultWindowController.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"
#include "tests/fixtures/Screens.h"

#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// The tools page shown in a window of its own over the simulated host.
class ToolPageTest : public MaintenanceFixture {
protected:
    static void SetUpTestSuite() {
        MaintenanceFixture::SetUpTestSuite();
        NSStoryboard& storyboard = NSStoryboard::storyboardWithName("Main");
        // The page's buttons open these dialogs, with the unlock first on an encrypted camera, so
        // their scenes have to be registered before a button is clicked.
        PasswordEnterWindowController::registerScenes(storyboard);
        ResetDefaultWindowController::registerScene(storyboard);
        ResetAllWindowController::registerScene(storyboard);
    }
    void TearDown() override {
        // The window goes before the page it shows, and both go before the base fixture takes down
        // what lies under them.
        window.reset();
        page.reset();
        MaintenanceFixture::TearDown();
    }
    // Shows the page and lets its queued updates run.
    QXRToolViewController& show() {
        // Each call replaces the page and window of the one before; a reference from an earlier
        // call must not be used afterwards.
        page = std::make_shared<QXRToolViewController>();
        window = NSWindow::windowWithContentViewController(page);
        window->makeKeyAndOrderFront();
        // The page fills itself through updates queued on the main loop. Without this a test would
        // look at it before they had run.
        MainLoop::runUntilIdle();
        return *page;
    }
    // Asks whether the widget would be visible with its window shown, so a hidden section makes
    // the widgets inside it count as not shown.
    static bool shown(QWidget* widget) { return widget->isVisibleTo(widget->window()); }
    // The widget's vertical centre in the coordinates of `within`, which must be one of its
    // ancestors: a widget 20 high whose top lies at 30 gives 40.
    static int centreY(QWidget* widget, QWidget* within) {
        return widget->mapTo(within, QPoint(0, widget->height() / 2)).y();
    }

    std::shared_ptr<QXRToolViewController> page;
    std::shared_ptr<NSWindow> window;
};

TEST_F(ToolPageTest, WithoutACameraTheComboBoxAndEveryButtonAreDisabled) {
    QXRToolViewController& tools = show();
    EXPECT_EQ(tools.deviceComboBox->numberOfItems(), 0);
    EXPECT_FALSE(tools.deviceComboBox->isEnabled());
    // The page exists even with no camera, so each action has to be disabled on its own; an
    // enabled button would act on a camera that is not there.
    for (NSButton* button : {tools.SetPWDBtn, tools.ChangePWDBtn, tools.DisablePWDBtn, tools.FormatBtn,
                             tools.ResetDefaultBtn, tools.ResetAllBtn})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    saveScreen(*window->widget(), "ToolPage-empty");
}

// The sections the page shows for each camera, by its command set and lock state.
struct SectionCase {
    const char* profile;
    bool lockable;      // its set has QXR_LOCKABLE
    bool resetable;     // its set has QXR_RESET
    bool encrypted;
    // Compared only when `lockable` is true; the other cases leave it empty.
    const char* passwordText;
};

class ToolPageSectionTest : public ToolPageTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(ToolPageSectionTest, ShowsTheSectionsOfTheCamerasCommandSetAndLockState) {
    const SectionCase& c = GetParam();
    plugRegistered(c.profile);
    const CommandDictionary commands = commandsOf(firmware());
    // Checks the table against the profile first. A wrong flag then stops the test here instead of
    // surfacing further down as a puzzling layout difference.
    ASSERT_EQ(commands.contains("QXR_LOCKABLE"), c.lockable);
    ASSERT_EQ(commands.contains("QXR_RESET"), c.resetable);
    selectedDeviceIndex = -1;  // the first camera is chosen

    QXRToolViewController& tools = show();
    saveScreen(*window->widget(), std::string("ToolPage-") + c.profile);  // also lays the page out
    EXPECT_EQ(selectedDeviceIndex, 0);
    // Choosing the camera must also make its command set the current one, as the page's sections
    // depend on it.
    EXPECT_EQ(currentCmdDic().get(), commands);
    EXPECT_TRUE(tools.deviceComboBox->isEnabled());
    EXPECT_EQ(tools.isDeviceEncryption, c.encrypted);
    EXPECT_EQ(shown(tools.passwordBox), c.lockable);
    EXPECT_EQ(tools.stackView->height(), c.lockable ? QXRToolViewController::kStackHeightLockable
                                                    : QXRToolViewController::kStackHeightNotLockable);
    if (c.lockable) {
        // The buttons exclude one another: without a password only Set is usable, with one only
        // Change and Disable. For the unusable ones it is enough to be either hidden or disabled.
        EXPECT_EQ(shown(tools.SetPWDBtn) && tools.SetPWDBtn->isEnabled(), !c.encrypted);
        EXPECT_EQ(shown(tools.ChangePWDBtn) && tools.ChangePWDBtn->isEnabled(), c.encrypted);
        EXPECT_EQ(shown(tools.DisablePWDBtn) && tools.DisablePWDBtn->isEnabled(), c.encrypted);
        EXPECT_EQ(tools.PWDMsg->text().toStdString(), c.passwordText);
    }
    // Format and reset all do not depend on the command set or the lock state, so they stay
    // enabled in all four cases.
    for (NSButton* button : {tools.FormatBtn, tools.ResetAllBtn}) EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(shown(tools.ResetDefaultBtn) && shown(tools.ResetDefaultTitle), c.resetable);
    // How far the erase title's centre lies below the middle of the section: in a box 200 high, a
    // centre at 130 gives 30. A negative value would lie above the middle.
    const int offset = centreY(tools.ResetAllTitle, tools.ResetBox) - tools.ResetBox->height() / 2;
    if (c.resetable) EXPECT_GE(offset, QXRToolViewController::kResetableOffset / 2) << "below the reset row";
    else {
        // With no reset row above it, the erase row should sit in the middle, give or take 6
        // pixels. It runs from the title's top to the message's bottom: from 70 to 126 the centre
        // is 98, and in a box 200 high that is 2 away from 100.
        const int eraseRowTop = tools.ResetAllTitle->mapTo(tools.ResetBox, QPoint(0, 0)).y();
        const int eraseRowBottom = tools.ResetAllMsg->mapTo(tools.ResetBox, QPoint(0, tools.ResetAllMsg->height())).y();
        EXPECT_LE(std::abs((eraseRowTop + eraseRowBottom) / 2 - tools.ResetBox->height() / 2), 6)
            << "the erase row on the section's centre line";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, ToolPageSectionTest,
    ::testing::Values(SectionCase{"QXRKEV", true, true, true, "Change Password / Disable password"},
                      SectionCase{"QXRDU", true, true, false, "Set a password"},
                      SectionCase{"KV7429", false, true, false, ""},
                      SectionCase{"QXRAL-1.4", false, false, false, ""}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "QXRAL-1.4" becomes
        // "QXRAL_1_4". The cast is needed because isalnum is undefined for negative char values.
        std::string name = info.param.profile;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// The camera's own label wins, but an empty label or the model's default one counts as none and
// gives way to the upper-case UID. With old firmware and no label the entry is listed with empty
// text, yet it is still there.
TEST_F(ToolPageTest, ACameraIsListedByItsLabelOrByItsUniqueIdInUpperCase) {
    const auto camera = plugRegistered("QXRKEV");
    const auto record = parametersForKey(serialOf(*camera));
    std::string uid = readFields(*record, [](const DiskDriver_Parameter& r) { return r.UID.value_or(""); });
    std::transform(uid.begin(), uid.end(), uid.begin(), [](unsigned char c) { return std::toupper(c); });
    // With an empty UID the first and the last case would expect the same text and could not be
    // told apart.
    ASSERT_FALSE(uid.empty());
    const std::string defaultLabel(*QXRModels::defaultUserLabelByModel("QXRKEV"));
    struct Case {
        std::string label;
        bool oldFirmware;
        std::string listed;
    };
    for (const Case& c : {Case{"", false, uid}, Case{defaultLabel, false, uid}, Case{"Patrol 7", false, "Patrol 7"},
                          Case{"", true, ""}}) {
        // Both fields are set in each round, so nothing is carried over from the case before, and
        // show() then builds a page from the changed record.
        changeFields(*record, [&](DiskDriver_Parameter& r) {
            r.UserLabel = c.label;
            r.isOldFirmware = c.oldFirmware;
        });
        QXRToolViewController& tools = show();
        EXPECT_EQ(tools.deviceComboBox->numberOfItems(), 1) << c.label;
        EXPECT_EQ(tools.deviceComboBox->stringValue(), c.listed) << c.label;
    }
}

TEST_F(ToolPageTest, AnIndexLeftFromARemovedCameraIsClampedToTheLastCamera) {
    plugRegistered("QXRDU");
    // With one camera plugged in the last valid index is 0, so 3 has to come down to 0.
    selectedDeviceIndex = 3;
    show();
    EXPECT_EQ(selectedDeviceIndex, 0);
}

TEST_F(ToolPageTest, FormatOnAnEncryptedCameraWithACancelledUnlockOpensNoFormatDialog) {
    plugRegistered("QXRKEV");
    QXRToolViewController& tools = show();
    // Preset to a state other than ready, so the check after the click can tell that the button
    // did not prepare a format.
    diskFormatState = kDialogFailed;
    bool unlockShown = false;
    whenModal([&] {
        auto* unlock = dynamic_cast<PasswordEnterViewControl*>(modalWindow()->contentViewController().get());
        unlockShown = unlock != nullptr;
        // The cancel is also what ends the modal run and lets the click below return.
        if (unlock) unlock->buttonCancel->click();
    });
    tools.FormatBtn->click();
    EXPECT_TRUE(unlockShown);
    EXPECT_EQ(diskFormatState, kDialogFailed);
    EXPECT_FALSE(diskFormatWindow());
}

// On a camera without a password the reset buttons open their dialogs at once, ready to ask.
TEST_F(ToolPageTest, TheResetButtonsOpenTheirDialogsReadyToAsk) {
    const auto camera = plugRegistered("QXRDU");
    QXRToolViewController& tools = show();
    struct Case {
        NSButton* button;
        MaintenanceDialogKind kind;
        std::function<bool(NSViewController&)> isItsDialog;
    };
    const Case cases[] = {
        {tools.ResetDefaultBtn, MaintenanceDialogKind::resetDefault,
         [](NSViewController& c) { return dynamic_cast<ResetDefaultViewController*>(&c) != nullptr; }},
        {tools.ResetAllBtn, MaintenanceDialogKind::resetAll,
         [](NSViewController& c) { return dynamic_cast<ResetAllViewController*>(&c) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MaintenanceDialog::identifier(c.kind));
        MaintenanceDialog::state(c.kind) = kDialogFailed;  // from an earlier run
        bool opened = false;
        whenModal([&] {
            NSViewController& content = *modalWindow()->contentViewController();
            // Looked at while the dialog is up, because the state has to be ready before the
            // question is shown, not merely at some point during the click.
            opened = c.isItsDialog(content) && MaintenanceDialog::state(c.kind) == kDialogReady;
            // Closes the dialog without an answer, which lets the click return; the check after
            // the loop shows that this sends neither reset.
            MaintenanceDialog::close(content);
        });
        c.button->click();
        EXPECT_TRUE(opened);
    }
    for (const char* command : {"QXR_RESET", "QXR_RESETALL"})
        EXPECT_TRUE(writesOf(*camera, commandsOf(firmware()).at(command)).empty()) << "closing sent " << command;
}

// Reset all from the page on an encrypted camera of older firmware, the
// unlock the page runs first included: the camera ends open, neither locked
// nor protected by a factory password its owner never set, and the dialog
// says "Success".
TEST_F(ToolPageTest, ResetAllAfterTheUnlockLeavesAnOlderEncryptedCameraOpen) {
    const auto camera = plugRegistered("QXRDU-factory-password");
    reEnumerator.rebootWheneverLeaving(camera, CameraSecurity::kReEnumerationTime);
    QXRToolViewController& tools = show();
    bool unlocked = false;
    std::vector<std::string> said;
    const auto until = Clock::shared().now() + 10min;
    // The function refers to itself only weakly, because a strong reference held in its own
    // capture would keep it alive for good. Once the test has returned, lock() yields null and a
    // call still in the queue leaves the test's locals alone.
    auto answer = std::make_shared<std::function<void()>>();
    *answer = [&, again = std::weak_ptr(answer)] {
        const auto next = again.lock();
        if (!next) return;  // the test is over
        // With no modal window the content is null; both casts then give null too, and the
        // function just queues itself again.
        NSViewController* content = modalWindow() ? modalWindow()->contentViewController().get() : nullptr;
        // The unlock is answered once. From then on only the reset dialog is pressed, and only
        // while its OK is enabled, so its busy phase is skipped.
        if (auto* unlock = dynamic_cast<PasswordEnterViewControl*>(content); unlock && !unlocked) {
            unlock->passwordSecureTextField->setStringValue("Velmora1");  // the camera's own
            // Setting the text from code does not announce a change as typing does, so the dialog
            // is told by hand before OK is pressed.
            unlock->controlTextDidChange(*unlock->passwordSecureTextField);
            unlock->buttonOK->click();
            unlocked = true;
        } else if (auto* reset = dynamic_cast<ResetAllViewController*>(content); reset && reset->buttonOK->isEnabled()) {
            // Gathers the text of the question and then of the result, so said[0] is the question
            // and said[1] the outcome.
            said.push_back(reset->resetAllQuestion->text().toStdString());
            saveScreen(*modalWindow(), "ToolPage-reset-all-" + std::to_string(said.size()));
            reset->buttonOK->click();
        }
        if (Clock::shared().now() < until) DispatchQueue::main().asyncAfter(1s, *next);
    };
    // Queued before the click, which returns only after the unlock and the whole reset dialog are
    // done.
    DispatchQueue::main().async(*answer);
    tools.ResetAllBtn->click();
    EXPECT_TRUE(unlocked);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], "Success");
    EXPECT_FALSE(firmware().security().isEncrypted()) << "no factory password left on it";
    EXPECT_FALSE(firmware().security().isStorageHidden());
    ASSERT_TRUE(isRegistered(serialOf(*camera)));
    const auto record = readFields(*parametersForKey(serialOf(*camera)), [](const DiskDriver_Parameter& r) { return r; });
    // Both fields have to be present in the regathered record and false; an absent value does not
    // equal false.
    EXPECT_EQ(record.isDeviceEncryption, false);
    EXPECT_EQ(record.isLockStatus, false);
}

}  // namespace
