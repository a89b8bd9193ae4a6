/*
 * Carries a reset from the OK press to its outcome. The main thread builds the view and takes the
 * press; the worker started through MaintenanceDialog::runOnOK reads the camera's record, runs
 * ResetAll and, on success, starts the reboot and re-detection. Its code lands in resetAllResult:
 * a negative one becomes the failed state and is shown in this view, a positive one leaves the
 * dialog to the re-detection. The worker reaches the widgets only through the main queue.
 */
#include "Stelvane_Body/Tools/ResetAllViewController.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/Redetection.h"

#include <QCheckBox>

namespace {

namespace Str = LocalizedString::Str;
namespace Msg = LocalizedString::Msg;

}  // namespace

// A substring match, so a longer model name containing KV7429 counts too. It is taken once, and a
// later change of currentModelName does not alter this dialog.
ResetAllViewController::ResetAllViewController() { isKV7429 = currentModelName().find("KV7429") != std::string::npos; }

void ResetAllViewController::loadView() {
    MaintenanceDialogLayout::Question made;
    QWidget* view = MaintenanceDialogLayout::questionView(made, true);
    resetAllTitle = made.title;
    resetAllQuestion = made.question;
    buttonOK = made.ok;
    buttonCancel = made.cancel;
    resetAllImage = made.image;
    resetAllProgress = made.progress;
    fastFormatCheckbox = made.checkbox;
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { buttonOK_Click(); });
    QObject::connect(buttonCancel, &QPushButton::clicked, [this] { buttonCancel_Click(); });
    setView(view);
}

// The members are filled by position, so this order must follow the field order of Question.
MaintenanceDialogLayout::Question ResetAllViewController::parts() const {
    return {resetAllTitle, resetAllQuestion, buttonOK, buttonCancel, resetAllImage, resetAllProgress, fastFormatCheckbox};
}

void ResetAllViewController::viewDidLoad() {
    setUpFastFormatCheckbox();
    // resetAllState decides between the question and a result, so a dialog reopened by the
    // re-detection does not ask again.
    MaintenanceDialogLayout::showState(
        parts(), resetAllState, Str::text("Reset Device"),
        Msg::text("All data will be permanently erased.") + " \r" + Msg::text("Are you sure you want to continue?"));
}

void ResetAllViewController::setUpFastFormatCheckbox() {
    MaintenanceDialogLayout::setUpFastFormatCheckbox(*fastFormatCheckbox, isKV7429);
}

void ResetAllViewController::viewWillAppear() { Google4Analytics::sendScreenView("Reset All", "ResetAllViewController"); }

void ResetAllViewController::viewDidAppear() { window()->setTitle(""); }

void ResetAllViewController::buttonOK_Click() {
    // The worker reads the checkbox much later, just before a format command, so the choice is
    // frozen at the press.
    fastFormatCheckbox->setEnabled(false);
    // The worker's block holds this reference, which keeps the controller alive for the whole run
    // even if the dialog is closed meanwhile.
    auto self = std::static_pointer_cast<ResetAllViewController>(shared_from_this());
    MaintenanceDialog::runOnOK(
        *this, MaintenanceDialogKind::resetAll,
        [this] {
            resetAllResult = 0;
            MaintenanceDialogLayout::showBusy(parts());
        },
        [self](std::weak_ptr<NSWindow> shown) {
            // Stored before the run starts, because resetSelectedCamera passes it on as the owner
            // of the re-detection.
            self->shownIn = std::move(shown);
            self->runResetAll();
        });
}

void ResetAllViewController::buttonCancel_Click() { MaintenanceDialog::close(*this); }

void ResetAllViewController::runResetAll() {
    resetAllResult = static_cast<int>(resetSelectedCamera());
    handleResetAllResult();
}

// Every check comes before the first command, so a missing record or field returns its own code
// with the camera untouched.
ResetAll::Result ResetAllViewController::resetSelectedCamera() {
    using Result = ResetAll::Result;
    const auto selected = selectedDeviceEntry();
    if (!selected) return Result::noSelectedCamera;
    const std::string key = selected->key();
    const auto record = parametersForKey(key);
    if (!record) return Result::noRecord;
    // The whole record is copied in one read, so the checks and the values used below come from
    // the same snapshot.
    const auto fields = readFields(*record, [](const DiskDriver_Parameter& r) { return r; });
    if (!fields.isDeviceEncryption) return Result::noEncryptionField;
    if (!fields.UID) return Result::noUID;
    if (!fields.ModelName) return Result::noModelName;
    if (!fields.FWVersionNumber) return Result::noFirmwareNumber;
    // The reboot and the re-detection find the camera through this global, not through an
    // argument.
    currentUID().set(*fields.UID);
    Log::line("resetAll UID = " + *fields.UID);
    ResetAll::Camera camera{.uid = *fields.UID,
                            .service = DriverService::find(*fields.UID),
                            .commands = currentCmdDic().get(),
                            .key = key,
                            .encrypted = *fields.isDeviceEncryption,
                            .model = *fields.ModelName,
                            .firmwareNumber = *fields.FWVersionNumber,
                            .isKV7429 = isKV7429};
    // ResetAll calls this on the worker, so the checkbox is read by a blocking hop to the main
    // queue. Running the procedure on the main thread would deadlock here.
    ResetAll procedure(std::move(camera), [this] {
        FormatMode mode = FormatMode::full;
        DispatchQueue::main().sync([&] { mode = selectedFormatMode(); });
        return mode;
    });
    const Result result = procedure.run();
    // Only rebootDue reboots the camera; stillProtected, for one, returns -11 and leaves it
    // running. The call can block this worker while it looks for the service, and resetAllResult
    // stays 0 until it returns.
    if (result == Result::rebootDue) Redetection::rebootAndRedetect(Duration::zero(), shownIn);
    return result;
}

// Falls back to the full format when the view is not loaded and there is no checkbox to read.
FormatMode ResetAllViewController::selectedFormatMode() const {
    return isViewLoaded() && fastFormatCheckbox->isChecked() ? FormatMode::fast : FormatMode::full;
}

// For example, eraseUnfinished gives -8, which sets the failed state and queues the failure view;
// rebootDue gives 1 and returns early.
void ResetAllViewController::handleResetAllResult() {
    const int code = resetAllResult;
    Log::line("resetAllResult = " + std::to_string(code));
    Log::line("resetAllResult = " + std::to_string(code));
    if (code >= 0) return;  // the re-detection reopens the dialog
    resetAllState = kDialogFailed;
    // Held weakly so the queued block does not prolong the controller's life; if it is gone by
    // then, the cast yields null and nothing is shown.
    std::weak_ptr<NSObject> weak = shared_from_this();
    DispatchQueue::main().async([weak] {
        if (auto self = std::static_pointer_cast<ResetAllViewController>(weak.lock())) self->showResetAllFailed();
    });
}

void ResetAllViewController::showResetAllFailed() {
    if (!isViewLoaded()) return;
    MaintenanceDialogLayout::showOutcome(parts(), false);
}
