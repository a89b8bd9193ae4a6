/*
 * Takes a disk format from the user's question to its outcome on screen. OK switches the view to
 * its busy look on the main thread and hands the chosen mode to a worker, which looks up the
 * selected camera and starts the format; a format that got under way is passed to a second
 * background job that waits for its end. Both paths finish in endFormat, which stores the code in
 * the atomic formatResult, queues the outcome for the main thread and ends the modal run.
 */
#include "Stelvane_Body/Tools/DiskFormatViewControl.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSAttributedString.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/QtText.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"
#include "Stelvane_Body/Tools/UnlockState.h"

#include <QCheckBox>
#include <QLabel>

#include <chrono>

using namespace std::chrono_literals;

namespace {

namespace Str = LocalizedString::Str;
namespace Msg = LocalizedString::Msg;

}  // namespace

DiskFormatViewControl::DiskFormatViewControl() : isKV7429(currentModelName().find("KV7429") != std::string::npos) {}

void DiskFormatViewControl::loadView() {
    MaintenanceDialogLayout::Question parts;
    QWidget* view = MaintenanceDialogLayout::questionView(parts, true);
    diskFormatTitle = parts.title;
    diskFormatQuestion = parts.question;
    buttonOK = parts.ok;
    buttonCancel = parts.cancel;
    diskFormatImage = parts.image;
    diskFormatProgress = parts.progress;
    fastFormatCheckbox = parts.checkbox;
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { buttonOK_Click(); });
    QObject::connect(buttonCancel, &QPushButton::clicked, [this] { buttonCancel_Click(); });
    setView(view);
}

// Filled by position, so the order must follow the fields of Question. A swap of two members of
// the same type, such as the two buttons, would still compile.
MaintenanceDialogLayout::Question DiskFormatViewControl::parts() const {
    return {diskFormatTitle, diskFormatQuestion, buttonOK, buttonCancel, diskFormatImage, diskFormatProgress,
            fastFormatCheckbox};
}

void DiskFormatViewControl::viewDidLoad() {
    setUpFastFormatCheckbox();
    // The state byte picks the look: at 0 the question appears, at 2 the view loads with "Fail"
    // and without Cancel and the check box.
    MaintenanceDialogLayout::showState(
        parts(), diskFormatState, Str::text("Format Disk"),
        Msg::text("All data will be permanently erased.") + "\n" + Msg::text("Are you sure you want to continue?"));
}

void DiskFormatViewControl::setUpFastFormatCheckbox() {
    MaintenanceDialogLayout::setUpFastFormatCheckbox(*fastFormatCheckbox, isKV7429);
}

void DiskFormatViewControl::viewWillAppear() {
    Google4Analytics::sendScreenView("Disk Format", "DiskFormatViewController");
    // viewDidLoad has already put the default title in place, so a title from the opener replaces
    // it here.
    if (titleString) diskFormatTitle->setText(qs(*titleString));
}

void DiskFormatViewControl::viewDidAppear() { window()->setTitle(""); }

void DiskFormatViewControl::buttonOK_Click() {
    // Disabling the box leaves its check mark alone, so selectedFormatMode below still reads the
    // user's choice.
    fastFormatCheckbox->setEnabled(false);
    auto self = std::static_pointer_cast<DiskFormatViewControl>(shared_from_this());
    // The busy step runs inside this call, so a plain this is enough for it. The work outlives the
    // call and holds self; the mode is read now, on the main thread, so the worker never touches
    // the check box.
    MaintenanceDialog::runOnOK(
        *this, MaintenanceDialogKind::diskFormat,
        [this] {
            formatResult = 0;
            MaintenanceDialogLayout::showBusy(parts());
        },
        [self, mode = selectedFormatMode()](std::weak_ptr<NSWindow> shown) {
            // Stored before formatDisk, because startFormat passes the window on to the DiskFormat
            // and endFormat needs it to end the modal run.
            self->shownIn = std::move(shown);
            self->formatDisk(mode);
        },
        QoS::default_);
}

void DiskFormatViewControl::buttonCancel_Click() { MaintenanceDialog::close(*this); }

void DiskFormatViewControl::formatDisk(FormatMode mode) {
    const DiskFormat::Result result = startFormat(mode);
    if (result != DiskFormat::Result::formatting) endFormat(result);  // otherwise the wait ends the format
}

