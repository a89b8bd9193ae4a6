/*
 * Reads the labels of a camera's row, edits its name and group in the editor the row opens, then
 * clicks its buzzer and folder buttons. An edit goes from the editor to the camera and comes back
 * into the row when that is drawn again, so time is passed and the window redrawn before the
 * labels are compared. What the buttons did outside the window is read from the simulated camera
 * and Mac after the application has quit.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSComboBox.h"
#include "Platform/AppKit/NSTextField.h"
#include "Simulator/CameraStatusValues.h"
#include "Simulator/SimulatedToolState.h"
#include "CameraProtocol/EnumSettings.h"
#include "Stelvane_Body/Status/EditViewController.h"
#include "tests/journeys/JourneyTest.h"

#include <QLabel>

namespace {

using namespace std::chrono_literals;

class StatusJourney : public JourneyTest {
protected:
    // The editor the row opened, while it is on screen.
    static EditViewController* shownEditor() {
        // Looks at visible windows only, so a nullptr also tells that the editor has closed, which
        // the test relies on after clicking OK.
        const auto window = shownWindowOf<EditViewController>();
        return window ? dynamic_cast<EditViewController*>(window->contentViewController().get()) : nullptr;
    }
};

// A camera's row shows its battery, storage, remaining time and firmware; its
// label and team-sync group are edited from it, the buzzer sounds and the
// folder opens.
TEST_F(StatusJourney, TheRowShowsTheCameraAndItsButtonsEditFindAndOpenIt) {
    mac.host.loadDriver();
    const auto firmware = plug("KV7488");
    launch([&] {
        ASSERT_TRUE(waitFor([] { return statusRows() == 1; }));
        pass(4s);
        NSView::displayIfNeeded(*mainWindow()->widget());
        StatusTableViewCell& row = *statusRow(0);
        EXPECT_EQ(text(row.deviceNameLabel), "Patrol 12");
        EXPECT_EQ(text(row.batteryCapacityLabel), "80%");
        // The text is compared exactly, the padding before the closing bracket included.
        EXPECT_EQ(text(row.freeSpaceLabel), "(21.47 GB     )");
        EXPECT_EQ(text(row.recodingLengthLabel), "3h 56m");
        EXPECT_EQ(text(row.fwVersionValueLabel), "1.0");
        EXPECT_EQ(text(row.teamSyncValueLabel), "3");
        screen("status-1-the-row");

        QTest::mouseClick(row.editButton, Qt::LeftButton);
        // The editor does not run modally: the click returns with it on screen, so the journey
        // works on it directly and needs no whenShown.
        EditViewController* editor = shownEditor();
        ASSERT_NE(editor, nullptr) << "the label editor opens";
        EXPECT_EQ(editor->deviceNameLabel->text(), "Patrol 12");
        EXPECT_EQ(editor->teamSyncComboBox->currentText(), "3");
        typeInto(editor->deviceNameLabel, "Patrol_14");
        pickOption(*editor->teamSyncComboBox, "5");
        saveScreen(*editor->view()->window(), "journey-status-2-the-editor");
        QTest::mouseClick(editor->doneButton, Qt::LeftButton);
        EXPECT_EQ(shownEditor(), nullptr) << "OK closes the editor";
        pass(2s);
        NSView::displayIfNeeded(*mainWindow()->widget());
        // The row is looked up anew after the edit, so the checks do not depend on the earlier
        // reference still being the cell shown.
        EXPECT_EQ(text(statusRow(0)->deviceNameLabel), "Patrol_14");
        EXPECT_EQ(text(statusRow(0)->teamSyncValueLabel), "5");
        screen("status-3-edited");

        QTest::mouseClick(statusRow(0)->buzzerButton, Qt::LeftButton);
        pass(1s);
        QTest::mouseClick(statusRow(0)->folderButton, Qt::LeftButton);
        pass(1s);
        screen("status-4-found-and-opened");
    });
    EXPECT_EQ(firmware->statusValues().label(), "Patrol_14");
    EXPECT_EQ(firmware->statusValues().setting(EnumSettings::TEAMSYNC_GROUP), 5);
    EXPECT_EQ(firmware->statusValues().buzzerCount(), 1);
    // Comparing the whole list also checks that the one click opened nothing else and opened the
    // folder once.
    EXPECT_EQ(mac.host.toolState().opened(), 
              std::vector<std::string>{"file://" + mac.host.volumeFolder(*cameraOf(*firmware)).string() + "/"})
        << "the camera's volume, as one argument";
}

}  // namespace
