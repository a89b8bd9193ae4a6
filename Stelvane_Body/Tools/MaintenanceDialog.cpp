/*
 * Ties each maintenance dialog to its storyboard identifier, window slot and state byte, and
 * drives its modal life. open fills the slot and blocks in the modal run. A click on OK goes
 * through runOnOK, which reads the state byte to choose between closing, ignoring the click and
 * starting a worker. The byte is only read here; the dialogs and their openers write it.
 */
#include "Stelvane_Body/Tools/MaintenanceDialog.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "Stelvane_Body/Tools/BusyDialogGuard.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"

const char* MaintenanceDialog::identifier(MaintenanceDialogKind kind) {
    switch (kind) {
        case MaintenanceDialogKind::resetAll: return "ResetAllWindowController";
        case MaintenanceDialogKind::passwordSetting: return "PasswordSettingWindowController";
        case MaintenanceDialogKind::diskFormat: return "DiskFormatWindowControl";
        case MaintenanceDialogKind::resetDefault: return "ResetDefaultWindowController";
        case MaintenanceDialogKind::fwUpgrade: return "FWUpgradeWindowController";
    }
    // Each enumerator returns above, so only a value cast from outside the enumeration gets here.
    return "";
}

std::shared_ptr<NSWindow>& MaintenanceDialog::window(MaintenanceDialogKind kind) {
    switch (kind) {
        case MaintenanceDialogKind::resetAll: return resetAllWindow();
        case MaintenanceDialogKind::passwordSetting: return passwordSettingWindow();
        case MaintenanceDialogKind::diskFormat: return diskFormatWindow();
        case MaintenanceDialogKind::resetDefault: return resetDefaultWindow();
        // Leaves the switch for the final return, so the function has a reference to give back on
        // every path.
        case MaintenanceDialogKind::fwUpgrade: break;
    }
    return fwUpgradeWindow();
}

std::atomic<std::uint8_t>& MaintenanceDialog::state(MaintenanceDialogKind kind) {
    switch (kind) {
        case MaintenanceDialogKind::resetAll: return resetAllState;
        case MaintenanceDialogKind::passwordSetting: return passwordSettingState;
        case MaintenanceDialogKind::diskFormat: return diskFormatState;
        case MaintenanceDialogKind::resetDefault: return resetDefaultState;
        case MaintenanceDialogKind::fwUpgrade: break;
    }
    return fwUpgradeState;
}

void MaintenanceDialog::open(MaintenanceDialogKind kind, const std::function<void(NSViewController&)>& prepare) {
    const NSStoryboard& storyboard = NSStoryboard::storyboardWithName("Main");
    std::shared_ptr<NSWindowController> controller;
    if (storyboard.containsController(identifier(kind)))
        controller = storyboard.instantiateController<NSWindowController>(identifier(kind));
    std::shared_ptr<NSWindow> shown = controller ? controller->window() : nullptr;
    // Assigned even when null, so a failed lookup does not leave an earlier opening's window in
    // the slot. The local pointer keeps the window alive through the modal run should the slot be
    // replaced meanwhile.
    window(kind) = shown;
    if (!shown) return;
    // The content has to be set up here, as runModalForWindow does not return until the run is
    // over.
    if (prepare && shown->contentViewController()) prepare(*shown->contentViewController());
    shown->setResizable(false);
    BusyDialogGuard::guard(*shown);
    NSApplication::shared().runModalForWindow(*shown);
}

void MaintenanceDialog::close(NSViewController& content) {
    NSWindow* shown = content.window();
    if (!shown) return;
    shown->close();
    // The window is used again after it was closed; for a dialog made by open, the slot still owns
    // it at this point.
    NSApplication::shared().abortModalForWindow(*shown);
}

void MaintenanceDialog::runOnOK(NSViewController& content, MaintenanceDialogKind kind,
                                const std::function<void()>& showBusy,
                                std::function<void(std::weak_ptr<NSWindow> shownIn)> work, QoS qos) {
    // Read once, so both tests judge the same value although another thread may change the atomic.
    // A 1 or 2 closes the dialog, 0 starts the work, and other values are ignored.
    const std::uint8_t current = state(kind);
    if (current == kDialogDone || current == kDialogFailed) return close(content);
    if (current != kDialogReady) return;
    // Runs before the work is queued, so what it resets, such as formatResult in the disk format
    // dialog, cannot overwrite what the worker stores.
    showBusy();
    // Weak, so the worker does not prolong the window's life. It stays empty when the content has
    // no window, and work has to cope with that.
    std::weak_ptr<NSWindow> shownIn;
    if (NSWindow* shown = content.window()) shownIn = std::static_pointer_cast<NSWindow>(shown->shared_from_this());
    DispatchQueue::global(qos).async([work = std::move(work), shownIn] { work(shownIn); });
}
