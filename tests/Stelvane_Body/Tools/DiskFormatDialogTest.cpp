/*
 * Drives the disk format dialog from start to end over a simulated camera: it opens the dialog,
 * presses its buttons and reads what its labels, its Cancel button and the global dialog state
 * say. Opening blocks in a modal run, so each test queues its button presses first and they run
 * inside that run. Results are read afterwards from the window, which stays around until teardown.
 * A formatted camera may reboot and be detected again, which can open the dialog a second time, so
 * some tests go on answering dialogs for a while before they check the registry and the commands
 * sent.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Tools/DiskFormatViewControl.h"
#include "Stelvane_Body/Tools/DiskFormatWindowControl.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"
#include "tests/fixtures/Screens.h"

#include <QCheckBox>
#include <QLabel>

#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;

namespace {

// What a format dialog showed when it was looked at.
struct Seen {
    std::string title;
    std::string question;
    bool cancelShown = false;
    std::uint8_t state = 0;
};

class DiskFormatDialogTest : public MaintenanceFixture {
protected:
    // Registers the dialog's scene once for the suite, after the base fixture has set up the
    // application and its assets.
    static void SetUpTestSuite() {
        MaintenanceFixture::SetUpTestSuite();
        DiskFormatWindowControl::registerScene(NSStoryboard::storyboardWithName("Main"));
    }
    void TearDown() override {
        // This has to come before the base teardown, which resets the dialog windows and sets
        // their states back to ready.
        MainLoop::runFor(10s);  // the result view closes itself
        MaintenanceFixture::TearDown();
    }

    // Gives null when no format window exists or when its content is another controller, so polls
    // can use it as a test for the dialog being there.
    static DiskFormatViewControl* shownDialog() {
        const auto& window = MaintenanceDialog::window(MaintenanceDialogKind::diskFormat);
        return window ? dynamic_cast<DiskFormatViewControl*>(window->contentViewController().get()) : nullptr;
    }
    // Needs an existing format dialog, since it dereferences shownDialog() unchecked. The state
    // comes from the global diskFormatState, not from the dialog itself.
    static Seen look(const std::string& screen) {
        DiskFormatViewControl& dialog = *shownDialog();
        saveScreen(*MaintenanceDialog::window(MaintenanceDialogKind::diskFormat), screen);
        return {dialog.diskFormatTitle->text().toStdString(), dialog.diskFormatQuestion->text().toStdString(),
                dialog.buttonCancel->isVisible(), diskFormatState};
    }
    // As the status row's format button opens it.
    void openAndPressOK() {
        // Queued before the opening below, because open() does not return while the dialog is up.
        // The busy look directly follows the click, before the queued result can replace the text.
        whenModal([this] {
            asked = look("DiskFormatDialog-question");
            shownDialog()->buttonOK->click();
            busy = look("DiskFormatDialog-busy");
        });
        DiskFormatDialogOpener::shared().open(selectedDeviceIndex, commandsOf(firmware()), std::nullopt);
        MainLoop::runFor(100ms);  // the result is queued for the main queue
    }
    // Presses OK in every result dialog the re-detection opens.
    std::vector<Seen> pressOKInReopened(Duration within) {
        std::vector<Seen> reopened;
        const auto until = Clock::shared().now() + within;
        // Looks once a second until the time is up and skips modal windows of other kinds, which
        // it leaves unanswered. Each look is taken before the click, as OK dismisses what is to be
        // recorded.
        std::function<void()> poll = [&] {
            if (NSWindow* modal = modalWindow()) {
                if (dynamic_cast<DiskFormatViewControl*>(modal->contentViewController().get())) {
                    reopened.push_back(look("DiskFormatDialog-reopened"));
                    shownDialog()->buttonOK->click();
                }
            }
            if (Clock::shared().now() < until) DispatchQueue::main().asyncAfter(1s, poll);
        };
        DispatchQueue::main().async(poll);
        MainLoop::runUntil([&] { return Clock::shared().now() >= until; }, within + 5s);
        return reopened;
    }

    Seen asked;
    Seen busy;
};

TEST_F(DiskFormatDialogTest, AFormatEmptiesTheVolumeTheCameraComesBackAndTheDialogSaysSuccess) {
    const auto camera = plugRegistered("QXRKEV");
    // The QXRKEV profile is password protected, and the format is refused unless the password
    // matches the camera's own.
    lastUnlockPassword().set("Velmora1");
    const auto volume = host.volumeFolder(*camera);
    std::filesystem::create_directories(volume / "DCIM");
    // Puts a file on the volume so that the later check for an empty volume proves something. The
    // temporary stream closes at the end of the statement, so the file is written before the
    // format starts.
    std::ofstream(volume / "DCIM" / "clip0001.mp4") << "video";

    openAndPressOK();
    EXPECT_EQ(asked.question, "All data will be permanently erased.\nAre you sure you want to continue?");
    EXPECT_EQ(busy.question, "Please wait...");
    const Seen result = look("DiskFormatDialog-success");
    EXPECT_EQ(result.question, "Success");
    EXPECT_FALSE(result.cancelShown);
    EXPECT_EQ(result.state, kDialogDone);
    EXPECT_TRUE(std::filesystem::is_empty(volume)) << "the camera formatted its volume";

    // Gives the rebooted camera a minute to return. Whether a dialog reopens is left open: an
    // empty list passes, but a reopened dialog has to say Success.
    const auto reopened = pressOKInReopened(60s);
    EXPECT_TRUE(isRegistered(serialOf(*camera))) << "the camera is back after its reboot";
    EXPECT_EQ(firmware().security().formatsStarted(), 1);
    for (const Seen& seen : reopened) EXPECT_EQ(seen.question, "Success");
    // The record must no longer be held for the format, or the camera would still count as
    // formatting after its return.
    EXPECT_FALSE(readFields(*parametersForKey(serialOf(*camera)),
                            [](const DiskDriver_Parameter& r) { return r.isFormatBlock.value_or(false); }));
}

// The update offer comes up over the busy dialog: the format's end ends the
// dialog's own run, and the offer stays up until it is answered.
TEST_F(DiskFormatDialogTest, TheFormatsEndEndsItsOwnRunUnderAModalOnTop) {
    plugRegistered("QXRKEV");
    lastUnlockPassword().set("Velmora1");
    bool offerUpAfterResult = false;
    // The step stays inside the offer's own modal run until the state leaves kDialogReady, so the
    // format finishes while the dialog is not the topmost modal window.
    whenModal([&] {
        shownDialog()->buttonOK->click();
        offerUpAfterResult = runOfferOnTopUntil([] { return diskFormatState != kDialogReady; });
    });
    DiskFormatDialogOpener::shared().open(selectedDeviceIndex, commandsOf(firmware()), std::nullopt);
    EXPECT_EQ(diskFormatState, kDialogDone);
    EXPECT_TRUE(offerUpAfterResult);
    // No modal run may be left over, neither the dialog's nor the offer's.
    EXPECT_EQ(modalWindow(), nullptr);
}

TEST_F(DiskFormatDialogTest, AFormatTheCameraRefusesEndsInFail) {
    const auto camera = plugRegistered("QXRKEV");
    const auto commands = commandsOf(firmware());
    lastUnlockPassword().set("Velmora1");
    // Set before the dialog opens, so that the first format command already meets the refusal.
    camera->script().reject(commands.at("QXR_FORMAT_1"));
    openAndPressOK();
    const Seen result = look("DiskFormatDialog-fail");
    EXPECT_EQ(result.question, "Fail");
    EXPECT_FALSE(result.cancelShown);
    EXPECT_EQ(result.state, kDialogFailed);
    // A refused format must not go on to the reboot step.
    EXPECT_TRUE(writesOf(*camera, commands.at("QXR_REBOOT")).empty());
    camera->script().clear();
}

// The registry keeps a camera that leaves while it formats, for its return;
// one that never comes back is not left registered once the format gives up.
TEST_F(DiskFormatDialogTest, ACameraPulledOutWhileItFormatsIsNoLongerRegisteredOnceTheFormatGivesUp) {
    const auto camera = plugRegistered("KV7488");
    // With no format time the camera never reports that it is done, so the format runs until its
    // wait gives up and the unplugging falls in the middle of it.
    firmware().security().setFormatTime(std::nullopt);
    bool keptMeanwhile = false;
    // Queued before the blocking open: the camera is pulled out after 3 s and looked up 1 s later,
    // at about 4 s, long before the wait of 50 s is over.
    DispatchQueue::main().asyncAfter(3s, [&] {
        host.unplug(*camera);
        host.settle();
        DispatchQueue::main().asyncAfter(1s, [&] { keptMeanwhile = isRegistered(serialOf(*camera)); });
    });
    openAndPressOK();
    EXPECT_TRUE(keptMeanwhile);
    EXPECT_EQ(look("DiskFormatDialog-pulled-out").question, "Fail");
    EXPECT_FALSE(isRegistered(serialOf(*camera)));
    EXPECT_TRUE(trDevice().copy().empty());
    EXPECT_EQ(PlugInDeviceCnt().copy(), 0);
}

// Only a KV7429 shows the quick-format box; its byte is the mode, every other camera's is 1.
TEST_F(DiskFormatDialogTest, AKV7429SendsTheQuickFormatChoice) {
    const auto camera = plugRegistered("KV7429");
    const auto format = commandsOf(firmware()).at("QXR_FORMAT_1");
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick);
        currentModelName() = "KV7429";
        // Forgets the writes of the pass before, so that exactly one format command is expected in
        // each pass.
        camera->clearReceived();
        bool boxShown = false;
        whenModal([&] {
            boxShown = shownDialog()->fastFormatCheckbox->isVisible();
            if (quick) saveScreen(*MaintenanceDialog::window(MaintenanceDialogKind::diskFormat), "DiskFormatDialog-KV7429");
            // Sets the box explicitly for both choices, so the test does not depend on its initial
            // state.
            shownDialog()->fastFormatCheckbox->setChecked(quick);
            shownDialog()->buttonOK->click();
        });
        DiskFormatDialogOpener::shared().open(selectedDeviceIndex, commandsOf(firmware()), std::nullopt);
        MainLoop::runFor(100ms);
        EXPECT_TRUE(boxShown);
        const auto sent = writesOf(*camera, format);
        ASSERT_EQ(sent.size(), 1u);
        // The first payload byte carries the choice: checked sends 1, unchecked sends 0.
        EXPECT_EQ(sent[0][0], quick ? 1 : 0);
        // A KV7429 reboots after a format, so the next pass has to wait until it is back and its
        // result dialogs are answered.
        pressOKInReopened(30s);
    }
    currentModelName().clear();
}

// A camera that reports a card error when it is gathered opens the dialog with the card's title.
TEST_F(DiskFormatDialogTest, TheCardErrorPromptAtStartUpOpensTheDialogForThatCamera) {
    std::optional<Seen> prompt;
    // Cancels the first format dialog it finds and then stops; otherwise it looks again a second
    // later. Cancelling ends the modal run without a format.
    std::function<void()> poll = [&] {
        if (NSWindow* modal = modalWindow(); modal && shownDialog()) {
            prompt = look("DiskFormatDialog-card-error");
            shownDialog()->buttonCancel->click();
            return;
        }
        DispatchQueue::main().asyncAfter(1s, poll);
    };
    // Must be queued before the camera is plugged in, because the prompt can come up while
    // plugRegistered is still waiting, and then nothing else would answer it.
    DispatchQueue::main().async(poll);
    plugRegistered("KV7488-card-error");
    MainLoop::runUntil([&] { return prompt.has_value(); }, 60s);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title, "Storage error, please format device.");
    EXPECT_EQ(prompt->question, "All data will be permanently erased.\nAre you sure you want to continue?");
    // The prompt has to leave the command set of this camera behind as the current one, as a press
    // of OK would need it.
    EXPECT_EQ(currentCmdDic().get(), commandsOf(firmware()));
    EXPECT_EQ(selectedDeviceIndex, 0);
}

}  // namespace
