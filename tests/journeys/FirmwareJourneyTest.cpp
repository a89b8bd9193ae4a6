#include "Platform/AppKit/NSButton.h"
#include "Platform/Network/MD5.h"
#include "Simulator/CameraFlasher.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Update/DynamicTextField.h"
#include "Stelvane_Body/Update/FWUpgradeViewController.h"
#include "Stelvane_Body/Update/ReleaseNotesTableViewCell.h"
#include "Stelvane_Body/Update/ReleaseNotesViewController.h"
#include "tests/journeys/JourneyTest.h"

#include <QLabel>

#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;
using JSON = nlohmann::json;

constexpr const char* kModel = "KV7488";
constexpr const char* kNewer = "1.1.0";
constexpr const char* kImagePath = "/objects/FWKV7488.bin";
constexpr const char* kNotesPath = "/objects/ReleaseNote.json";

class FirmwareJourney : public JourneyTest {
protected:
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
    // A flashed camera restarts: it leaves the bus and comes back.
    void restartAfterFlashing(CameraFirmware& firmware) {
        firmware.flasher().setRestart([this, weak = std::weak_ptr(cameraOf(firmware))] {
            if (auto camera = weak.lock()) reEnumerator.reboot(camera, CameraSecurity::kReEnumerationTime);
        });
    }
    static FWUpgradeViewController* upgradeDialog() { return modalContent<FWUpgradeViewController>(); }
    // Success or failure, shown once the camera came back or the upgrade stopped.
    static bool resultShown() {
        return upgradeDialog() && fwUpgradeState != kDialogReady && upgradeDialog()->buttonOK->isVisible();
    }
    static std::string question() { return upgradeDialog()->FWUpgradeQuestion->text().toStdString(); }
};

// The cloud offers a newer version: the row's upgrade button flashes it onto
// the camera, which comes back running it, and the row shows the version and its notes.
TEST_F(FirmwareJourney, TheRowUpgradesTheCameraWhichComesBackWithTheNewVersionAndItsNotes) {
    offerNewerFirmware();
    mac.host.loadDriver();
    const auto firmware = plug(kModel);
    restartAfterFlashing(*firmware);
    launch([&] {
        ASSERT_TRUE(
            waitFor([] { return statusRows() == 1 && drawn() && !statusRow(0)->upgradeButton->isHidden(); }))
            << "the row offers the upgrade once it has the cloud's answer";
        pass(2s);
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_EQ(text(statusRow(0)->fwVersionValueLabel), "1.0");
        screen("firmware-1-an-upgrade-offered");

        std::string asked, result;
        whenShown([] { return upgradeDialog() != nullptr; }, [&] {
            asked = question();
            screenOfModal<FWUpgradeViewController>("firmware-2-the-question");
            QTest::mouseClick(upgradeDialog()->buttonOK, Qt::LeftButton);
            whenShown(resultShown, [&] {
                result = question();
                screenOfModal<FWUpgradeViewController>("firmware-3-the-result");
                QTest::mouseClick(upgradeDialog()->buttonOK, Qt::LeftButton);
            });
        });
        QTest::mouseClick(statusRow(0)->upgradeButton, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !result.empty() && !upgradeDialog(); }, 10min));
        EXPECT_EQ(asked, "Latest FW Ver: 1.1\nDo you want to upgrade now?");
        EXPECT_EQ(result, "Success");

        ASSERT_TRUE(waitFor([] {
            return statusRows() == 1 && drawn() && statusRow(0)->fwVersionValueLabel->text() == "1.1" &&
                   !statusRow(0)->fwReleaseNoteButton->isHidden();
        }));
        NSView::displayIfNeeded(*mainWindow()->widget());
        EXPECT_TRUE(statusRow(0)->upgradeButton->isHidden()) << "nothing newer is offered";
        screen("firmware-4-the-new-version");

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
        saveScreen(*notesWindow, "journey-firmware-5-the-release-notes");
        notesWindow->close();
    });
    EXPECT_EQ(firmware->flasher().status(), CameraFlasher::Status::flashed);
    EXPECT_EQ(firmware->flasher().version(), kNewer);
}

}  // namespace
