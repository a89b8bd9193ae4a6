#include "Platform/AppKit/NSButton.h"
#include "Platform/Network/MD5.h"
#include "Simulator/CameraFlasher.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Update/DynamicTextField.h"
#include "Stelvane_Body/Update/FWUpgradeViewController.h"
#include "Stelvane_Body/Update/FirmwareManager.h"
#include "Stelvane_Body/Update/ReleaseNotesTableViewCell.h"
#include "Stelvane_Body/Update/ReleaseNotesViewController.h"
#include "tests/journeys/JourneyTest.h"

#include <QLabel>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>

namespace {

using namespace std::chrono_literals;
using JSON = nlohmann::json;

constexpr const char* kModel = "KV7488";
constexpr const char* kNewer = "1.1.0";
constexpr const char* kImagePath = "/objects/FWKV7488.bin";
constexpr const char* kNotesPath = "/objects/ReleaseNote.json";

class FirmwareJourney : public JourneyTest {
protected:
    // The application's firmware manager keeps the resource folder of the
    // home it first ran in, a home an earlier journey of this program removed.
    FirmwareJourney() { std::filesystem::create_directories(FirmwareManager::shared().resourceURL()); }

    // The cloud offers the newer version of the model, its image and its release notes.
    static void offerNewerFirmware() {
        FakeCloud& cloud = makerSite();
        const std::string image = CameraFlasher::image(kModel, kNewer);
        cloud.answerVersion(kModel,
                            {{"target", kModel}, {"path", "StelvaneBody/BINFiles/FWKV7488.bin"}, {"version", kNewer}});
        cloud.answer("/v1/api/generateLink", kModel,
                     FakeCloud::Answer::json(
                         {{"code", 200},
                          {"result", {{"url", cloud.url(kImagePath)}, {"checksum", MD5::hexDigest(image)}}}}));
        cloud.serveFile(kImagePath, FakeCloud::Answer::text(image));
        const JSON release = {
            {"version", kNewer}, {"date", "2026/11/30"}, {"note", {{"en-US", {"Steadier recording."}}}}};
        const std::string notes = JSON{{"StelvaneBody", {{kModel, {release}}}}}.dump();
        cloud.answerVersion("releasenote", {{"path", "StelvaneBody/ReleaseNote.json"},
                                            {"target", "releasenote"},
                                            {"checksum", MD5::hexDigest(notes)}});
        cloud.answerLink("releasenote", cloud.url(kNotesPath));
        cloud.serveFile(kNotesPath, FakeCloud::Answer::text(notes));
    }
    // The camera on a Mac whose driver is loaded and whose cloud offers the
    // newer version; once flashed it restarts: it leaves the bus and comes back.
    std::shared_ptr<CameraFirmware> plugWithNewerFirmwareOffered() {
        offerNewerFirmware();
        mac.host.loadDriver();
        auto firmware = plug(kModel);
        firmware->flasher().setRestart([this, weak = std::weak_ptr(cameraOf(*firmware))] {
            if (auto camera = weak.lock()) reEnumerator.reboot(camera, CameraSecurity::kReEnumerationTime);
        });
        return firmware;
    }
    static FWUpgradeViewController* upgradeDialog() { return modalContent<FWUpgradeViewController>(); }
    // Success or failure, shown once the camera came back or the upgrade stopped.
    static bool resultShown() {
        return upgradeDialog() && fwUpgradeState != kDialogReady && upgradeDialog()->buttonOK->isVisible();
    }
    static std::string question() { return upgradeDialog()->FWUpgradeQuestion->text().toStdString(); }

    struct Upgrade {
        std::string asked;
        std::string result;
    };
    // The row's upgrade button, OK in the dialog, then the result it shows,
    // in place or in the reopened dialog, read and closed with OK.
    static Upgrade upgradeFromTheRow(const std::string& screens) {
        Upgrade seen;
        whenShown([] { return upgradeDialog() != nullptr; }, [&seen, screens] {
            seen.asked = question();
            screenOfModal<FWUpgradeViewController>(screens + "-the-question");
            QTest::mouseClick(upgradeDialog()->buttonOK, Qt::LeftButton);
            whenShown(resultShown, [&seen, screens] {
                seen.result = question();
                screenOfModal<FWUpgradeViewController>(screens + "-the-result");
                QTest::mouseClick(upgradeDialog()->buttonOK, Qt::LeftButton);
            });
        });
        QTest::mouseClick(statusRow(0)->upgradeButton, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !seen.result.empty() && !upgradeDialog(); }, 10min)) << "the upgrade ends";
        return seen;
    }
    static bool upgradeOffered() {
        return statusRows() == 1 && drawn() && !statusRow(0)->upgradeButton->isHidden();
    }
};

