/*
 * Changes two video settings through the page's pop-ups, unplugs the camera, plugs the same one
 * back and reads the pop-ups again. The values pass from the page to the simulated camera's
 * settings and, after the replug, from there into a new parameter record that the page shows. That
 * record is looked up by the camera's identifier, and the last checks read the camera's settings
 * directly, once the application has quit.
 */
#include "Platform/AppKit/NSComboBox.h"
#include "Simulator/CameraSettingsStore.h"
#include "CameraProtocol/EnumSettings.h"
#include "tests/journeys/JourneyTest.h"

namespace {

using namespace std::chrono_literals;

class SettingsJourney : public JourneyTest {};

// Resolution and video length changed on the settings page are the camera's:
// after it is unplugged and plugged back, the page reads them from it again.
TEST_F(SettingsJourney, ChangedResolutionAndVideoLengthAreShownAgainAfterAReplug) {
    mac.host.loadDriver();
    const auto firmware = plug("KV7488");
    launch([&] {
        ASSERT_TRUE(waitForTheCamera());
        choose(Page::settings);
        ASSERT_EQ(shownPage(), RightViewContainer::settingsPage().view());
        EXPECT_EQ(settingsPage().deviceComboBox->stringValue(), "Patrol 12");
        clickTab(*settingsPage().tabView, 1);
        EXPECT_EQ(shownVideoSetting("QXR_RESOLUTION"), "1080P/30FPS");
        EXPECT_EQ(shownVideoSetting("QXR_VIDEOLENGTH"), "5 min");
        screen("settings-1-the-video-settings");

        pickOption(*videoSetting("QXR_RESOLUTION"), "1080P/60FPS");
        pickOption(*videoSetting("QXR_VIDEOLENGTH"), "10 min");
        EXPECT_EQ(shownVideoSetting("QXR_RESOLUTION"), "1080P/60FPS");
        EXPECT_EQ(shownVideoSetting("QXR_VIDEOLENGTH"), "10 min");
        screen("settings-2-changed");
        // Kept for comparison by identity after the replug: the same record again would mean that
        // the page shows remembered values and not the camera's.
        const auto recordBefore = parametersForKey("KV7488B1000123");

        unplug(*firmware);
        ASSERT_TRUE(waitFor([] { return !statusPage().emptyQXRBox->isHidden(); }))
            << "without a camera the status page asks for one";
        // Nothing in the journey chose the status page: the application must leave the settings
        // page by itself when its one camera goes.
        EXPECT_EQ(shownPage(), RightViewContainer::statusPage().view());
        screen("settings-3-unplugged");

        plugBack(*firmware);
        ASSERT_TRUE(waitForTheCamera());
        choose(Page::settings);
        ASSERT_EQ(shownPage(), RightViewContainer::settingsPage().view());
        clickTab(*settingsPage().tabView, 1);
        const auto recordAfter = parametersForKey("KV7488B1000123");
        ASSERT_NE(recordAfter, nullptr);
        EXPECT_NE(recordAfter, recordBefore) << "the camera is read afresh";
        EXPECT_EQ(settingsPage().deviceParam, recordAfter->DeviceParam);
        EXPECT_EQ(shownVideoSetting("QXR_RESOLUTION"), "1080P/60FPS");
        EXPECT_EQ(shownVideoSetting("QXR_VIDEOLENGTH"), "10 min");
        screen("settings-4-plugged-back");
    });
    // The camera stores a number for each option picked: 1 for 1080P/60FPS and 2 for 10 min.
    EXPECT_EQ(firmware->settings().setting(EnumSettings::RESOLUTION), 1);
    EXPECT_EQ(firmware->settings().setting(EnumSettings::VIDEOLENGTH), 2);
}

}  // namespace
