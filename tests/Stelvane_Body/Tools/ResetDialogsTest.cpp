/*
 * Works the reset-to-defaults and reset-all dialogs through their windows over a virtual camera,
 * then checks what they showed, which commands reached the camera and what its record says
 * afterwards. Opening a dialog does not return until its run has ended, so pressOKThrough first
 * queues a poll on the main loop that notes each view and presses OK. outletsOf gives that poll
 * one view of both dialogs. The tests depend on shared state, namely the selected device index,
 * the current command set, the dialog state and the last unlock password, which has to be set
 * before the dialog opens.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Settings/CameraSettingWrites.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Tools/PasswordEnterViewControl.h"
#include "Stelvane_Body/Tools/PasswordEnterWindowController.h"
#include "Stelvane_Body/Tools/ResetAllViewController.h"
#include "Stelvane_Body/Tools/ResetAllWindowController.h"
#include "Stelvane_Body/Tools/ResetDefaultViewController.h"
#include "Stelvane_Body/Tools/ResetDefaultWindowController.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"
#include "tests/fixtures/KeyPresses.h"
#include "tests/fixtures/Screens.h"

#include <QCheckBox>
#include <QLabel>

#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;

namespace {

constexpr const char* kPassword = "Velmora1";  // the protected profiles' password

// What a reset dialog showed when it was looked at.
struct SeenReset {
    std::string question;
    std::string icon;  // "successIcon", "failIcon" or another
    bool cancelShown = false;
    // Read at the moment of the look, before OK is pressed; a result view is expected to hold
    // kDialogDone or kDialogFailed.
    std::uint8_t state = 0;
    int result = 0;  // the dialog's worker's
};

// The outlets both reset dialogs have, under their own names.
struct Outlets {
    QLabel* question;
    NSButton* ok;
    NSButton* cancel;
    NSImageView* image;
    // Null for reset to defaults, which has no quick-format box.
    QCheckBox* checkbox;
    // Points into the view controller, so it may be read only while that dialog's content is
    // alive.
    const std::atomic<int>* result;
};

// Tells the dialogs apart by their controller's type. Any other content, such as the unlock
// dialog, gives nullopt, which makes the poll wait instead of pressing a button there.
std::optional<Outlets> outletsOf(NSViewController& content) {
    if (auto* dialog = dynamic_cast<ResetDefaultViewController*>(&content))
        return Outlets{dialog->resetDefaultQuestion, dialog->buttonOK, dialog->buttonCancel, dialog->resetDefaultImage,
                       nullptr, &dialog->resetDefaultResult};
    if (auto* dialog = dynamic_cast<ResetAllViewController*>(&content))
        return Outlets{dialog->resetAllQuestion, dialog->buttonOK, dialog->buttonCancel, dialog->resetAllImage,
                       dialog->fastFormatCheckbox, &dialog->resetAllResult};
    return std::nullopt;
}

// Compares the shown image with the two named ones; an image that is neither gives an empty name,
// so a check for "successIcon" or "failIcon" fails on it.
std::string iconName(const NSImageView& image) {
    for (const char* name : {"successIcon", "failIcon"})
        if (image.image() == NSImage::imageNamed(name)) return name;
    return "";
}

// The reset dialogs over a registered camera, opened as the tools page opens
// them. No password (the camera's, the factory one) may reach any log.
class ResetDialogsTest : public MaintenanceFixture {
protected:
    static void SetUpTestSuite() {
        MaintenanceFixture::SetUpTestSuite();
        NSStoryboard& storyboard = NSStoryboard::storyboardWithName("Main");
        ResetDefaultWindowController::registerScene(storyboard);
        ResetAllWindowController::registerScene(storyboard);
        // The password scenes are needed too, because one test reaches reset all through the
        // unlock dialog's link.
        PasswordEnterWindowController::registerScenes(storyboard);
        MsgDialogWindowController::registerScene(storyboard);
    }
    void TearDown() override {
        // Done here and not in the tests, so that a new test in this fixture gets the check
        // without asking for it, whatever path its dialog took.
        for (const auto& sink : sinks)
            for (const std::string& secret : {std::string(kPassword), AppConfiguration::shared().factoryDefaultPassword})
                EXPECT_FALSE(sink->contains(secret)) << "a password reached a log";
        // Cleared so that a password set by one test is not still in place for the next.
        lastUnlockPassword().set("");
        MaintenanceFixture::TearDown();
    }

    enum class Press { okButton, returnKey };

    // Opens the dialog in state 0 with `open`, presses OK (or Return) in its
    // question and then in every result it shows (in place or reopened by the
    // re-detection), noting each view, until the dialog's run has ended.
    std::vector<SeenReset> pressOKThrough(MaintenanceDialogKind kind, const std::string& screen,
                                          const std::function<void()>& open, Duration within = 600s,
                                          Press press = Press::okButton) {
        // An earlier run leaves kDialogDone or kDialogFailed behind; starting from ready makes the
        // dialog begin with its question.
        MaintenanceDialog::state(kind) = kDialogReady;
        std::vector<SeenReset> seen;
        bool ended = false;
        const auto until = Clock::shared().now() + within;
        // The poll captures this function's locals, itself included, by reference and queues
        // itself again each second. It must therefore not run after the function has returned,
        // which `ended` and the wait at the bottom see to.
        std::function<void()> poll = [&] {
            if (ended) return;
            NSWindow* modal = modalWindow();
            // Between two windows, as when the re-detection reopens the dialog, there may be no
            // modal window; the poll then finds no outlets and tries again a second later.
            const auto outlets = modal ? outletsOf(*modal->contentViewController()) : std::nullopt;
            // An enabled OK marks a view that waits for an answer. While the work is under way the
            // button has to be disabled, or the busy view would be counted as a further result.
            if (outlets && outlets->ok->isEnabled()) {
                // The number is the count of views seen so far: with screen "ResetAllDialog" the
                // first view is saved as "ResetAllDialog-question" and the second, when one is
                // already noted, as "ResetAllDialog-result-1".
                const std::string name = screen + (seen.empty() ? "-question" : "-result-" + std::to_string(seen.size()));
                saveScreen(*modal, name);
                // Noted before the press, because the press may change the view, the state and the
                // result or close the window.
                seen.push_back({outlets->question->text().toStdString(), iconName(*outlets->image),
                                outlets->cancel->isVisible(), MaintenanceDialog::state(kind), outlets->result->load()});
                if (press == Press::returnKey) pressKey(*modal, Qt::Key_Return);
                else outlets->ok->click();
                // Only after the first press, which answers the question and leaves the dialog up
                // at work. The press in a result may end the dialog, so the window is not used
                // again after it.
                if (seen.size() == 1) saveScreen(*modal, screen + "-busy");
            }
            if (Clock::shared().now() < until) DispatchQueue::main().asyncAfter(1s, poll);
        };
        // Has to be in place before open(), which does not return while the dialog is up.
        whenModal(poll);
        open();
        ended = true;
        // A poll may still be queued up to one second ahead. Two seconds let it run and find
        // `ended` set while the locals it refers to still exist.
        MainLoop::runFor(2s);  // the last poll sees the end
        return seen;
    }
    std::vector<SeenReset> openFromToolPage(MaintenanceDialogKind kind, const std::string& screen,
                                            Duration within = 600s, Press press = Press::okButton) {
        currentCmdDic().set(commandsOf(firmware()));
        return pressOKThrough(kind, screen, [kind] { MaintenanceDialog::open(kind); }, within, press);
    }
    // Gives a copy, so fields can be compared without holding on to the record. The lookup is
    // dereferenced unchecked: the camera must be registered, which is why the tests assert
    // isRegistered first after a reboot.
    DiskDriver_Parameter recordOf(const VirtualCamera& camera) const {
        return readFields(*parametersForKey(serialOf(camera)), [](const DiskDriver_Parameter& r) { return r; });
    }
    // The camera's exchanges of these codes since it was plugged in or
    // cleared: each write and each read's answer phase.
    using Sent = std::pair<VendorCommand::Kind, std::uint8_t>;
    // Keeps the order in which the camera received the exchanges, whatever the order of the codes
    // given. The prepare phase is left out so that one read counts once and not twice.
    std::vector<Sent> sentOf(std::initializer_list<std::uint8_t> codes) const {
        std::vector<Sent> sent;
        for (const auto& exchange : firmware().exchanges())
            if (exchange.kind != VendorCommand::Kind::ReadPrepare && std::ranges::count(codes, exchange.code))
                sent.emplace_back(exchange.kind, exchange.code);
        return sent;
    }

    // Created with the test object, so the capture is already running when the test body starts.
    std::vector<std::unique_ptr<LogCapture>> sinks = everyLogSink();
};

// Moves two settings away from the profile's values, resets, and looks in three places: the
// firmware's settings, the record gathered again after the reboot, and the order of the commands
// sent.
TEST_F(ResetDialogsTest, ResetToDefaultsPutsTheProfilesSettingsBackAndTheRegatheredRecordShowsThem) {
    const auto camera = plugRegistered("QXRKEV");
    const CameraProfile& profile = firmware().profile();
    const auto commands = commandsOf(firmware());
    const std::string uid = *recordOf(*camera).UID;
    // Changed as the settings page changes them: on the camera and in its record.
    ASSERT_TRUE(CameraSettingWrites::sendSettingValue(uid, commands.at("QXR_RESOLUTION"), 0));
    ASSERT_TRUE(CameraSettingWrites::sendSettingValue(uid, commands.at("QXR_MICROPHONE"), 1));
    // The record is changed as well, so that finding the profile's values in it later shows it was
    // gathered anew and not merely left as it was.
    changeFields(*parametersForKey(serialOf(*camera)), [](DiskDriver_Parameter& r) {
        r.DeviceParam->RESOLUTION = 0;
        r.DeviceParam->MICROPHONE = 1;
    });
    ASSERT_EQ(firmware().settings().setting(EnumSettings::RESOLUTION), 0);
    lastUnlockPassword().set(kPassword);  // the unlock before it
    // Drops what plugging in and the two setting writes left behind, so the exact sequence
    // compared at the end begins with the dialog.
    firmware().clearExchanges();

    const auto seen = openFromToolPage(MaintenanceDialogKind::resetDefault, "ResetDefaultDialog");
    // One question and one result. A third view would mean that the result was shown twice, for
    // instance in place and again after the re-detection.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].question, "All settings will be reset to default. \rAre you sure you want to continue?");
    EXPECT_TRUE(seen[0].cancelShown);
    EXPECT_EQ(seen[1].question, "Success");
    EXPECT_EQ(seen[1].icon, "successIcon");
    EXPECT_FALSE(seen[1].cancelShown);
    EXPECT_EQ(seen[1].state, kDialogDone);

    EXPECT_EQ(firmware().settings().setting(EnumSettings::RESOLUTION), profile.settings.at(EnumSettings::RESOLUTION));
    EXPECT_EQ(firmware().settings().setting(EnumSettings::MICROPHONE), profile.settings.at(EnumSettings::MICROPHONE));
    ASSERT_TRUE(isRegistered(serialOf(*camera))) << "the camera is back after its reboot";
    const DiskDriver_Parameter record = recordOf(*camera);
    ASSERT_NE(record.DeviceParam, nullptr);
    EXPECT_EQ(record.DeviceParam->RESOLUTION, profile.settings.at(EnumSettings::RESOLUTION));
    EXPECT_EQ(record.DeviceParam->MICROPHONE, profile.settings.at(EnumSettings::MICROPHONE));
    const std::uint8_t set = commands.at("QXR_SET_PWDCHECK"), get = commands.at("QXR_GET_PWDCHECK"),
                       reset = commands.at("QXR_RESET"), reboot = commands.at("QXR_REBOOT");
    using enum VendorCommand::Kind;
    // Five exchanges in exact order: two writes of the password check and one read of its answer,
    // then the reset, then the reboot. A reset ahead of the read would go out before the password
    // was known to be right.
    EXPECT_EQ(sentOf({set, get, reset, reboot}),
              (std::vector<Sent>{{Write, set}, {Write, set}, {Read, get}, {Write, reset}, {Write, reboot}}))
        << "the password check before the reset, the reboot after it";
}

// Return presses OK in the question and in the result; Escape in the question is Cancel.
TEST_F(ResetDialogsTest, ReturnWorksTheDialogThroughAndEscapeCancelsIt) {
    const auto camera = plugRegistered("QXRKEV");
    const std::uint8_t reset = commandsOf(firmware()).at("QXR_RESET");
    lastUnlockPassword().set(kPassword);

    MaintenanceDialog::state(MaintenanceDialogKind::resetDefault) = kDialogReady;
    // Done by hand, since pressOKThrough can only accept. Escape must end the modal run, otherwise
    // open() below would not return.
    whenModal([] { pressKey(*modalWindow(), Qt::Key_Escape); });
    currentCmdDic().set(commandsOf(firmware()));
    MaintenanceDialog::open(MaintenanceDialogKind::resetDefault);
    EXPECT_EQ(modalWindow(), nullptr);
    EXPECT_TRUE(writesOf(*camera, reset).empty());

    const auto seen = openFromToolPage(MaintenanceDialogKind::resetDefault, "ResetDefaultDialog-keys", 600s,
                                       Press::returnKey);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].question, "Success");
    EXPECT_EQ(seen[1].state, kDialogDone);
    // The camera was not cleared after the Escape pass, so this count covers both: none from the
    // cancelled question and one from the accepted one.
    EXPECT_EQ(writesOf(*camera, reset).size(), 1u);
    EXPECT_EQ(modalWindow(), nullptr);
}

// These runs end before a reboot is due, so the result must appear without waiting for the camera
// to come back. Only the refused reset gets as far as sending QXR_RESET, hence its count of 1.
TEST_F(ResetDialogsTest, AResetToDefaultsThatCannotRunFailsInPlaceWithoutAReboot) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::size_t resetsSent;
    };
    const auto camera = plugRegistered("QXRKEV");
    const auto commands = commandsOf(firmware());
    const Case cases[] = {
        {"a wrong unlock password", [] { lastUnlockPassword().set("Wrong0001"); }, 0},
        {"a refused reset",
         [&] {
             // The right password has to replace the wrong one of the case before; otherwise the
             // run would stop at the password check and the refusal would not be reached.
             lastUnlockPassword().set(kPassword);
             camera->script().reject(commands.at("QXR_RESET"));
         },
         1},
        {"no selected camera", [] { selectedDeviceIndex = 3; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The camera serves all three cases, so its earlier writes are dropped to make the counts
        // below those of one case.
        camera->clearReceived();
        c.arrange();
        const auto seen = openFromToolPage(MaintenanceDialogKind::resetDefault, "ResetDefaultDialog-fail");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].question, "Fail");
        EXPECT_EQ(seen[1].icon, "failIcon");
        EXPECT_FALSE(seen[1].cancelShown);
        EXPECT_EQ(seen[1].state, kDialogFailed);
        EXPECT_EQ(writesOf(*camera, commands.at("QXR_RESET")).size(), c.resetsSent);
        EXPECT_TRUE(writesOf(*camera, commands.at("QXR_REBOOT")).empty());
        camera->script().clear();
        // The last case points at index 3 while a single camera is plugged in; 0 selects that
        // camera again.
        selectedDeviceIndex = 0;
    }
}

// A forgotten password: the unlock dialog's link leads to reset all, which
// needs none, and the camera comes back open.
TEST_F(ResetDialogsTest, ResetAllOpensACameraWhosePasswordIsForgotten) {
    const auto camera = plugRegistered("QXRKEV");
    const auto volume = host.volumeFolder(*camera);
    std::filesystem::create_directories(volume / "DCIM");
    // Gives the volume something to lose, so that finding it empty later means it was erased.
    std::ofstream(volume / "DCIM" / "clip0001.mp4") << "video";
    currentCmdDic().set(commandsOf(firmware()));
    openStorageAfterUnlock = false;

    // The reset dialog is reached through the unlock dialog here: the inner handler follows its
    // link, while the outer poll passes over the unlock dialog, for which outletsOf has no
    // outlets, and answers once the reset dialog is on top.
    const auto seen = pressOKThrough(MaintenanceDialogKind::resetAll, "ResetAllDialog", [] {
        whenModal([] {
            dynamic_cast<PasswordEnterViewControl&>(*modalWindow()->contentViewController()).forgotPasswordClicked();
        });
        PasswordEnterWindowController::runModal();
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].question, "All data will be permanently erased. \rAre you sure you want to continue?");
    EXPECT_EQ(seen[1].question, "Success");
    EXPECT_EQ(seen[1].state, kDialogDone);
    EXPECT_EQ(unlockResult, 0) << "the unlock dialog closed without an unlock";

    EXPECT_FALSE(firmware().security().isEncrypted());
    EXPECT_FALSE(firmware().security().isStorageHidden());
    EXPECT_TRUE(std::filesystem::is_empty(volume)) << "the camera erased its volume";
    ASSERT_TRUE(isRegistered(serialOf(*camera)));
    const DiskDriver_Parameter record = recordOf(*camera);
    // isDeviceEncryption is optional, and an empty optional does not equal false. The regathered
    // record must therefore hold the value, whereas isFormatBlock below may also be absent.
    EXPECT_EQ(record.isDeviceEncryption, false) << "the regathered record";
    EXPECT_FALSE(record.isFormatBlock.value_or(false));
    const auto commands = commandsOf(firmware());
    EXPECT_TRUE(writesOf(*camera, commands.at("QXR_FORMAT_1")).empty()) << "its firmware erases by itself";
    EXPECT_TRUE(writesOf(*camera, commands.at("QXR_LOCKABLE")).empty());
}

// Older encrypted firmware comes back from the erase protected by its
// factory password, which reset all sends back to lift it.
TEST_F(ResetDialogsTest, ResetAllLiftsTheFactoryPasswordOfOlderFirmware) {
    const auto camera = plugRegistered("QXRDU-factory-password");
    reEnumerator.rebootWheneverLeaving(camera, CameraSecurity::kReEnumerationTime);  // the lift, then the reboot
    // The camera must start out protected, or its open state at the end would say nothing about
    // the lift.
    ASSERT_TRUE(recordOf(*camera).isDeviceEncryption.value_or(false));
    const auto seen = openFromToolPage(MaintenanceDialogKind::resetAll, "ResetAllDialog-factory-password");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].question, "Success");
    EXPECT_EQ(seen[1].state, kDialogDone) << seen[1].result;
    EXPECT_FALSE(firmware().security().isEncrypted());
    EXPECT_FALSE(firmware().security().isStorageHidden());
    const auto lockable = writesOf(*camera, commandsOf(firmware()).at("QXR_LOCKABLE"));
    // Exactly one write: the factory password is sent once and is not followed by a second lock
    // command.
    ASSERT_EQ(lockable.size(), 1u);
    // Takes the payload's bytes up to the first zero: the bytes of "abc" followed by zeros give
    // "abc". With no zero in it the whole payload is taken.
    const std::string sent(lockable[0].begin(), std::ranges::find(lockable[0], std::uint8_t{0}));
    EXPECT_EQ(sent, AppConfiguration::shared().factoryDefaultPassword);
    ASSERT_TRUE(isRegistered(serialOf(*camera)));
    EXPECT_EQ(recordOf(*camera).isDeviceEncryption, false);
}

// The camera's own failures are ResetAll's; the dialog shows any of them, and its own.
TEST_F(ResetDialogsTest, AResetAllThatCannotRunFailsInPlaceWithoutAReboot) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const auto camera = plugRegistered("QXRKEV");
    const auto commands = commandsOf(firmware());
    const Case cases[] = {
        {"a refused reset all", [&] { camera->script().reject(commands.at("QXR_RESETALL")); }},
        {"no selected camera", [] { selectedDeviceIndex = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the writes of the case before, so that a reboot found below belongs to this
        // case.
        camera->clearReceived();
        c.arrange();
        const auto seen = openFromToolPage(MaintenanceDialogKind::resetAll, "ResetAllDialog-fail");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].question, "Fail");
        EXPECT_EQ(seen[1].icon, "failIcon");
        EXPECT_FALSE(seen[1].cancelShown);
        EXPECT_EQ(seen[1].state, kDialogFailed);
        EXPECT_TRUE(writesOf(*camera, commands.at("QXR_REBOOT")).empty());
        // Holds for both ways of failing. A record that kept the block after a failed run would
        // still count as being formatted although nothing is under way.
        EXPECT_FALSE(recordOf(*camera).isFormatBlock.value_or(false)) << "the record is let go again";
        camera->script().clear();
        selectedDeviceIndex = 0;
    }
}

// Only a KV7429 offers the quick-format choice. Its firmware erases by
// itself, so the choice is not sent; a record of firmware that needs the
// format sends the box's choice as the format's byte.
TEST_F(ResetDialogsTest, AKV7429ShowsTheQuickFormatBoxWhoseChoiceGoesWithAnExplicitFormat) {
    struct Case {
        const char* name;
        bool olderFirmware;
        bool quick;
        // The first byte of each expected format write, one inner list per write; an empty outer
        // list means that no format is sent.
        std::vector<std::vector<std::uint8_t>> formats;
    };
    const Case cases[] = {
        {"its own firmware", false, true, {}},
        {"firmware that needs a quick format", true, true, {{static_cast<std::uint8_t>(FormatMode::fast)}}},
        {"firmware that needs a full format", true, false, {{static_cast<std::uint8_t>(FormatMode::full)}}},
    };
    const auto camera = plugRegistered("KV7429");
    reEnumerator.rebootWheneverLeaving(camera, CameraSecurity::kReEnumerationTime);
    const std::uint8_t format = commandsOf(firmware()).at("QXR_FORMAT_1");
    // Stays KV7429 for all cases, even where the record is renamed to QXRAL below, and the box is
    // expected in each of them.
    currentModelName() = "KV7429";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with the camera rebooting, so it may still be away. The record
        // must exist before it is changed, as the lookup below is not checked.
        ASSERT_TRUE(MainLoop::runUntil([&] { return isRegistered(serialOf(*camera)); }, 60s));
        if (c.olderFirmware)
            changeFields(*parametersForKey(serialOf(*camera)), [](DiskDriver_Parameter& r) {
                // Only the record plays the older firmware; the virtual camera stays a KV7429. A
                // record gathered after a reboot no longer has these values, so each case that
                // needs them sets them again.
                r.ModelName = "QXRAL";
                r.FWVersionNumber = 10499;
            });
        camera->clearReceived();
        bool boxShown = false;
        currentCmdDic().set(commandsOf(firmware()));
        const auto seen = pressOKThrough(MaintenanceDialogKind::resetAll, "ResetAllDialog-KV7429", [&] {
            // The box exists only once the dialog is up, so the choice is made from inside the
            // modal run.
            whenModal([&] {
                auto& dialog = dynamic_cast<ResetAllViewController&>(*modalWindow()->contentViewController());
                boxShown = dialog.fastFormatCheckbox->isVisible();
                dialog.fastFormatCheckbox->setChecked(c.quick);
            });
            MaintenanceDialog::open(MaintenanceDialogKind::resetAll);
        });
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].state, kDialogDone) << seen[1].result;
        EXPECT_TRUE(boxShown);
        std::vector<std::vector<std::uint8_t>> formats;
        // Keeps only the first byte of each payload, the one that carries the format mode. at()
        // throws on an empty payload instead of reading past it.
        for (const auto& payload : writesOf(*camera, format)) formats.push_back({payload.at(0)});
        EXPECT_EQ(formats, c.formats);
    }
    currentModelName().clear();
}

}  // namespace
