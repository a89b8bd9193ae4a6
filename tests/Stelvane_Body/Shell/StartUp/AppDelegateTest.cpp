/*
 * Runs the application's launch against a simulated Mac and checks its order, the usage events it
 * sends and its end. The first test goes through NSApplication::run() and reads the sequence from
 * the console log; the others call an AppDelegate directly. Usage events arrive asynchronously and
 * pile up over the process, so the tests count them before and after and turn the main loop while
 * they wait. The fixture gives each test its own data and configuration folders.
 */
#include "Stelvane_Body/Shell/AppDelegate.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/CrashReporting/CrashReporter.h"
#include "Platform/CrashReporting/UsageCrashService.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/CameraProfile.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/MainStoryboard.h"
#include "Stelvane_Body/Update/AutoUpdateManager.h"
#include "tests/Stelvane_Body/Shell/StartUp/StartUpFixture.h"
#include "tests/fixtures/ProfiledCamera.h"
#include "tests/fixtures/TemporaryFolder.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kAppSecret = "6E2A4F18-93C5-4B7D-A0E1-5C8D2F9B3A74";

class AppDelegateTest : public StartUpTest {
protected:
    // Done in the constructor so that the variables are in place before a test body creates a
    // delegate or starts the application.
    AppDelegateTest() {
        environment.set("XDG_DATA_HOME", (home.path() / "data").string());
        environment.set("XDG_CONFIG_HOME", (home.path() / "config").string());
        environment.set(AppDelegate::kAppSecretVariable, kAppSecret);
    }
    // The locale and the usage service are process-wide, so without this the next test would start
    // with them set.
    ~AppDelegateTest() override {
        Locale::setCurrentIdentifier(std::nullopt);
        UsageCrashService::reset();
    }

    // Closes the main window from its title bar once the driver check has reported.
    static void closeMainWindowAfterTheDriverCheck(std::size_t eventsBefore) {
        // Looks again every 100 ms until a new "Kext_status" event has come. The count is captured
        // by value because the block runs after this call has returned.
        DispatchQueue::main().asyncAfter(100ms, [eventsBefore] {
            if (usageEvents("Kext_status").size() == eventsBefore) return closeMainWindowAfterTheDriverCheck(eventsBefore);
            NSApplication::shared().windows().front()->widget()->close();
        });
    }

    TemporaryFolder home;
    ScopedEnvironment environment;
};

// The position of the first console entry holding `fragment`, after `from`.
std::size_t positionOf(const std::vector<std::string>& entries, const std::string& fragment, std::size_t from = 0) {
    // Entry `from` itself is searched too, so two fragments in a row may be found in the same
    // entry.
    for (std::size_t i = from; i < entries.size(); ++i) {
        if (entries[i].find(fragment) != std::string::npos) return i;
    }
    ADD_FAILURE() << "no \"" << fragment << "\" after entry " << from;
    // One past the end, so that a following search that starts here finds nothing and reports a
    // failure as well, without reading outside the list.
    return entries.size();
}

TEST_F(AppDelegateTest, LaunchesInOrderAndEndsWithTheMainWindow) {
    SimulatedMac mac;
    mac.bundle.install();
    mac.host.loadDriver();
    ProfiledCamera camera(mac.host, CameraProfile::named("KV7488"));
    Locale::setCurrentIdentifier("de_CH");
    // The scenes have to be registered before run(), which opens the main window from them.
    MainStoryboard::registerScenes(NSStoryboard::storyboardWithName("Main"));
    // Among the scenes, the driver-install dialog that nothing opens.
    EXPECT_TRUE(NSStoryboard::storyboardWithName("Main").containsController("UserPermissionWindowController"));
    LogCapture console(LogChannel::Console);
    // Queued ahead because run() blocks until the application ends, and closing the window is what
    // ends it.
    closeMainWindowAfterTheDriverCheck(usageEvents("Kext_status").size());

    EXPECT_EQ(NSApplication::shared().run(), 0);

    // The cache is there before the watcher hands over the camera plugged in
    // at launch, the driver check comes after the end of launching, and the
    // window's closing ends the application.
    const auto entries = console.entries();
    // Each search starts at the hit before it, so the chain holds only if the entries come in this
    // order.
    std::size_t at = positionOf(entries, "MainWindow START");
    at = positionOf(entries, "Device_Info_Setting_Gather start", at);
    at = positionOf(entries, "action:瑞士", at);
    at = positionOf(entries, "action:kext exist and loaded success, QXRCommand create success", at);
    positionOf(entries, "terminate", at);
    EXPECT_EQ(console.count("terminate"), 1u);
    EXPECT_TRUE(parametersForKey(camera.firmware().profile().serial));

    EXPECT_TRUE(AutoUpdateManager::shared().updaterController());
    EXPECT_TRUE(CrashReporter::isConfigured());
    // Vectors are compared element by element, so the order of the two services counts as well.
    EXPECT_EQ(UsageCrashService::startedServices(),
              (std::vector{UsageCrashService::Service::Analytics, UsageCrashService::Service::Crashes}));
    // The events may still be on their way when run() returns, so the main loop is turned until
    // both have arrived.
    EXPECT_TRUE(MainLoop::runUntil([] { return !usageEvents("User_Region").empty() && !usageEvents("User_Mac_Model").empty(); }, 10s));
    EXPECT_EQ(usageEvents("User_Region").back().params["action"], "瑞士");
}

TEST_F(AppDelegateTest, SendsTheRegionOnlyWhenItHasAName) {
    SimulatedMac mac;
    AppDelegate delegate;
    const Notification launched{"NSApplicationDidFinishLaunchingNotification"};
    struct Case {
        const char* locale;
        std::size_t regionEvents;
    };
    // "en" has no region part and "en_Q9" has one without a name; in both cases the event is left
    // out, not sent with an empty action.
    for (const Case& c : {Case{"zh_TW", 1}, Case{"en", 0}, Case{"en_Q9", 0}}) {
        SCOPED_TRACE(c.locale);
        Locale::setCurrentIdentifier(c.locale);
        const auto regionsBefore = usageEvents("User_Region").size();
        const auto modelsBefore = usageEvents("User_Mac_Model").size();
        const Clock::Time start = Clock::shared().now();
        delegate.applicationDidFinishLaunching(launched);
        // The call itself takes at least half a second on the shared clock, so it does not return
        // straight away.
        EXPECT_GE(Clock::shared().now() - start, 500ms);
        // The model event is sent for each of these locales and so shows that the sending is under
        // way. The extra second that follows gives an unwanted region event time to turn up.
        EXPECT_TRUE(MainLoop::runUntil([&] { return usageEvents("User_Mac_Model").size() > modelsBefore; }, 10s));
        MainLoop::runFor(1s);
        EXPECT_EQ(usageEvents("User_Region").size() - regionsBefore, c.regionEvents);
    }
    // Only the first case sent a region, so the last event is still the one for zh_TW.
    EXPECT_EQ(usageEvents("User_Region").back().params["action"], "台灣");
}

TEST_F(AppDelegateTest, NoUpdateCheckWithoutAnUpdater) {
    SimulatedMac mac;
    // Without an updater the check has to end quietly: the second below leaves time for a window
    // or an alert, and neither may appear.
    AutoUpdateManager::shared().setUpdaterController(nullptr);
    const auto windows = NSApplication::shared().windows().size();
    AppDelegate().checkForSoftwareUpdate();
    MainLoop::runFor(1s);
    EXPECT_EQ(NSApplication::shared().windows().size(), windows);
    EXPECT_EQ(NSAlert::runningAlert(), nullptr);
}

}  // namespace
