/*
 * Drives one camera through a format cut short by an unplug, then through a second format after a
 * replug. The test holds the firmware object throughout, so the same simulated camera goes out,
 * comes back and is counted at the end. Callbacks armed before each click on the format button
 * answer the dialog that the click opens.
 */
#include "Platform/AppKit/NSButton.h"
#include "Simulator/CameraSecurity.h"
#include "tests/journeys/JourneyTest.h"

#include <QLabel>

#include <filesystem>

namespace {

using namespace std::chrono_literals;

class FaultsJourney : public JourneyTest {};

// The camera pulled out while it formats: the dialog says so, the application
// goes on, and plugged back in the camera is as usable as before.
TEST_F(FaultsJourney, ACameraUnpluggedInTheMiddleOfAFormatIsUsableAfterAReplug) {
    mac.host.loadDriver();
    const auto firmware = plug("KV7488");
    const auto volume = recordVideo(*firmware);
    firmware->security().setFormatTime(std::nullopt);  // still formatting when it is pulled out
    launch([&] {
        ASSERT_TRUE(waitForTheCamera());
        choose(Page::tools);
        bool pulledOut = false;
        // Armed before the click below, because pulledOut is checked as soon as that click
        // returns. The inner wait starts only after OK is pressed and holds the unplug back until
        // the camera has counted a format as started, so the cut falls inside the format, not
        // before it.
        whenShown([] { return modalContent<DiskFormatViewControl>() != nullptr; }, [&] {
            QTest::mouseClick(modalContent<DiskFormatViewControl>()->buttonOK, Qt::LeftButton);
            whenShown([&] { return firmware->security().formatsStarted() == 1; }, [&] {
                screenOfModal<DiskFormatViewControl>("faults-1-formatting");
                unplug(*firmware);
                pulledOut = true;
            });
        });
        QTest::mouseClick(toolsPage().FormatBtn, Qt::LeftButton);
        ASSERT_TRUE(pulledOut);
        EXPECT_EQ(formatOutcome("faults-2-the-outcome"), "Fail");
        ASSERT_TRUE(waitFor([] { return formatDialog() == nullptr; }));
        EXPECT_FALSE(statusPage().emptyQXRBox->isHidden()) << "no camera is left behind";
        EXPECT_TRUE(trDevice().copy().empty()) << "nor offered to the other pages";
        EXPECT_FALSE(navigation().collectionView->isSelectable());
        screen("faults-3-without-the-camera");

        // Restored before the replug: with the empty time still set, the second format would stay
        // unfinished like the first and "Success" would not come.
        firmware->security().setFormatTime(CameraSecurity::kFormatTime);
        plugBack(*firmware);
        ASSERT_TRUE(waitForTheCamera());
        EXPECT_EQ(shownPage(), RightViewContainer::statusPage().view()) << "one camera, no warning";
        screen("faults-4-plugged-back");
        choose(Page::tools);
        ASSERT_EQ(shownPage(), RightViewContainer::toolsPage().view());
        whenShown([] { return modalContent<DiskFormatViewControl>() != nullptr; },
                  [] { QTest::mouseClick(modalContent<DiskFormatViewControl>()->buttonOK, Qt::LeftButton); });
        QTest::mouseClick(toolsPage().FormatBtn, Qt::LeftButton);
        EXPECT_EQ(formatOutcome("faults-5-formatted"), "Success") << "the camera formats again";
        ASSERT_TRUE(waitFor([] { return formatDialog() == nullptr; }));
        choose(Page::status);
        EXPECT_EQ(statusRows(), 1);
        screen("faults-6-the-camera-after-the-format");
    });
    // A failed ASSERT inside the lambda leaves only the lambda, so these checks still run. The
    // count of 2 is the interrupted format plus the completed one.
    EXPECT_TRUE(std::filesystem::is_empty(volume));
    EXPECT_EQ(firmware->security().formatsStarted(), 2);
    EXPECT_EQ(firmware->statusValues().label(), "Patrol 12");
}

}  // namespace
