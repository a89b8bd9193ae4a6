#pragma once

#include "Platform/AppKit/NSApplicationDelegate.h"
#include "Platform/AppKit/NSObject.h"

// The application's delegate, named by storyboard "Main". Before launching
// finishes it creates the updater; when launching has finished it configures
// crash reporting, starts the USB watcher and the usage and crash service and
// sends the first usage events.
class AppDelegate : public NSObject, public NSApplicationDelegate {
public:
    // The usage and crash service's application secret: the setting
    // usageCrashAppSecret (STELVANE_USAGE_CRASH_APP_SECRET). None is built in,
    // so without one the service does not start.
    static constexpr const char* kAppSecretSetting = "usageCrashAppSecret";
    static constexpr const char* kAppSecretVariable = "STELVANE_USAGE_CRASH_APP_SECRET";

    void applicationWillFinishLaunching(const Notification& notification) override;
    void applicationDidFinishLaunching(const Notification& notification) override;
    void applicationWillTerminate(const Notification& notification) override;

    // The menu's "Check for Updates…": the updater's own check, once it exists.
    void checkForSoftwareUpdate();
};
