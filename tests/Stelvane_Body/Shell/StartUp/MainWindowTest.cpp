/*
 * Loads the main window and follows the driver check that it queues on the main queue. The check
 * reports one "Kext_status" event, may ask for the administrator's authorization to load the
 * driver, and shows an alert for most failures. Beside it the window builds the command cache and,
 * if the network is reachable, probes the maker's site and asks for the newest version. Requests
 * and events are counted as differences, since their lists keep growing over the tests. Nothing
 * queued happens until a test turns the main loop.
 */
#include "Stelvane_Body/Shell/MainWindow.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Shell/About.h"
#include "Stelvane_Body/Shell/MainSplitView.h"
#include "tests/Stelvane_Body/Shell/StartUp/StartUpFixture.h"

#include <QMenu>
#include <QMenuBar>

using namespace std::chrono_literals;
using Answer = Authorization::Answer;

namespace {

constexpr const char* kVersionQuery = "/v1/api/get/version";

class MainWindowTest : public StartUpTest {
protected:
    static std::shared_ptr<MainWindow> loadMainWindow() {
        // The window gets a storyboard of its own, while the split view's scene goes into "Main".
        // Both are registered before the controller is created.
        NSStoryboard& storyboard = NSStoryboard::storyboardWithName("MainWindowTest");
        MainWindow::registerScene(storyboard);
        MainSplitView::registerScene(NSStoryboard::storyboardWithName("Main"));
        return storyboard.instantiateController<MainWindow>(MainWindow::kIdentifier);
    }
};

TEST_F(MainWindowTest, DriverCheckOutcomes) {
    enum class Driver { missing, loaded, notLoaded };
    struct Case {
        const char* name;
        Driver driver;
        Answer authorization;
        // An empty initializer keeps the default, with which the load succeeds; otherwise it holds
        // whether the driver gets loaded, what is printed and the exit code.
        SimulatedDriverBundle::LoadBehaviour load;
        std::string action;  // of the one "Kext_status" event
        std::string label;
        std::vector<std::string> alerts;
        // 1 if the cache made while loading is still in use at the end, 2 if it was replaced.
        int cacheBuilds;
        // Expected both as probes of the site's root and as version queries, since an answered
        // probe is followed by a query.
        int networkChecks;
        // Stays 0 when authorization is cancelled or refused, because the load is then not
        // started.
        int loadRuns;
    };
    const std::string loadFailed = "kext exist but use NSAppleScript loaded failed, QXRCommand create fail";
    // Only a successful load builds the cache and checks the network a second time, hence 2, 2, 1.
    // Printed text means failure even with exit code 0, and the alert shows that text without its
    // line end. An exit code of 71, or 0 with the driver still not loaded, gives the general
    // message. A cancelled prompt raises no alert, while a refused password adds its reason to the
    // general message. The label stays "Exist" in these failures because it tells only whether the
    // bundle is there.
    const Case cases[] = {
        {"bundle missing", Driver::missing, Answer::Granted, {}, "kext not exist, QXRCommand create fail",
         "Not Exist", {"You should re-install this app."}, 1, 1, 0},
        {"loaded", Driver::loaded, Answer::Granted, {}, "kext exist and loaded success, QXRCommand create success",
         "Exist", {}, 1, 1, 0},
        {"not loaded, the load succeeds", Driver::notLoaded, Answer::Granted, {},
         "kext exist and use NSAppleScript loaded success, QXRCommand create success", "Exist", {}, 2, 2, 1},
        {"the load prints text", Driver::notLoaded, Answer::Granted,
         {false, "kextload: QXRSCSIDriver.kext is not approved to load\n", 0}, loadFailed, "Exist",
         {"kextload: QXRSCSIDriver.kext is not approved to load"}, 1, 1, 1},
        {"the load fails", Driver::notLoaded, Answer::Granted, {false, "", 71}, loadFailed, "Exist",
         {"The driver could not be loaded."}, 1, 1, 1},
        {"the load ends without loading", Driver::notLoaded, Answer::Granted, {false, "", 0}, loadFailed, "Exist",
         {"The driver could not be loaded."}, 1, 1, 1},
        {"the user cancels", Driver::notLoaded, Answer::Cancelled, {}, loadFailed, "Exist", {}, 1, 1, 0},
        {"the password is refused", Driver::notLoaded, Answer::Failed, {}, loadFailed, "Exist",
         {"The driver could not be loaded. The administrator user name or password was incorrect."}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedMac mac;
        if (c.driver != Driver::missing) mac.bundle.install();
        if (c.driver == Driver::loaded) mac.host.loadDriver();
        mac.bundle.setLoadBehaviour(c.load);
        // Answers at once in the user's place. It has to be set before the window loads, and it
        // refers to this pass's case.
        Authorization::setPrompt([&](const std::string&) { return c.authorization; });
        const auto eventsBefore = usageEvents("Kext_status").size();
        const auto probesBefore = makerSite().requests("/").size();
        const auto queriesBefore = makerSite().requests(kVersionQuery).size();
        const auto cacheBefore = QXRCommand::commandSetCache();
        AlertAnswerer alerts;

        auto controller = loadMainWindow();
        ASSERT_TRUE(controller);
        // Read before the main loop turns, so this is the cache from loading itself, ahead of
        // anything the driver check may do to it.
        const auto cacheAtLoad = QXRCommand::commandSetCache();
        ASSERT_TRUE(cacheAtLoad);
        // The cache of the case before may still be set, so a cache being there would not prove
        // that this window built one.
        EXPECT_NE(cacheAtLoad, cacheBefore);
        const auto events = [&] { return usageEvents("Kext_status").size() - eventsBefore; };
        const auto probes = [&] { return makerSite().requests("/").size() - probesBefore; };
        const auto queries = [&] { return makerSite().requests(kVersionQuery).size() - queriesBefore; };
        // Waits for the event, the alerts and the version queries together. Probes need no waiting
        // of their own, as a query comes only after its probe was answered.
        EXPECT_TRUE(MainLoop::runUntil(
            [&] {
                return events() == 1 && alerts.texts().size() == c.alerts.size() &&
                       queries() == static_cast<std::size_t>(c.networkChecks);
            },
            120s));
        MainLoop::runFor(5s);  // for anything that should not come

        const auto kextStatus = usageEvents("Kext_status");
        ASSERT_EQ(events(), 1u);
        EXPECT_EQ(kextStatus.back().params["action"], c.action);
        EXPECT_EQ(kextStatus.back().params["label"], c.label);
        EXPECT_EQ(alerts.texts(), c.alerts);
        // Compares for identity with the cache from loading, so any replacement counts as 2.
        EXPECT_EQ(QXRCommand::commandSetCache() == cacheAtLoad ? 1 : 2, c.cacheBuilds);
        EXPECT_EQ(probes(), static_cast<std::size_t>(c.networkChecks));
        EXPECT_EQ(queries(), static_cast<std::size_t>(c.networkChecks));  // each answered 200: an update check
        EXPECT_EQ(mac.bundle.loadRequests(), c.loadRuns);
        // Takes the window off the screen before the next case loads another.
        controller->window()->orderOut();
    }
}

TEST_F(MainWindowTest, UnreachableNetworkSendsNoProbe) {
    SimulatedMac mac;
    mac.bundle.install();
    mac.host.loadDriver();
    // Reachable with ConnectionRequired does not count as reachable, because the flags have to be
    // Reachable alone.
    SimulatedNetwork::setFlags(kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsConnectionRequired);
    const auto probesBefore = makerSite().requests("/").size();
    const auto eventsBefore = usageEvents("Kext_status").size();
    auto controller = loadMainWindow();
    // The driver check still has to report without a network. Its event shows that start-up got
    // that far, and the 5 s after it leave time for a probe that should not come.
    EXPECT_TRUE(MainLoop::runUntil([&] { return usageEvents("Kext_status").size() > eventsBefore; }, 60s));
    MainLoop::runFor(5s);
    EXPECT_EQ(makerSite().requests("/").size(), probesBefore);
    controller->window()->orderOut();
}

// The driver check waits for the main queue; the menu offers the application's actions.
TEST_F(MainWindowTest, LoadsAsTheWindowOfTheApplication) {
    SimulatedMac mac;
    mac.bundle.install();
    mac.host.loadDriver();
    LogCapture console(LogChannel::Console);
    const auto eventsBefore = usageEvents("Kext_status").size();
    auto controller = loadMainWindow();
    const std::shared_ptr<NSWindow>& window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->delegate(), std::dynamic_pointer_cast<NSWindowDelegate>(controller));
    EXPECT_EQ(console.count("MainWindow START"), 1u);
    // The main loop has not been turned since loading, so the queued driver check cannot have
    // reported yet.
    EXPECT_EQ(usageEvents("Kext_status").size(), eventsBefore);
    const auto* menuBar = window->widget()->findChild<QMenuBar*>();
    ASSERT_TRUE(menuBar);
    const QList<QAction*> items = menuBar->actions().front()->menu()->actions();
    QStringList titles;
    for (QAction* action : items) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"About Stelvane Body Trevallo", "Check for Updates…", "", "Quit Stelvane Body Trevallo"}));

    // Has to be registered before the menu item is triggered, which creates the About window from
    // this scene.
    About::registerScene(NSStoryboard::storyboardWithName("Main"));
    const std::size_t windowsBefore = NSApplication::shared().windows().size();
    items[0]->trigger();
    const auto& shown = NSApplication::shared().windows();
    ASSERT_EQ(shown.size(), windowsBefore + 1);
    // The new window is the last in the list, and the type of its content tells that it is the
    // right one.
    EXPECT_TRUE(std::dynamic_pointer_cast<About>(shown.back()->contentViewController()));
    shown.back()->close();
    // Lets the queued driver check finish here; left waiting, it would report during a later test
    // and upset that test's count.
    EXPECT_TRUE(MainLoop::runUntil([&] { return usageEvents("Kext_status").size() > eventsBefore; }, 60s));
    window->orderOut();
}

}  // namespace
