/*
 * Drives the whole app with two simulated cameras, through the pages a user would open. The
 * journey opens settings with one camera, plugs in another, tries to leave the warning, then
 * unplugs the second and expects settings back. Each step relies on the page left by the one
 * before, so their order matters.
 */
#include "Stelvane_Body/Shell/WarningPageViewController.h"
#include "tests/journeys/JourneyTest.h"

#include <QLabel>

namespace {

using namespace std::chrono_literals;

class TwoCamerasJourney : public JourneyTest {};

// A second camera plugged in shows the warning in place of the pages; once it
// is removed, the page that was open comes back.
TEST_F(TwoCamerasJourney, TheWarningWhileTwoArePluggedThenThePageThatWasOpen) {
    mac.host.loadDriver();
    const auto first = plug("KV7488");
    launch([&] {
        ASSERT_TRUE(waitForTheCamera());
        choose(Page::settings);
        ASSERT_EQ(shownPage(), RightViewContainer::settingsPage().view());
        screen("two-cameras-1-settings-of-the-first");

        const auto second = plug("KV7454");
        ASSERT_TRUE(waitFor([] { return shownPage() == RightViewContainer::warningPage().view(); }));
        pass(4s);
        auto& warning = dynamic_cast<WarningPageViewController&>(RightViewContainer::warningPage());
        EXPECT_EQ(warning.warningMessage->text(), "Multiple devices detected! Please use only one device.");
        EXPECT_FALSE(navigation().collectionView->isSelectable());
        screen("two-cameras-2-the-warning");
        // This press must neither replace the warning nor be remembered: after the unplugging the
        // wait is for settings, not tools.
        choose(Page::tools);
        EXPECT_EQ(shownPage(), RightViewContainer::warningPage().view()) << "no page can be chosen meanwhile";

        unplug(*second);
        ASSERT_TRUE(waitFor([] { return shownPage() == RightViewContainer::settingsPage().view(); }));
        EXPECT_TRUE(navigation().collectionView->isSelectable());
        pass(1s);
        screen("two-cameras-3-the-settings-again");
        // One row alone could be either camera; the uid starting with KV7488 rather than KV7454
        // shows which one stayed.
        choose(Page::status);
        EXPECT_TRUE(waitFor([] { return statusRows() == 1; }));
        EXPECT_EQ(statusRow(0)->uidValueLabel->text(), "KV7488B1000123");
        screen("two-cameras-4-the-first-camera-left");
    });
    // A failed ASSERT inside the lambda returns from the lambda only, so these checks on the host
    // and the camera's label are not skipped by it.
    EXPECT_TRUE(mac.host.isPlugged(*cameraOf(*first)));
    EXPECT_EQ(mac.host.pluggedIdentities().size(), 1u);
    EXPECT_EQ(first->statusValues().label(), "Patrol 12");
}

}  // namespace
