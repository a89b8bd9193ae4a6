#pragma once

#include "Platform/AppKit/NSWindowController.h"
#include "Platform/AppKit/NSWindowDelegate.h"

class NSStoryboard;

// The main window's controller, the initial controller of storyboard "Main"
// and its window's delegate. When the window has loaded it builds the
// command-set cache, queues the driver check and starts the network check;
// closing the window ends the application.
class MainWindow : public NSWindowController, public NSWindowDelegate {
public:
    static constexpr const char* kIdentifier = "MainWindow";

    // The window with the application's menu and, as its content, storyboard
    // "Main"'s navigation with its pages (MainSplitView).
    static void registerScene(NSStoryboard& storyboard);

    void windowDidLoad() override;
    void windowWillClose(const Notification& notification) override;

    // Makes sure the camera driver is installed and loaded, loading it with
    // administrator rights when it is not. Main thread.
    void checkDriver();

private:
    // Starts the application's update check when the network and the maker's web site answer.
    static void checkNetwork();
    // The load asked for through the system's authorisation; the rebuild and
    // the network check follow only when the driver is listed afterwards.
    static void loadDriver();
};
