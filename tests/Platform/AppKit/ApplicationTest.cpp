#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSApplicationDelegate.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "Platform/AppKit/NSWindowDelegate.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "tests/fixtures/QtAppFixture.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> gEvents;
std::weak_ptr<NSWindow> gMainWindow;

class RecordingDelegate : public NSApplicationDelegate {
public:
    void applicationWillFinishLaunching(const Notification&) override {
        gEvents.push_back("willFinishLaunching");
        DispatchQueue::main().async([] { queuedAtLaunch(); });
    }
    void applicationDidFinishLaunching(const Notification&) override {
        gEvents.push_back(gMainWindow.lock()->isVisible() ? "didFinishLaunching, window shown" : "didFinishLaunching");
    }
    void applicationWillTerminate(const Notification&) override { gEvents.push_back("willTerminate"); }

private:
    // A dialog is up when the main window is closed: the application ends regardless.
    static void queuedAtLaunch() {
        gEvents.push_back("queued work");
        auto dialog = std::make_shared<NSWindow>();
        dialog->setContentView(new QWidget);
        DispatchQueue::main().async([] { gMainWindow.lock()->widget()->close(); });
        gEvents.push_back("dialog returned " + std::to_string(NSApplication::shared().runModalForWindow(*dialog)));
        gEvents.push_back("later run returned " + std::to_string(NSApplication::shared().runModalForWindow(*dialog)));
        dialog->close();
    }
};

class Content : public NSViewController {
protected:
    void viewDidLoad() override { gEvents.push_back("content loaded"); }
};

class MainWindowController : public NSWindowController, public NSWindowDelegate {
public:
    void windowDidLoad() override {
        gEvents.push_back("windowDidLoad");
        gMainWindow = window();
        window()->setDelegate(std::dynamic_pointer_cast<NSWindowDelegate>(shared_from_this()));
    }
    void windowWillClose(const Notification&) override { NSApplication::shared().terminate(); }
};

using ApplicationTest = QtAppTest;

TEST_F(ApplicationTest, LaunchesFromMainAndRunsUntilTerminated) {
    gEvents.clear();
    NSStoryboard& main = NSStoryboard::storyboardWithName("Main");
    main.setApplicationDelegate([] { return std::make_shared<RecordingDelegate>(); });
    main.registerWindowController<MainWindowController, Content>("MainWindow");
    main.setInitialController("MainWindow");

    EXPECT_EQ(NSApplication::shared().run(), 0);
    EXPECT_EQ(gEvents, (std::vector<std::string>{
                           "willFinishLaunching", "content loaded", "windowDidLoad",
                           "didFinishLaunching, window shown", "queued work", "willTerminate",
                           "dialog returned " + std::to_string(NSModalResponseAbort),
                           "later run returned " + std::to_string(NSModalResponseAbort)}));
}

}  // namespace
