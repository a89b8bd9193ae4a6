/*
 * Runs whole firmware upgrades through the upgrade dialog, with a fake cloud that serves the image
 * and a virtual camera that flashes it and restarts. A test plugs a camera in, sets up the cloud's
 * answers and calls upgradeAndLook, which opens the dialog, presses OK and returns a snapshot of
 * the result. The dialog works from globals, namely the command set, the newest version and
 * fwUpgradeState, which have to be set before it opens. The result may show in a reopened dialog,
 * so the code looks the current one up each time. What is left in the camera, on its volume and in
 * its record is then compared with the snapshot.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "Stelvane_Body/Update/FWUpgradeViewController.h"
#include "Stelvane_Body/Update/FWUpgradeWindowController.h"
#include "Stelvane_Body/Update/FirmwareManager.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"
#include "tests/Stelvane_Body/Update/UpdateTestEnvironment.h"
#include "tests/fixtures/FakeCloud.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/ShownText.h"
#include "tests/fixtures/TemporaryFolder.h"
#include "Platform/Foundation/FileManager.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSTimeZone.h"

#include <QLabel>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kProfile = "KV7426";

// A copy of what the dialog showed, so that it can still be checked after the dialog has closed.
// The state comes from the global fwUpgradeState, the code from the dialog's own upgradeResult.
struct SeenUpgrade {
    std::string question;
    bool cancelShown = false;
    std::uint8_t state = 0;
    int code = 0;
};

class FWUpgradeDialogTest : public MaintenanceFixture {
protected:
    static void SetUpTestSuite() {
        // The result is dropped: the call is there to have the shared environment, which owns the
        // fake cloud, in place before any test uses it.
        UpdateTestEnvironment::shared();
        MaintenanceFixture::SetUpTestSuite();
        FWUpgradeWindowController::registerScene(NSStoryboard::storyboardWithName("Main"));
    }

    FakeCloud& cloud() { return UpdateTestEnvironment::shared().cloud(); }

    std::shared_ptr<VirtualCamera> plugUpgradable(const std::string& profile = kProfile) {
        auto camera = plugRegistered(profile);
        // After flashing, the camera has to leave the bus and come back, which the fixture plays
        // here. The camera is held weakly, so the callback does not keep it alive and does nothing
        // once it is gone.
        firmware().flasher().setRestart([this, weak = std::weak_ptr(camera)] {
            if (auto plugged = weak.lock()) reEnumerator.reboot(plugged, CameraSecurity::kReEnumerationTime);
        });
        return camera;
    }
    static std::string imagePath(const std::string& model) { return "/objects/FW" + model + ".bin"; }
    // The cloud's newest image of the model: `contents` behind a link with this checksum.
    // No checksum: the link's answer has none at all.
    void serveImage(const std::string& contents, const std::optional<std::string>& checksum,
                    const std::string& link = "", const std::string& model = kProfile) {
        // Two answers are needed, the link query's and the file's own. An empty `link` means the
        // fake cloud's address for the model; another one changes only the link, with the image
        // still served at its usual place.
        nlohmann::json result = {{"url", link.empty() ? cloud().url(imagePath(model)) : link}};
        if (checksum) result["checksum"] = *checksum;
        cloud().answer("/v1/api/generateLink", model, FakeCloud::Answer::json({{"code", 200}, {"result", result}}));
        cloud().serveFile(imagePath(model), FakeCloud::Answer::text(contents));
    }
    void serveImageOf(const std::string& model, const std::string& version) {
        const std::string image = CameraFlasher::image(model, version);
        serveImage(image, md5(image), "", model);
    }
    // The version in the record of the camera registered with this UID.
    static std::optional<std::string> recordedVersion(const std::string& uid) {
        // Records are keyed by serial, so finding one by UID means going through them. The loop
        // runs over a copy, and an entry whose record is missing is skipped.
        for (const auto& entry : trDevice().copy()) {
            const auto record = parametersForKey(entry.key());
            if (!record) continue;
            const auto [recordUID, version] =
                readFields(*record, [](const DiskDriver_Parameter& r) { return std::pair{r.UID, r.FWVersion}; });
            if (recordUID == uid) return version;
        }
        return std::nullopt;
    }
    static std::optional<std::string> contentsOf(const fs::path& file) {
        // No file gives nullopt, and so does a folder of that name, so "absent before and after"
        // compares as equal.
        if (!fs::is_regular_file(file)) return std::nullopt;
        return FileManager::defaultManager().contents(file);
    }
    // Counts from the last clearExchanges, so a test that wants the commands of one upgrade has to
    // clear the list first.
    std::size_t upgradeCommandsSent() const {
        return std::ranges::count_if(firmware().exchanges(), [](const CameraFirmware::Exchange& exchange) {
            return exchange.kind == VendorCommand::Kind::Write && exchange.command == "QXR_FW_UPGRADE";
        });
    }
    static std::string md5(const std::string& contents) {
        TemporaryFolder folder;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the checksum is read from it. The sum comes from the application's own
        // function.
        std::ofstream(folder.path() / "image", std::ios::binary) << contents;
        return *FirmwareManager::calculateChecksum(folder.path() / "image");
    }

    // Null when there is no window, or when another controller is in it. look() does not check for
    // that, so call it only while the dialog is up.
    static FWUpgradeViewController* shownDialog() {
        const auto& window = MaintenanceDialog::window(MaintenanceDialogKind::fwUpgrade);
        return window ? dynamic_cast<FWUpgradeViewController*>(window->contentViewController().get()) : nullptr;
    }
    static SeenUpgrade look(const std::string& screen) {
        FWUpgradeViewController& dialog = *shownDialog();
        saveScreen(*MaintenanceDialog::window(MaintenanceDialogKind::fwUpgrade), screen);
        return {dialog.FWUpgradeQuestion->text().toStdString(), dialog.buttonCancel->isVisible(), fwUpgradeState,
                dialog.upgradeResult};
    }
    // As the status row's upgrade button opens it; OK pressed. Then the
    // result, failed in place or in the reopened dialog, is looked at and
    // OK pressed there.
    SeenUpgrade upgradeAndLook(Duration within, const std::string& newest = "2.0.1") {
        // The dialog reads these when it opens. With another state than kDialogReady it would open
        // on an earlier result instead of the question.
        currentCmdDic().set(commandsOf(firmware()));
        latestFirmwareVersion().set(newest);
        fwUpgradeState = kDialogReady;
        std::optional<SeenUpgrade> seen;
        // The first modal dialog is the question. The second look comes right after the click, so
        // "Downloading..." has to be set within the click itself.
        whenModal([this] {
            asked = look("FWUpgradeDialog-question");
            shownDialog()->buttonOK->click();
            busy = look("FWUpgradeDialog-progress");
        });
        const auto until = Clock::shared().now() + within;
        // Runs once a second inside the dialog's modal loop. The window is looked up each time,
        // because there may be none for a while, or a new one with the result.
        std::function<void()> poll = [&] {
            NSWindow* modal = modalWindow();
            auto* dialog = modal ? dynamic_cast<FWUpgradeViewController*>(modal->contentViewController().get()) : nullptr;
            if (dialog && !countedDown && dialog->FWUpgradeQuestion->text().startsWith("Upgrading...")) {
                countedDown = true;
                saveScreen(*modal, "FWUpgradeDialog-countdown");
            }
            // A result is showing once the state has left kDialogReady and OK is visible. The look
            // comes before the click, which closes the dialog.
            if (dialog && fwUpgradeState != kDialogReady && dialog->buttonOK->isVisible()) {
                seen = look(fwUpgradeState == kDialogDone ? "FWUpgradeDialog-success" : "FWUpgradeDialog-fail");
                dialog->buttonOK->click();
                return;
            }
            // No poll is queued once `until` has passed or a result was seen, so none is left
            // behind holding references to this call's locals.
            if (Clock::shared().now() < until) DispatchQueue::main().asyncAfter(1s, poll);
        };
        DispatchQueue::main().asyncAfter(1s, poll);
        MaintenanceDialog::open(MaintenanceDialogKind::fwUpgrade);
        MainLoop::runUntil([&] { return seen.has_value() || Clock::shared().now() >= until; }, within + 5s);
        // Serves a poll queued just before `until`: it comes less than a second after it, while
        // the locals it refers to still exist.
        MainLoop::runFor(1s);
        // On a timeout the question reads "(no result)", which none of the tests expects, so they
        // fail with a readable message.
        return seen.value_or(SeenUpgrade{"(no result)"});
    }

    SeenUpgrade asked;
    SeenUpgrade busy;
    bool countedDown = false;
};

TEST_F(FWUpgradeDialogTest, TheCameraFlashesTheCloudImageAndComesBackWithItsVersion) {
    const auto camera = plugUpgradable();
    const std::string image = CameraFlasher::image(kProfile, "2.0.1");
    serveImage(image, md5(image));
    const LogCapture console(LogChannel::Console);

    const SeenUpgrade seen = upgradeAndLook(10min);
    for (const std::string& line : console.entries()) EXPECT_TRUE(line.ends_with('\n')) << line;
    EXPECT_EQ(console.count("Reboot begin\n"), 1u);
    EXPECT_EQ(console.count("upgradeResult = 1\n"), 2u);
    // The newest version was set to 2.0.1, while the question is expected to show it as 2.0.
    EXPECT_EQ(asked.question, "Latest FW Ver: 2.0\nDo you want to upgrade now?");
    EXPECT_TRUE(asked.cancelShown);
    EXPECT_EQ(busy.question, "Downloading...");
    EXPECT_TRUE(countedDown);
    EXPECT_EQ(seen.question, "Success");
    EXPECT_FALSE(seen.cancelShown);
    EXPECT_EQ(firmware().flasher().status(), CameraFlasher::Status::flashed);
    EXPECT_EQ(firmware().flasher().version(), "2.0.1");
    // The record is written some time after the dialog reports success, so the test waits for it
    // instead of reading it once.
    EXPECT_TRUE(MainLoop::runUntil(
        [&] {
            const auto record = parametersForKey(serialOf(*camera));
            return record && readFields(*record, [](const DiskDriver_Parameter& r) { return r.FWVersion; }) == "2.0.1";
        },
        2min))
        << "the camera's record holds the new version";
    // The image also stays on the camera's volume after the flash, byte for byte as the cloud
    // served it.
    EXPECT_EQ(FileManager::defaultManager().contents(host.volumeFolder(*camera) / "FWKV7426.bin"), image);
}

// Flashed and back on the bus within the pause after the upgrade command:
// the camera has left and come back, and the upgrade succeeded.
TEST_F(FWUpgradeDialogTest, ACameraBackWithinThePauseAfterTheCommandEndsInSuccess) {
    plugUpgradable();
    firmware().flasher().setFlashTime(5s);  // back 5 s + the re-enumeration later, within the 10 s pause
    serveImageOf(kProfile, "2.0.1");
    const SeenUpgrade seen = upgradeAndLook(10min);
    EXPECT_EQ(seen.question, "Success");
    EXPECT_EQ(seen.state, kDialogDone);
    EXPECT_EQ(firmware().flasher().version(), "2.0.1");
}

// The close box does nothing while the dialog downloads, copies and waits
// for the camera: the upgrade goes on and its outcome shows.
TEST_F(FWUpgradeDialogTest, TheCloseBoxDoesNothingWhileTheUpgradeRuns) {
    plugUpgradable();
    serveImageOf(kProfile, "2.0.1");
    std::vector<bool> stayed;
    for (const Duration after : {Duration(2s), Duration(15s)}) {  // copying; waiting for the camera to go
        // Both timers are queued before the dialog opens and fire in its modal loop, 2 s and 15 s
        // later. `stayed` outlives them because upgradeAndLook returns only after the upgrade.
        DispatchQueue::main().asyncAfter(after, [&stayed] {
            const auto& window = MaintenanceDialog::window(MaintenanceDialogKind::fwUpgrade);
            window->widget()->close();
            stayed.push_back(window->isVisible() && modalWindow() == window.get());
        });
    }
    const SeenUpgrade seen = upgradeAndLook(10min);
    // Two entries are required, so the test also fails if one of the timers never fired.
    EXPECT_EQ(stayed, (std::vector<bool>{true, true}));
    EXPECT_EQ(seen.question, "Success");
}

TEST_F(FWUpgradeDialogTest, EachFailureShowsUpgradeFailedAndKeepsTheOldFirmware) {
    const auto camera = plugUpgradable();
    const std::string image = CameraFlasher::image(kProfile, "2.0.1");
    const fs::path fetched = FirmwareManager::shared().resourceURL() / "FWKV7426.bin";
    const fs::path copied = host.volumeFolder(*camera) / "FWKV7426.bin";
    // Stands for an earlier download, so that a failed one can be shown to leave it alone.
    FileManager::defaultManager().write(fetched, "image fetched earlier");
    auto cutOff = FakeCloud::Answer::text(image);
    cutOff.cutOffAfter = 10;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int code;
    };
    // The code tells how far the upgrade got: -500 while no verified image has been fetched, -4
    // when the copy fails, -5 for an image with the right checksum that is not firmware. The last
    // two cases get past the download and change files, so they come after the -500 cases; "copy
    // fails" leaves a folder in the image's place and has to be the last.
    const Case cases[] = {
        {"cloud unreachable",
         [&] { cloud().answer("/v1/api/generateLink", kProfile, FakeCloud::Answer::text("down", 503)); }, -500},
        {"truncated download",
         [&] {
             serveImage(image, md5(image));
             // Replaces only the file's answer, cut off after 10 bytes. The link and checksum set
             // just before stay good, so the transfer alone is at fault.
             cloud().serveFile(imagePath(kProfile), cutOff);
         },
         -500},
        {"checksum mismatch", [&] { serveImage(image, std::string(32, 'a')); }, -500},
        {"empty checksum", [&] { serveImage(image, ""); }, -500},
        {"checksum of another form", [&] { serveImage(image, "sha256:" + std::string(64, 'a')); }, -500},
        {"checksum one digit short", [&] { serveImage(image, md5(image).substr(1)); }, -500},
        {"no checksum", [&] { serveImage(image, std::nullopt); }, -500},
        {"http link", [&] { serveImage(image, md5(image), "http://files.velmora.example/FWKV7426.bin"); }, -500},
        {"not an image", [&] { serveImage("garbage", md5("garbage")); }, -5},
        {"copy fails",
         [&] {
             serveImage(image, md5(image));
             // A folder where the image goes: the copy tool cannot put a file there.
             fs::remove(host.volumeFolder(*camera) / "FWKV7426.bin");
             // The inner folder keeps the outer one from being empty, so it cannot simply be
             // replaced by the file.
             fs::create_directories(host.volumeFolder(*camera) / "FWKV7426.bin" / "taken");
         },
         -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Taken after arrange(), which may itself change files; what follows is then the upgrade's
        // doing alone.
        const auto fetchedBefore = contentsOf(fetched);
        const auto copiedBefore = contentsOf(copied);
        firmware().clearExchanges();
        const SeenUpgrade seen = upgradeAndLook(2min);
        EXPECT_EQ(seen.question, "Upgrade failed");
        EXPECT_EQ(seen.state, kDialogFailed);
        EXPECT_EQ(seen.code, c.code);
        EXPECT_EQ(firmware().flasher().version(), firmware().profile().firmware);
        if (c.code == -500) {
            // All -500 failures have to stop before anything is touched: the earlier image, the
            // camera's volume and the camera itself.
            EXPECT_EQ(contentsOf(fetched), fetchedBefore) << "the image fetched earlier is kept";
            EXPECT_EQ(contentsOf(copied), copiedBefore) << "nothing is copied onto the camera";
            EXPECT_EQ(upgradeCommandsSent(), 0u);
        }
        MainLoop::runFor(1s);
    }
}

// The storage is shown for the copy and hidden again before the upgrade
// command, each after the password's check; the camera waits for neither.
TEST_F(FWUpgradeDialogTest, AnEncryptedCameraIsUnlockedForTheCopyAndHiddenAgainBeforeItFlashes) {
    const auto camera = plugUpgradable("KV7476");
    // Showing and hiding the storage each make the camera leave the bus. Without this it would not
    // come back, and the upgrade could not go on.
    reEnumerator.rebootWheneverLeaving(camera, CameraSecurity::kReEnumerationTime);
    ASSERT_TRUE(firmware().security().isEncrypted());
    ASSERT_FALSE(firmware().security().isStorageHidden());
    // Stands for an unlock made earlier. The upgrade takes the password from here and does not ask
    // for it.
    lastUnlockPassword().set(firmware().security().password());
    serveImageOf("KV7476", "2.0.1");
    firmware().clearExchanges();

    const SeenUpgrade seen = upgradeAndLook(10min);
    EXPECT_EQ(seen.question, "Success");
    EXPECT_EQ(seen.code, 0) << "the reopened dialog ran no worker";
    EXPECT_EQ(firmware().flasher().version(), "2.0.1");
    EXPECT_TRUE(MainLoop::runUntil([&] { return recordedVersion(firmware().profile().uid) == "2.0.1"; }, 2min));
    // The storage was visible at the start and is hidden at the end, so this state comes from the
    // upgrade itself.
    EXPECT_TRUE(firmware().security().isStorageHidden());
    std::vector<std::string> steps;
    // Keeps only the writes of these three commands, in the order sent, so the comparison fixes
    // their order and that each is sent once. Not every exchange has a command, hence the test
    // before it is read.
    for (const auto& exchange : firmware().exchanges()) {
        if (exchange.kind == VendorCommand::Kind::Write && exchange.command &&
            (*exchange.command == "QXR_UNLOCK_READONLY" || *exchange.command == "QXR_HIDDENSTORAGE" ||
             *exchange.command == "QXR_FW_UPGRADE"))
            steps.push_back(*exchange.command);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"QXR_UNLOCK_READONLY", "QXR_HIDDENSTORAGE", "QXR_FW_UPGRADE"}));
    const auto record = parametersForKey(serialOf(*camera));
    ASSERT_TRUE(record);
    // A flag missing from the record counts as not blocked.
    EXPECT_FALSE(readFields(*record, [](const DiskDriver_Parameter& r) { return r.isFWUpgradeBlock.value_or(false); }));
}

// Old firmware has no unique id: the camera is taken by its position, and
// comes back under the serial the host made from its clock, speaking the
// newer set of its new version.
TEST_F(FWUpgradeDialogTest, AnOldFirmwareCameraComesBackUnderTheExpectedSerialWithTheNewVersion) {
    const auto camera = plugRegistered("QXRAL-old-firmware");
    // A precondition: the test means something only if the camera starts with the old command set.
    ASSERT_EQ(firmware().setName(), "QXRALCmd_0");
    CameraFlasher& flasher = firmware().flasher();
    std::shared_ptr<CameraFirmware> upgraded;
    // Used instead of plugUpgradable's restart, because this camera comes back as another device:
    // a new firmware object made under the serial in currentUID at that moment.
    flasher.setRestart([&, weak = std::weak_ptr(camera)] {
        // The serial comes from the host's clock; the camera is told it.
        auto next = std::make_shared<CameraFirmware>(flasher.profileUnder(currentUID().get()));
        // Queued, so the old camera is not unplugged from within the flasher's own callback.
        DispatchQueue::main().async([&, next, weak] {
            if (auto old = weak.lock()) host.unplug(*old);
            // The shared pointer keeps the new firmware alive and lets the test check its profile
            // and command set at the end.
            upgraded = next;
            DispatchQueue::main().asyncAfter(CameraSecurity::kReEnumerationTime, [&, next] {
                const auto back = next->makeCamera();
                host.plug(back);
                // Comes after plug, since the volume folder is asked for by the camera that is now
                // on the host.
                next->prepareVolume(host.volumeFolder(*back));
            });
        });
    });
    serveImageOf("QXRAL", "1.8.03");

    const SeenUpgrade seen = upgradeAndLook(10min, "1.8.03");
    EXPECT_EQ(seen.question, "Success");
    const std::string serial = currentUID().get();
    // Fifteen characters: one letter from A to G, thirteen hexadecimal digits and a closing 0.
    EXPECT_THAT(serial, testing::MatchesRegex("[A-G][0-9A-F]{13}0"));
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->profile().serial, serial);
    EXPECT_NE(upgraded->setName(), "QXRALCmd_0");
    EXPECT_TRUE(MainLoop::runUntil([&] { return recordedVersion(serial) == "1.8.03"; }, 2min));
    // The old serial must not stay registered next to the new one, or the same camera would be
    // listed twice.
    EXPECT_FALSE(isRegistered(serialOf(*camera)));
    EXPECT_EQ(FileManager::defaultManager().contents(host.volumeFolder(*camera) / "FWQXRAL.bin"),
              CameraFlasher::image("QXRAL", "1.8.03"));
}

TEST_F(FWUpgradeDialogTest, CancelAndTheResultsOKCloseWithoutUpgrading) {
    const auto camera = plugUpgradable();
    currentCmdDic().set(commandsOf(firmware()));
    latestFirmwareVersion().set("2.0.1");
    struct Case {
        std::uint8_t state;
        bool cancel;
    };
    // Cancel is pressed on the question, OK on each of the two results. OK on a result only closes
    // the dialog, though the same button starts an upgrade from the question.
    for (const Case c : {Case{kDialogReady, true}, Case{kDialogDone, false}, Case{kDialogFailed, false}}) {
        SCOPED_TRACE(c.state);
        camera->clearReceived();
        // The cloud is shared and keeps its requests from earlier tests, so the count is compared
        // with this one and not with zero.
        const std::size_t requests = cloud().requests().size();
        fwUpgradeState = c.state;
        std::shared_ptr<NSObject> dialog;
        whenModal([&] {
            FWUpgradeViewController& shown = *shownDialog();
            // Keeps the controller alive, so that its upgradeResult can still be read after the
            // dialog has closed.
            dialog = shown.shared_from_this();
            (c.cancel ? shown.buttonCancel : shown.buttonOK)->click();
        });
        MaintenanceDialog::open(MaintenanceDialogKind::fwUpgrade);
        // Long enough for a worker started by mistake to show itself in the requests or the
        // camera's commands.
        MainLoop::runFor(2min);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(MaintenanceDialog::window(MaintenanceDialogKind::fwUpgrade)->isVisible());
        EXPECT_EQ(std::static_pointer_cast<FWUpgradeViewController>(dialog)->upgradeResult, 0);
        EXPECT_EQ(fwUpgradeState, c.state);
        EXPECT_EQ(cloud().requests().size(), requests);
        EXPECT_TRUE(camera->vendorCommands().empty());
    }
}

// The version text is the cloud's: markup in it is shown as typed.
TEST_F(FWUpgradeDialogTest, TheCloudsVersionIsShownAsTyped) {
    plugUpgradable();
    currentCmdDic().set(commandsOf(firmware()));
    latestFirmwareVersion().set(R"(2.0.<b>1</b><img src="/etc/hosts">)");
    fwUpgradeState = kDialogReady;
    // The expectation sits inside the callback and would pass unnoticed if that never ran; this
    // flag rules that out.
    bool looked = false;
    whenModal([&] {
        FWUpgradeViewController& shown = *shownDialog();
        EXPECT_TRUE(showsTextAsTyped(*shown.FWUpgradeQuestion)) << shown.FWUpgradeQuestion->text().toStdString();
        looked = true;
        shown.buttonCancel->click();
    });
    MaintenanceDialog::open(MaintenanceDialogKind::fwUpgrade);
    EXPECT_TRUE(looked);
}

// Pulled out while it flashes and plugged back in half a minute later, the
// camera runs its old firmware, and the next upgrade goes through.
TEST_F(FWUpgradeDialogTest, ACameraUnpluggedWhileFlashingKeepsItsFirmwareAndUpgradesLater) {
    const auto camera = plugUpgradable();
    const std::string image = CameraFlasher::image(kProfile, "2.0.1");
    serveImage(image, md5(image));
    // Looks once a second until the camera is flashing, then pulls it out and plugs it back in 30
    // s later. It refers to itself and to the camera by reference, and both live until the test
    // ends.
    std::function<void()> pullOut = [&] {
        if (firmware().flasher().status() != CameraFlasher::Status::flashing)
            return DispatchQueue::main().asyncAfter(1s, pullOut);
        host.unplug(*camera);
        DispatchQueue::main().asyncAfter(30s, [&] { host.plug(camera); });
    };
    DispatchQueue::main().asyncAfter(1s, pullOut);
    // Read before the upgrade, so the later comparisons do not rest on anything the upgrade may
    // change.
    const std::string oldVersion = firmware().profile().firmware;
    const std::string uid = firmware().profile().uid;

    const SeenUpgrade cutOff = upgradeAndLook(10min);
    EXPECT_EQ(cutOff.question, "Upgrade failed");
    EXPECT_EQ(cutOff.state, kDialogFailed);
    EXPECT_EQ(cutOff.code, static_cast<int>(FirmwareUpgrade::Result::oldFirmwareKept));
    EXPECT_EQ(firmware().flasher().status(), CameraFlasher::Status::interrupted);
    EXPECT_EQ(firmware().flasher().version(), oldVersion);
    EXPECT_EQ(recordedVersion(uid), oldVersion);

    // The cloud still serves the same image and the camera is the one plugged back in, so the
    // interrupted flash must leave nothing that blocks another try.
    const SeenUpgrade again = upgradeAndLook(10min);
    EXPECT_EQ(again.question, "Success");
    EXPECT_TRUE(MainLoop::runUntil([&] { return recordedVersion(uid) == "2.0.1"; }, 2min));
}

// The argument is the number of seconds gone by, and the text shows 300 minus that: 1 gives 299,
// and 300 gives 0. The function is static, so no camera or dialog is needed.
TEST(FWUpgradeCountdownTest, CountsTheRedetectionsSecondsDown) {
    EXPECT_EQ(FWUpgradeViewController::countdownText(0), "Upgrading... (300 s)");
    EXPECT_EQ(FWUpgradeViewController::countdownText(1), "Upgrading... (299 s)");
    EXPECT_EQ(FWUpgradeViewController::countdownText(300), "Upgrading... (0 s)");
}

}  // namespace