// The selected camera's record read, and its format started.
DiskFormat::Result DiskFormatViewControl::startFormat(FormatMode mode) {
    using Result = DiskFormat::Result;
    const auto selected = selectedDeviceEntry();
    // The lookups that can fail come before currentUID is set, so a failed one leaves the id the
    // re-detection waits for as it was.
    if (!selected) return Result::noSelectedCamera;
    const std::string key = selected->key();
    const auto record = parametersForKey(key);
    if (!record) return Result::noRecord;
    // The lambda returns the record by value, so the rest of the method works on a copy taken in
    // one read.
    const auto fields = readFields(*record, [](const DiskDriver_Parameter& r) { return r; });
    if (!fields.isDeviceEncryption) return Result::noRecord;
    if (!fields.UID) return Result::noUID;
    // Set before the format starts, so the id is already there when the re-detection looks for the
    // camera after its reboot.
    currentUID().set(*fields.UID);
    Log::line("format UID = " + *fields.UID);
    // Shared, because the waiting job must own the format after this method has returned. A record
    // without a model name is formatted too, with an empty name.
    auto format = std::make_shared<DiskFormat>(
        DiskFormat::Camera{key, *fields.UID, fields.ModelName.value_or(""), *fields.isDeviceEncryption, isKV7429,
                           DriverService::find(*fields.UID), currentCmdDic().get()},
        mode, shownIn);
    const Result result = format->formatDisk(lastUnlockPassword().get());
    if (result == Result::formatting) startWaitFormatFinish(std::move(format));
    return result;
}

// Full unless a loaded view has its box checked; the test for the view comes first because the box
// is null until then. For a model other than KV7429 the box is hidden and unchecked, which gives
// full.
FormatMode DiskFormatViewControl::selectedFormatMode() const {
    return isViewLoaded() && fastFormatCheckbox->isChecked() ? FormatMode::fast : FormatMode::full;
}

void DiskFormatViewControl::startWaitFormatFinish(std::shared_ptr<DiskFormat> format) {
    auto self = std::static_pointer_cast<DiskFormatViewControl>(shared_from_this());
    // The job holds both the dialog and the format until the wait returns.
    DispatchQueue::global(QoS::background).async([self, format] { self->waitFormatFinish(*format); });
}

void DiskFormatViewControl::waitFormatFinish(DiskFormat& format) { endFormat(format.waitFormatFinish()); }

// The opener goes on at once; the outcome stays on screen for 5 s. The
// outcome is queued before the abort, so the opener finds it shown.
void DiskFormatViewControl::endFormat(DiskFormat::Result result) {
    // Stored before the outcome is queued, since showFormatResult reads it on the main thread.
    formatResult = static_cast<int>(result);
    std::weak_ptr<NSObject> weak = shared_from_this();
    DispatchQueue::main().async([weak] {
        if (auto self = std::static_pointer_cast<DiskFormatViewControl>(weak.lock())) self->showFormatResult();
    });
    if (const auto shown = shownIn.lock()) NSApplication::shared().abortModalForWindow(*shown);
}

void DiskFormatViewControl::showFormatResult() {
    if (!isViewLoaded()) return;
    const int code = formatResult;
    Log::line("formatResult = " + std::to_string(code));
    // Clearing the opener's title keeps viewWillAppear from putting it back over the standard one.
    titleString.reset();
    diskFormatTitle->setText(qs(Str::text("Format Disk")));
    Log::line("formatResult = " + std::to_string(code));
    // A code of -2 gives kDialogFailed and "Fail", a code of 1 gives kDialogDone and "Success".
    // With either state set, a click on OK closes the dialog through runOnOK before the 5 s are
    // over.
    const bool failed = code < 0;
    diskFormatState = failed ? kDialogFailed : kDialogDone;
    MaintenanceDialogLayout::showOutcome(parts(), !failed);
    std::weak_ptr<NSObject> weak = shared_from_this();
    DispatchQueue::main().asyncAfter(5s, [weak] {
        auto self = std::static_pointer_cast<DiskFormatViewControl>(weak.lock());
        // The user may have closed the dialog in the meantime, so both it and its window are
        // looked up again.
        if (self && self->window()) self->window()->close();
    });
}
