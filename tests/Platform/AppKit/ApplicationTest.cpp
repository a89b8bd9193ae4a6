/*
 * Runs a whole application life inside one test and compares the order of its events. run()
 * launches from the Main storyboard, and the content, the window controller and the delegate
 * append to gEvents as they are called. Work queued at launch then opens a modal dialog and closes
 * the main window beneath it, to which the window's controller responds by terminating. That has
 * to end the dialog's modal run too, and run() returns 0.
 */
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSApplicationDelegate.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "Platform/AppKit/NSWindowDelegate.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "tests/fixtures/QtAppFixture.h"

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gEvents;

const QColor kContentColour(200, 30, 40);

// The window as the screen shows it has the content's colour in its middle.
bool isOnScreenDrawn(NSWindow& window) {
    QWidget& widget = *window.widget();
    // Grabs the screen rather than the widget, because grabbing a widget renders it and would hide
    // that it had not been painted yet.
    const QImage shown = widget.screen()->grabWindow(widget.winId()).toImage();
    return !shown.isNull() && shown.pixelColor(shown.rect().center()) == kContentColour;
}

// Set in windowDidLoad, before the delegate uses it. It is weak so that this global does not keep
// the window alive.
std::weak_ptr<NSWindow> gMainWindow;

class RecordingDelegate : public NSApplicationDelegate {
public:
    void applicationWillFinishLaunching(const Notification&) override {
        gEvents.push_back("willFinishLaunching");
        // Queued before the launch is finished, yet expected to run only after
        // applicationDidFinishLaunching.
        DispatchQueue::main().async([] { queuedAtLaunch(); });
    }
    // What the launch does here may keep the main thread busy: the window is on the screen, drawn, already.
    void applicationDidFinishLaunching(const Notification&) override {
        gEvents.push_back(isOnScreenDrawn(*gMainWindow.lock()) ? "didFinishLaunching, window drawn"
                                                                : "didFinishLaunching");
    }
    void applicationWillTerminate(const Notification&) override { gEvents.push_back("willTerminate"); }

private:
    // A dialog is up when the main window is closed: the application ends regardless.
    static void queuedAtLaunch() {
        gEvents.push_back("queued work");
        auto dialog = std::make_shared<NSWindow>();
        dialog->setContentView(new QWidget);
        // Queued before the modal run starts, so it runs inside it. Closing leads through
        // windowWillClose to terminate(), after which this modal run and the one started next both
        // return NSModalResponseAbort.
        DispatchQueue::main().async([] { gMainWindow.lock()->widget()->close(); });
        gEvents.push_back("dialog returned " + std::to_string(NSApplication::shared().runModalForWindow(*dialog)));
        gEvents.push_back("later run returned " + std::to_string(NSApplication::shared().runModalForWindow(*dialog)));
        dialog->close();
    }
};

class Content : public NSViewController {
protected:
    void loadView() override {
        auto* view = new QWidget;
        view->setFixedSize(240, 160);
        // A child widget does not fill its background by default; without this the palette's
        // colour would be missing from the screen.
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, kContentColour);
        view->setPalette(palette);
        setView(view);
    }
    void viewDidLoad() override { gEvents.push_back("content loaded"); }
};

class MainWindowController : public NSWindowController, public NSWindowDelegate {
public:
    void windowDidLoad() override {
        gEvents.push_back("windowDidLoad");
        gMainWindow = window();
        // The cast crosses from the base that shared_from_this() returns to the NSWindowDelegate
        // side of the same object. It needs the controller to be held by a shared_ptr.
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
    // willTerminate comes before the dialog's two lines because queuedAtLaunch is still waiting in
    // its modal run when the application is told to end.
    EXPECT_EQ(gEvents, (std::vector<std::string>{
                           "willFinishLaunching", "content loaded", "windowDidLoad",
                           "didFinishLaunching, window drawn", "queued work", "willTerminate",
                           "dialog returned " + std::to_string(NSModalResponseAbort),
                           "later run returned " + std::to_string(NSModalResponseAbort)}));
}

}  // namespace
