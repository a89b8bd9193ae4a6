/*
 * Sets up the main window and, once it has loaded, leads two checks. The driver check ends in an
 * alert when the kext is missing from disk, stops when the kext is already listed, and otherwise
 * runs an AppleScript that loads it with administrator rights. A load confirmed by the listing
 * rebuilds the command cache and repeats the network check. The network check passes from
 * reachability to the web site and then to the appcast fetch on the main queue. Driver outcomes go
 * to analytics as Kext_status events.
 */
#include "Stelvane_Body/Shell/MainWindow.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSAppleScript.h"
#include "Platform/Foundation/SystemPaths.h"
#include "Platform/Foundation/UnicodeText.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Shell/CheckWebsite.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/IsNetworkReachable.h"
#include "Stelvane_Body/Shell/MainMenu.h"
#include "Stelvane_Body/Shell/MainSplitView.h"
#include "Stelvane_Body/Shell/ProcessInOut.h"
#include "Stelvane_Body/Shell/ShowAlert.h"
#include "Stelvane_Body/Update/AutoUpdateManager.h"

#include <QWidget>

namespace {

constexpr const char* kInstalledDriver = "/Library/Extensions/QXRSCSIDriver.kext";
constexpr const char* kDriverIdentifier = "com.velmora.driver.QXRSCSIDriver";
constexpr const char* kLoadScript =
    "do shell script \"kextload -b com.velmora.driver.QXRSCSIDriver\" with administrator privileges";
// AppleScript's error number for a cancelled request; failureReason turns it into silence instead
// of an alert.
constexpr int kUserCancelled = -128;
constexpr QSize kContentSize(960, 600);

void sendKextStatus(const std::string& action, const std::string& label) {
    Google4Analytics::sendEvent("Kext_status", {{"action", action}, {"label", label}});
}

// The loaded-driver listing names the driver. A listing that cannot be run
// or is not UTF-8 does not.
bool isDriverListed() {
    // When either process cannot start, the listing comes back empty, the identifier is not found
    // and the driver counts as not loaded. The grep only narrows the output; the full identifier
    // decides below.
    const std::string listing = processInOut({"kextstat"}, {"grep", "QXR"});
    return UnicodeText::decodeUTF8(listing) == listing && listing.find(kDriverIdentifier) != std::string::npos;
}

// What the alert of a failed load says: the text the load printed, else the
// error; nothing when the user cancelled.
std::optional<std::string> failureReason(const std::optional<NSAppleScript::Descriptor>& result,
                                         const std::string& printed, const NSAppleScript::Error& error) {
    const std::string failed = "The driver could not be loaded.";
    if (!printed.empty()) return printed;
    // The script ran without printing, yet the driver is still not listed, so there is no detail
    // to add.
    if (result) return failed;
    if (error.number == kUserCancelled) return std::nullopt;
    return error.message.empty() ? failed : failed + " " + error.message;
}

// The navigation and the pages, as the storyboard makes them.
std::shared_ptr<NSViewController> mainContent() {
    auto content = NSStoryboard::storyboardWithName("Main").instantiateController<NSViewController>(
        MainSplitView::kIdentifier);
    content->view()->setMinimumSize(kContentSize);
    return content;
}

}  // namespace

void MainWindow::registerScene(NSStoryboard& storyboard) {
    storyboard.registerController(kIdentifier, [] {
        auto window = NSWindow::windowWithContentViewController(mainContent());
        MainMenu::install(*window);
        // The controller must be held by a shared_ptr and have its window before windowDidLoad
        // runs, because that method calls shared_from_this and makes the controller the window's
        // delegate.
        auto controller = std::make_shared<MainWindow>();
        controller->setWindow(std::move(window));
        controller->windowDidLoad();
        return std::static_pointer_cast<NSObject>(controller);
    });
}

void MainWindow::windowDidLoad() {
    NSWindowController::windowDidLoad();
    if (window()) window()->setDelegate(std::dynamic_pointer_cast<NSWindowDelegate>(shared_from_this()));
    Log::line("MainWindow START");
    // Queued so that loading finishes before the check runs its processes or asks for a password.
    // The weak pointer makes the block do nothing if the controller has gone by then.
    DispatchQueue::main().async([weak = weak_from_this()] {
        if (auto self = std::dynamic_pointer_cast<MainWindow>(weak.lock())) self->checkDriver();
    });
    QXRCommand::rebuildCommandCache();
    checkNetwork();
}

void MainWindow::windowWillClose(const Notification&) { NSApplication::shared().terminate(); }

void MainWindow::checkDriver() {
    if (!FileManager::defaultManager().fileExists(SystemPaths::resolve(kInstalledDriver))) {
        sendKextStatus("kext not exist, QXRCommand create fail", "Not Exist");
        showAlert("You should re-install this app.");
        return;
    }
    if (isDriverListed()) {
        sendKextStatus("kext exist and loaded success, QXRCommand create success", "Exist");
        return;
    }
    loadDriver();
}

void MainWindow::loadDriver() {
    // This text stays when no script can be made. With number 0 it is not taken for a cancel, so
    // the alert reads "The driver could not be loaded. The load script could not be made."
    NSAppleScript::Error error{0, "The load script could not be made."};
    std::optional<NSAppleScript::Descriptor> result;
    if (auto script = NSAppleScript::create(kLoadScript)) result = script->executeAndReturnError(&error);
    // Printed text counts as a failed load without asking the listing, and becomes the alert's
    // message.
    const std::string printed = result ? result->stringValue.value_or("") : "";
    // A load counts only when the listing shows the driver afterwards.
    if (printed.empty() && isDriverListed()) {
        sendKextStatus("kext exist and use NSAppleScript loaded success, QXRCommand create success", "Exist");
        // At start-up the cache was first built before this load, so it is built again now that
        // the driver is present.
        QXRCommand::rebuildCommandCache();
        checkNetwork();
        return;
    }
    sendKextStatus("kext exist but use NSAppleScript loaded failed, QXRCommand create fail", "Exist");
    if (auto reason = failureReason(result, printed, error)) {
        DispatchQueue::main().async([text = std::move(*reason)] { showAlert(text); });
    }
}

void MainWindow::checkNetwork() {
    if (!isNetworkReachable()) return;
    // The update manager lives on the main queue.
    checkWebsite([](bool answered) {
        if (answered) DispatchQueue::main().async([] { AutoUpdateManager::shared().fetchAppcast(); });
    });
}