// The cloud offers a newer version: the row's upgrade button flashes it onto
// the camera, which comes back running it, and the row shows the version and its notes.
TEST_F(FirmwareJourney, TheRowUpgradesTheCameraWhichComesBackWithTheNewVersionAndItsNotes) {
    const auto firmware = plugWithNewerFirmwareOffered();
    launch([&] {
        ASSERT_TRUE(waitFor(upgradeOffered)) << "the row offers the upgrade once it has the cloud's answer";
        pass(2s);
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_EQ(text(statusRow(0)->fwVersionValueLabel), "1.0");
        screen("firmware-1-an-upgrade-offered");

        const Upgrade upgrade = upgradeFromTheRow("firmware-2");
        EXPECT_EQ(upgrade.asked, "Latest FW Ver: 1.1\nDo you want to upgrade now?");
        EXPECT_EQ(upgrade.result, "Success");

        ASSERT_TRUE(waitFor([] {
            return statusRows() == 1 && drawn() && statusRow(0)->fwVersionValueLabel->text() == "1.1" &&
                   !statusRow(0)->fwReleaseNoteButton->isHidden();
        }));
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_TRUE(statusRow(0)->upgradeButton->isHidden()) << "nothing newer is offered";
        screen("firmware-3-the-new-version");

        QTest::mouseClick(statusRow(0)->fwReleaseNoteButton, Qt::LeftButton);
        pass(100ms);
        const auto notesWindow = shownWindowOf<ReleaseNotesViewController>();
        ASSERT_TRUE(notesWindow) << "the release notes open";
        auto& window = dynamic_cast<ReleaseNotesViewController&>(*notesWindow->contentViewController());
        NSTableView& notes = *window.tableView();
        ASSERT_EQ(notes.numberOfRows(), 1);
        const auto& note = dynamic_cast<ReleaseNotesTableViewCell&>(*notes.viewAtColumn(0, 0));
        EXPECT_EQ(text(note.versionLabel), "Version 1.1.0");
        EXPECT_EQ(text(note.notesLabel), "1. Steadier recording.");
        NSView::displayIfNeeded(*notesWindow->widget());
        saveScreen(*notesWindow, "journey-firmware-4-the-release-notes");
        notesWindow->close();
    });
    EXPECT_EQ(firmware->flasher().status(), CameraFlasher::Status::flashed);
    EXPECT_EQ(firmware->flasher().version(), kNewer);
}

// Pulled out while it flashes and plugged back half a minute later, the
// camera keeps its firmware: the dialog says the upgrade failed, the row shows
// the camera again and still offers the upgrade.
TEST_F(FirmwareJourney, ACameraUnpluggedWhileFlashingKeepsItsFirmwareAndTheRowComesBack) {
    const auto firmware = plugWithNewerFirmwareOffered();
    const std::string shipped = firmware->profile().firmware;
    std::function<void()> pullOut = [&] {
        if (firmware->flasher().status() != CameraFlasher::Status::flashing)
            return DispatchQueue::main().asyncAfter(1s, pullOut);
        mac.host.unplug(*cameraOf(*firmware));
        DispatchQueue::main().asyncAfter(30s, [&] { plugBack(*firmware); });
    };
    launch([&] {
        ASSERT_TRUE(waitFor(upgradeOffered));
        DispatchQueue::main().asyncAfter(1s, pullOut);
        const Upgrade upgrade = upgradeFromTheRow("firmware-unplugged-1");
        EXPECT_EQ(upgrade.result, "Upgrade failed");

        ASSERT_TRUE(waitFor(upgradeOffered)) << "the camera is back on its row, the upgrade still offered";
        pass(2s);
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_EQ(text(statusRow(0)->fwVersionValueLabel), "1.0");
        EXPECT_EQ(text(statusRow(0)->deviceNameLabel), "Patrol 12");
        EXPECT_TRUE(text(statusRow(0)->batteryCapacityLabel).ends_with("%")) << "the camera answers again";
        screen("firmware-unplugged-2-the-camera-back");
    });
    EXPECT_EQ(firmware->flasher().status(), CameraFlasher::Status::interrupted);
    EXPECT_EQ(firmware->flasher().version(), shipped);
}

// The cloud down when OK is pressed: the dialog says the upgrade failed, the
// camera keeps its firmware and, plugged out and in again, its row is back.
TEST_F(FirmwareJourney, TheCloudDownDuringAnUpgradeLeavesTheCameraAsItWas) {
    const auto firmware = plugWithNewerFirmwareOffered();
    const std::string shipped = firmware->profile().firmware;
    launch([&] {
        ASSERT_TRUE(waitFor(upgradeOffered));
        makerSite().answer("/v1/api/generateLink", kModel, FakeCloud::Answer::text("Service Unavailable", 503));
        const Upgrade upgrade = upgradeFromTheRow("firmware-cloud-down-1");
        EXPECT_EQ(upgrade.result, "Upgrade failed");
        pass(2s);
        ASSERT_EQ(statusRows(), 1) << "the camera stays on its row";
        screen("firmware-cloud-down-2-after-the-failure");

        unplug(*firmware);
        ASSERT_TRUE(waitFor([] { return !statusPage().emptyQXRBox->isHidden(); }));
        plugBack(*firmware);
        ASSERT_TRUE(waitFor(upgradeOffered));
        pass(2s);
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_EQ(text(statusRow(0)->fwVersionValueLabel), "1.0");
        EXPECT_EQ(text(statusRow(0)->deviceNameLabel), "Patrol 12");
        screen("firmware-cloud-down-3-plugged-back");
    });
    EXPECT_EQ(firmware->flasher().status(), CameraFlasher::Status::idle) << "no image reached the camera";
    EXPECT_EQ(firmware->flasher().version(), shipped);
    EXPECT_FALSE(std::filesystem::exists(mac.host.volumeFolder(*cameraOf(*firmware)) / "FWKV7488.bin"));
}

}  // namespace
