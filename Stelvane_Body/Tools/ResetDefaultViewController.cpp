/*
 * Drives the reset-to-defaults dialog from question to outcome. OK hands two callbacks to
 * MaintenanceDialog::runOnOK: one clears the old result and shows the busy state, the other runs
 * the steps. Those look up the selected camera's record, run ResetDefault and, if that succeeds,
 * start the reboot and re-detection. The result number decides what follows: a negative one is
 * shown in this window through the main queue, any other leaves the dialog to the re-detection.
 */
#include "Stelvane_Body/Tools/ResetDefaultViewController.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/Redetection.h"
#include "Stelvane_Body/Tools/ResetDefault.h"
#include "Stelvane_Body/Tools/UnlockState.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

namespace Str = LocalizedString::Str;
namespace Msg = LocalizedString::Msg;

constexpr Duration kAfterReboot = 2s;

}  // namespace

void ResetDefaultViewController::loadView() {
    MaintenanceDialogLayout::Question made;
    QWidget* view = MaintenanceDialogLayout::questionView(made, false);
    resetDefaultTitle = made.title;
    resetDefaultQuestion = made.question;
    buttonOK = made.ok;
    buttonCancel = made.cancel;
    resetDefaultImage = made.image;
    resetDefaultProgress = made.progress;
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { buttonOK_Click(); });
    QObject::connect(buttonCancel, &QPushButton::clicked, [this] { buttonCancel_Click(); });
    setView(view);
}

// The initialiser is positional, so its order must stay that of Question's fields. The pointers
// are null until loadView has run.
MaintenanceDialogLayout::Question ResetDefaultViewController::parts() const {
    return {resetDefaultTitle, resetDefaultQuestion, buttonOK, buttonCancel, resetDefaultImage, resetDefaultProgress};
}

void ResetDefaultViewController::viewDidLoad() {
    // resetDefaultState is kept outside the controller, so a dialog opened anew can show how the
    // previous run ended.
    MaintenanceDialogLayout::showState(
        parts(), resetDefaultState, Str::text("Reset Device"),
        Msg::text("All settings will be reset to default.") + " \r" + Msg::text("Are you sure you want to continue?"));
}

void ResetDefaultViewController::viewWillAppear() {
    Google4Analytics::sendScreenView("Reset Default", "ResetDefaultViewController");
}

void ResetDefaultViewController::viewDidAppear() { window()->setTitle(""); }

void ResetDefaultViewController::buttonOK_Click() {
    // The second callback holds this strong reference so that closing the window during the long
    // waits cannot destroy the controller while its steps run.
    auto self = std::static_pointer_cast<ResetDefaultViewController>(shared_from_this());
    MaintenanceDialog::runOnOK(
        *this, MaintenanceDialogKind::resetDefault,
        [this] {
            // Clears the number of an earlier failed run before the new one starts.
            resetDefaultResult = 0;
            MaintenanceDialogLayout::showBusy(parts());
        },
        [self](std::weak_ptr<NSWindow> shown) {
            // Must be stored before the steps run, because resetDefaultSteps passes it on to the
            // re-detection.
            self->shownIn = std::move(shown);
            self->performResetDefault();
        });
}

void ResetDefaultViewController::buttonCancel_Click() { MaintenanceDialog::close(*this); }

void ResetDefaultViewController::performResetDefault() {
    runResetDefault();
    // One read of the atomic, so the logged number and the tested one are the same.
    const int result = resetDefaultResult;
    Log::line("resetDefaultResult = " + std::to_string(result));
    if (result >= 0) return;  // the re-detection reopens the dialog
    // Set before the block is queued, so the failure stays recorded even if the controller is gone
    // by the time the block runs.
    resetDefaultState = kDialogFailed;
    // Weak, so a queued block does not prolong the controller's life; if it has gone, nothing is
    // drawn.
    std::weak_ptr<NSObject> weak = shared_from_this();
    DispatchQueue::main().async([weak] {
        if (auto self = std::static_pointer_cast<ResetDefaultViewController>(weak.lock())) self->showResetDefaultFailed();
    });
}

void ResetDefaultViewController::runResetDefault() { resetDefaultResult = resetDefaultSteps(); }

int ResetDefaultViewController::resetDefaultSteps() {
    using Result = ResetDefault::Result;
    const auto selected = selectedDeviceEntry();
    // The lookups end the run before the camera is contacted: no selection gives -102, no record
    // -100.
    if (!selected) return static_cast<int>(Result::noSelectedCamera);
    const auto record = parametersForKey(selected->key());
    if (!record) return static_cast<int>(Result::noRecord);
    const auto fields = readFields(*record, [](const DiskDriver_Parameter& r) { return r; });
    // This tests whether the field is present, not its value: a present false passes and later
    // makes ResetDefault skip the password check.
    if (!fields.isDeviceEncryption) return static_cast<int>(Result::noEncryptionField);
    if (!fields.UID) return static_cast<int>(Result::noUID);
    currentUID().set(*fields.UID);
    Log::line("resetDefault UID = " + *fields.UID);
    ResetDefault procedure({*fields.UID, DriverService::find(*fields.UID), currentCmdDic().get()});
    // The password is the one kept from the last successful unlock; this dialog does not ask for
    // it.
    const Result result = procedure.run(*fields.isDeviceEncryption, lastUnlockPassword().get());
    if (result == Result::rebootDue) Redetection::rebootAndRedetect(kAfterReboot, shownIn);
    return static_cast<int>(result);
}

void ResetDefaultViewController::showResetDefaultFailed() {
    // Without a loaded view the widget pointers in parts() are still null.
    if (!isViewLoaded()) return;
    MaintenanceDialogLayout::showOutcome(parts(), false);
}
