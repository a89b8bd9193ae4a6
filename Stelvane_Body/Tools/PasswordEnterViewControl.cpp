/*
 * Asks for a locked camera's password, has it checked off the main thread and shows the verdict.
 * startCheck takes the text and disables the controls, then checkEnteredPassword runs on a queue
 * and sends its view steps back through onMain and onMainDo. An accepted password either closes
 * the dialog or, with openStorageAfterUnlock set, makes the camera show its storage, and a timer
 * then polls until the camera is registered. unlockResult is what the opener is left with: 1 after
 * acceptance, 0 after a cancel. closed marks a dialog that is already going away, so a late
 * verdict cannot turn a cancel into a success.
 */
#include "Stelvane_Body/Tools/PasswordEnterViewControl.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSClickGestureRecognizer.h"
#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchSourceTimer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRModels.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/HandCursorNSTextField.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/QtText.h"
#include "Stelvane_Body/Shell/MsgDialogViewController.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Tools/BusyDialogGuard.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/PasswordUnlock.h"
#include "Stelvane_Body/Tools/PasswordWarning.h"
#include "Stelvane_Body/Tools/Redetection.h"
#include "Stelvane_Body/Tools/UnlockState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {

namespace Str = LocalizedString::Str;
namespace Msg = LocalizedString::Msg;

NSColor verifiedGrey() { return NSColor::colorWithRed(0.2, 0.2, 0.2, 1); }

// The selected camera's registry record, or null.
std::shared_ptr<DiskDriver_Parameter> selectedRecord() {
    const auto selected = selectedDeviceEntry();
    return selected ? parametersForKey(selected->key()) : nullptr;
}

// Changes the record on the main thread (where registry changes are made), in queue order.
void changeRecordOnMain(std::shared_ptr<DiskDriver_Parameter> record, std::function<void(DiskDriver_Parameter&)> change) {
    DispatchQueue::main().async([record = std::move(record), change = std::move(change)] {
        changeFields(*record, change);
    });
}

// The command set of the record's model and firmware cut; none without a model name.
std::optional<CommandDictionary> recordedCommandSet(const DiskDriver_Parameter& fields) {
    if (!fields.ModelName) return std::nullopt;
    return QXRCommand::commandDictionary(QXRModels::commandSetName(*fields.ModelName, fields.cut));
}

}  // namespace

PasswordEnterViewControl::~PasswordEnterViewControl() {
    // The timer's handler holds the dialog only weakly, so a running timer does not prevent this
    // destructor; the cancel stops further ticks.
    if (timer) timer->cancel();
}

void PasswordEnterViewControl::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(460, 250);
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);

    // Spans rows 0 to 3, beside the title, the text, the input row and the notes; the buttons are
    // in row 4.
    grid->addWidget(MaintenanceDialogLayout::iconColumn(passwordImage, passwordEnterProgress), 0, 0, 4, 1);
    passwordImage->setImage(NSImage::imageNamed("lockIconPasswordEnter"));

    passwordEnterTitle = new QLabel;
    passwordEnterTitle->setFont(NSFont::boldSystemFontOfSize(15));
    passwordInfoText = new QLabel;
    passwordInfoText->setWordWrap(true);
    grid->addWidget(passwordEnterTitle, 0, 1);
    grid->addWidget(passwordInfoText, 1, 1);

    passwordString = new QLabel;
    passwordSecureTextField = new NSSecureTextField;
    passwordTextField = new NSTextField;
    passwordEye = new NSButton;
    passwordEye->setBordered(false);
    passwordEye->setImage(NSImage::imageNamed("password_off"));
    passwordEye->setFixedSize(26, 22);
    auto* row = new QHBoxLayout;
    row->addWidget(passwordString);
    // Both fields share the row with the same stretch. Only one is visible at a time, and it takes
    // the whole width.
    row->addWidget(passwordSecureTextField, 1);
    row->addWidget(passwordTextField, 1);
    row->addWidget(passwordEye);
    grid->addLayout(row, 2, 1);

    passwordErrorWarning = new QLabel;
    passwordErrorWarning->setWordWrap(true);
    passwordForgotLabel = new HandCursorNSTextField;
    // Called by hand, since the label is made in code and not loaded from a nib.
    passwordForgotLabel->awakeFromNib();
    passwordForgotLabel->hide();
    auto* notes = new QVBoxLayout;
    notes->addWidget(passwordErrorWarning);
    notes->addWidget(passwordForgotLabel);
    notes->addStretch();
    grid->addLayout(notes, 3, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    grid->addLayout(MaintenanceDialogLayout::buttonRow(buttonCancel, buttonOK), 4, 0, 1, 2);

    QObject::connect(buttonOK, &QPushButton::clicked, [this] { buttonOK_Click(); });
    QObject::connect(buttonCancel, &QPushButton::clicked, [this] { buttonCancel_Click(); });
    QObject::connect(passwordEye, &QPushButton::clicked, [this] { PasswordEye_Click(); });
    // Only created here; viewDidLoad attaches it to the label.
    forgotPasswordEvent = std::make_unique<NSClickGestureRecognizer>([this](auto&) { forgotPasswordClicked(); });
    setView(view);
}

void PasswordEnterViewControl::viewDidLoad() {
    // A verdict of an earlier opening must not reach this one's opener.
    unlockResult = 0;
    CALayer::layerFor(*view());
    passwordSecureTextField->setDelegate(this);
    passwordTextField->setDelegate(this);
    // The password starts out masked, which matches the password_off image from loadView.
    // PasswordEye_Click needs the fields to start with opposite visibility, because it just flips
    // each of them.
    passwordTextField->hide();
    // viewWillDisappear clears this flag, so an opener that wants the upgrade wording has to set
    // it before each opening.
    const bool upgrade = isUnlockForFirmwareUpgrade;
    passwordEnterTitle->setText(qs(upgrade ? Str::text("Disable password before upgrading firmware.") : Str::text("Unlock device")));
    passwordInfoText->setText(qs(Str::text("Your device is locked. Use Stelvane Body Trevallo to unlock it.")));
    buttonOK->setText(qs(upgrade ? Str::text("Disable password") : Str::text("OK")));
    buttonCancel->setText(qs(Str::text("Cancel")));
    passwordString->setText(qs(Str::text("Password") + " : "));
    // Stays disabled until controlTextDidChange has seen at least kMinimumLength characters.
    buttonOK->setEnabled(false);
    passwordErrorWarning->hide();
    NSClickGestureRecognizer::addGestureRecognizer(*passwordForgotLabel, *forgotPasswordEvent);
    // Comes last because showLockOut shows the warning that was hidden above and depends on the
    // label already being clickable.
    if (PasswordCheck::isPasswordAttemptLimitReached()) showLockOut();
}

void PasswordEnterViewControl::viewWillAppear() {
    // The view is in its window by now, which need not be so in viewDidLoad.
    window()->setResizable(false);
    BusyDialogGuard::guard(*window());
    Google4Analytics::sendScreenView("PWD Enter", "PasswordEnterViewControl");
}

void PasswordEnterViewControl::viewDidAppear() { window()->setTitle(""); }

// Also reached by the close box (not while the check runs), which counts as Cancel: unlockResult stays 0.
void PasswordEnterViewControl::viewWillDisappear() {
    isUnlockForFirmwareUpgrade = false;
    closed = true;
}

void PasswordEnterViewControl::controlTextDidChange(NSTextField& field) {
    // nowPassword is the last text that fitted. An edit that goes over the limit is undone as a
    // whole, so a paste that is one character too long is dropped rather than cut.
    if (UnicodeText::characterCount(field.stringValue()) > kMaximumLength) field.setStringValue(nowPassword);
    else nowPassword = field.stringValue();
    buttonOK->setEnabled(UnicodeText::characterCount(field.stringValue()) >= kMinimumLength);
    // Copies the visible field into the hidden one. This lets the eye button switch without losing
    // text, and startCheck can read the secure field in either mode.
    if (passwordTextField->isHidden()) passwordTextField->setStringValue(passwordSecureTextField->stringValue());
    else passwordSecureTextField->setStringValue(passwordTextField->stringValue());
    passwordImage->show();
}

void PasswordEnterViewControl::PasswordEye_Click() {
    // The button's image is the only record of the mode. From password_off, a click shows the
    // plain field, hides the secure one and changes the image to password_on.
    const bool on = passwordEye->image() == NSImage::imageNamed("password_on");
    passwordEye->setImage(NSImage::imageNamed(on ? "password_off" : "password_on"));
    passwordTextField->setHidden(!passwordTextField->isHidden());
    passwordSecureTextField->setHidden(!passwordSecureTextField->isHidden());
}

bool PasswordEnterViewControl::controlTextViewDoCommandBySelector(NSTextField&, const std::string& selector) {
    Log::line("Selector method is (" + selector + ")");
    // False leaves the command to the text field's default handling; true tells it that Return has
    // been dealt with.
    if (selector != "insertNewline:") return false;
    returnKeyPressed();
    return true;
}

void PasswordEnterViewControl::buttonOK_Click() { startCheck(passwordCheckQueue); }

void PasswordEnterViewControl::returnKeyPressed() {
    // Return arrives from the text field whatever the state of OK, so this test applies the
    // minimum length to it and blocks a second check during a running one.
    if (!buttonOK->isEnabled()) return;
    startCheck(DispatchQueue::global(QoS::background));
}

void PasswordEnterViewControl::buttonCancel_Click() {
    // Set before closing, since the opener goes on once the modal run has ended.
    unlockResult = 0;
    closeUnlockDialog();
}

// leaveBusyState undoes this after a refusal or a missing answer. After an accepted password the
// controls stay disabled until the dialog closes.
void PasswordEnterViewControl::enterBusyState() {
    passwordImage->hide();
    passwordEnterProgress->show();
    passwordEnterProgress->startAnimation();
    for (QWidget* control : std::initializer_list<QWidget*>{passwordSecureTextField, passwordTextField, passwordEye,
                                                            buttonOK, buttonCancel, passwordForgotLabel})
        control->setEnabled(false);
    // Detached so that the reset dialog cannot be opened while a check runs; leaveBusyState
    // attaches it again.
    NSClickGestureRecognizer::removeGestureRecognizer(*passwordForgotLabel, *forgotPasswordEvent);
    passwordErrorWarning->hide();
}

// The password and whether the USB watcher knows of any camera are taken
// here, on the main thread; the check reads nothing of the dialog.
void PasswordEnterViewControl::startCheck(const DispatchQueue& queue) {
    const std::string password = passwordSecureTextField->stringValue();
    const bool hasCameras = !deviceModelList().empty();
    enterBusyState();
    // Keeps the dialog alive until the check has returned, even if its window goes away first.
    auto self = std::static_pointer_cast<PasswordEnterViewControl>(shared_from_this());
    queue.async([self, password, hasCameras] { self->checkEnteredPassword(password, hasCameras); });
}

void PasswordEnterViewControl::onMain(void (PasswordEnterViewControl::*step)()) {
    onMainDo([step](PasswordEnterViewControl& dialog) { (dialog.*step)(); });
}

// Queues a step for the main thread and drops it if the dialog is gone by then. The main queue
// runs steps in the order they were queued, and checkEnteredPassword depends on that.
template <class F>
void PasswordEnterViewControl::onMainDo(F step) {
    DispatchQueue::main().async([weak = std::weak_ptr<NSObject>(shared_from_this()), step = std::move(step)] {
        if (auto self = std::static_pointer_cast<PasswordEnterViewControl>(weak.lock())) step(*self);
    });
}

void PasswordEnterViewControl::checkEnteredPassword(const std::string& password, bool hasCameras) {
    const auto record = selectedRecord();
    auto unlock = record ? cameraToUnlock(readFields(*record, [](const DiskDriver_Parameter& r) { return r; }))
                         : std::nullopt;
    // A camera without a usable record ends like one that gave no answer, and no attempt is
    // counted.
    if (!unlock) return onMain(&PasswordEnterViewControl::showCheckFailed);

    switch (unlock->check(password)) {
        case PasswordUnlock::Result::noAnswer: onMain(&PasswordEnterViewControl::showCheckFailed); break;
        case PasswordUnlock::Result::refused:
            Log::line("Error password");
            // Queued ahead of the step that reads the count, so the warning shows the new value: a
            // stored 1 becomes 2, and the text says "Attempts: 2".
            changeRecordOnMain(record, [](DiskDriver_Parameter& r) { ++r.passwordErrorCnt; });
            onMainDo([record](PasswordEnterViewControl& dialog) {
                dialog.showWrongPassword(readFields(*record, [](const DiskDriver_Parameter& r) { return r.passwordErrorCnt; }));
            });
            break;
        case PasswordUnlock::Result::accepted:
            Log::line("Correct password");
            changeRecordOnMain(record, [](DiskDriver_Parameter& r) { r.passwordErrorCnt = 0; });
            // Done on this worker before the success step is queued, so the opener does not go on
            // until the call has returned.
            if (!openStorageAfterUnlock && hasCameras) unlock->unlockForMaintenance(password);
            onMainDo([password](PasswordEnterViewControl& dialog) { dialog.showUnlockSucceeded(password); });
            if (!openStorageAfterUnlock) {
                // Runs after showUnlockSucceeded, so unlockResult and the stored password are in
                // place when the modal run ends.
                onMain(&PasswordEnterViewControl::closeUnlockDialog);
            } else {
                // Leaves the success text up for a second before the waiting look replaces it; the
                // sleep blocks this worker and not the window.
                Clock::shared().sleepFor(1s);
                onMain(&PasswordEnterViewControl::showWaitingForStorage);
                showStorage(*unlock);
            }
            break;
    }
}

// The selected camera as its record names it; none when the record lacks its
// unique id or model, or no command set fits it. The check answers no verdict
// for a camera not on the bus.
std::optional<PasswordUnlock> PasswordEnterViewControl::cameraToUnlock(const DiskDriver_Parameter& fields) {
    if (!fields.UID) return std::nullopt;
    // Written before the timer is started, as its ticks look the camera up by this id.
    curUID = *fields.UID;
    Log::line(curUID);
    auto commands = recordedCommandSet(fields);
    if (!commands) return std::nullopt;
    // The model name is known to be present here, because recordedCommandSet gives no commands
    // without one.
    return PasswordUnlock({curUID, DriverService::find(curUID), std::move(*commands), *fields.ModelName});
}

void PasswordEnterViewControl::showStorage(PasswordUnlock& unlock) {
    Log::line(curUID + " show storage");
    unlock.showStorage();
    startShowStorageTimer();
}

// The first tick comes at once and the others a second apart. They run on a global queue, so what
// they do to the view goes through onMain.
void PasswordEnterViewControl::startShowStorageTimer() {
    timer = std::make_shared<DispatchSourceTimer>(DispatchQueue::global());
    timer->setEventHandler([weak = std::weak_ptr<NSObject>(shared_from_this())] {
        if (auto self = std::static_pointer_cast<PasswordEnterViewControl>(weak.lock())) self->showStorageTimerTick();
    });
    timer->schedule(Duration::zero(), 1s);
    timer->resume();
}

// Waits in two stages. First the driver service for curUID has to appear, then, from the following
// tick on, the camera has to be registered. A service found in tick 4 means that the registry is
// first asked in tick 5.
void PasswordEnterViewControl::showStorageTimerTick() {
    ++timerCnt;
    Log::line("timerCnt = " + std::to_string(timerCnt));
    // Tested before the search, so the tick that reaches the limit no longer looks for the camera.
    // The count grows by one per tick, so equality catches it.
    if (timerCnt == kStorageTicks) {
        timer->cancel();
        isDeviceFound = false;
        return onMain(&PasswordEnterViewControl::showOpenStorageFailure);
    }
    if (!isDeviceFound) {
        isDeviceFound = static_cast<bool>(DriverService::find(curUID));
        return;
    }
    // A registered camera is not accepted while isDeviceAdding is set; the next tick tries again.
    if (isDeviceAdding || !isCameraRegistered()) return;
    timer->cancel();
    setDeviceIndexFound();
}

bool PasswordEnterViewControl::isCameraRegistered() const { return Redetection::isRegistered(curUID); }

void PasswordEnterViewControl::setDeviceIndexFound() {
    // exchange returns the earlier value, so only the first call queues the close, even if two
    // ticks were to overlap.
    if (isDeviceIndexFound.exchange(true)) return;
    Log::line("Show storage");
    onMain(&PasswordEnterViewControl::closeUnlockDialog);
}

// Leaves Cancel and the "Forgot Password?" label as the ways on. OK is not touched because both
// callers have disabled it already, and with the inputs disabled no edit can enable it.
void PasswordEnterViewControl::showLockOut() {
    passwordForgotLabel->setText(qs(Str::text("Forgot Password?")));
    passwordForgotLabel->show();
    passwordSecureTextField->setEnabled(false);
    passwordTextField->setEnabled(false);
    passwordEye->setEnabled(false);
    passwordErrorWarning->setText(qs(PasswordWarning::lockOutText()));
    PasswordWarning::setTextColor(*passwordErrorWarning, PasswordWarning::red());
    passwordErrorWarning->show();
}

// Shows the warning label with whatever text it last had, so a caller has to set the new text
// right afterwards.
void PasswordEnterViewControl::leaveBusyState() {
    buttonOK->setEnabled(false);  // the next edit enables it again
    passwordErrorWarning->show();
    PasswordWarning::setTextColor(*passwordErrorWarning, PasswordWarning::red());
    passwordImage->show();
    passwordEnterProgress->stopAnimation();
    passwordEnterProgress->hide();
    buttonCancel->setEnabled(true);
    passwordForgotLabel->setEnabled(true);
    NSClickGestureRecognizer::addGestureRecognizer(*passwordForgotLabel, *forgotPasswordEvent);
    for (QWidget* input : std::initializer_list<QWidget*>{passwordSecureTextField, passwordTextField, passwordEye})
        input->setEnabled(true);
}

void PasswordEnterViewControl::showWrongPassword(int count) {
    // Must come before showLockOut: it enables the inputs, which the lockout then disables again.
    // In the reverse order a fifth failure would leave them usable. A count of 4 still gets the
    // attempts text, 5 gets the lockout.
    leaveBusyState();
    if (count >= PasswordCheck::kAttemptLimit) return showLockOut();
    passwordErrorWarning->setText(
        qs(Str::text("Incorrect password.") + " " + Str::text("Attempts") + ": " + std::to_string(count) + "\n(" +
           Msg::text("5 consecutive failed attempts will require device erase. All your data, settings, and password "
                     "will be deleted.") +
           ")"));
}

// No answer from the camera: the user may try again; nothing is counted.
void PasswordEnterViewControl::showCheckFailed() {
    leaveBusyState();
    passwordErrorWarning->setText(qs(Str::text("Fail")));
}

void PasswordEnterViewControl::showUnlockSucceeded(const std::string& password) {
    if (closed) return;  // closed meanwhile: that was a Cancel
    unlockResult = 1;
    lastUnlockPassword().set(password);
    passwordErrorWarning->setText(qs(Str::text("Password verified!")));
    PasswordWarning::setTextColor(*passwordErrorWarning, verifiedGrey());
    passwordErrorWarning->show();
    passwordImage->show();
    // Hidden but not stopped: showWaitingForStorage shows the indicator again without restarting
    // its animation.
    passwordEnterProgress->hide();
}

// The common end for a cancel, an unlock, a storage timeout and a completed reset. closed is set
// first, so a success step still in the queue changes nothing. A window that is no longer visible
// is not closed again, but its modal run is still aborted.
void PasswordEnterViewControl::closeUnlockDialog() {
    closed = true;
    NSWindow* shown = window();
    if (!shown) return;
    if (shown->isVisible()) shown->close();
    NSApplication::shared().abortModalForWindow(*shown);
}

void PasswordEnterViewControl::showWaitingForStorage() {
    for (QWidget* hidden : std::initializer_list<QWidget*>{passwordSecureTextField, passwordTextField, passwordEye,
                                                           passwordErrorWarning, passwordImage, passwordString}) {
        QSizePolicy policy = hidden->sizePolicy();
        policy.setRetainSizeWhenHidden(true);  // the rest keeps its place
        hidden->setSizePolicy(policy);
        hidden->hide();
    }
    passwordEnterProgress->show();
    passwordInfoText->setText(qs(Msg::text("Please wait...")));
}

void PasswordEnterViewControl::showOpenStorageFailure() {
    // Closed first, so the message does not come up over an unlock dialog that is still waiting.
    // unlockResult is left as it is, since the password itself was accepted.
    closeUnlockDialog();
    // showFromMainStoryboard takes no arguments, so these globals have to be set before the call.
    msgDialogSuccess = false;
    msgDialogTitle = Str::text("Fail");
    msgDialogText.clear();
    MsgDialogWindowController::showFromMainStoryboard();
}

// Opens the reset all dialog for the selected camera on top of this one. Without a record or a
// matching command set the click does nothing.
void PasswordEnterViewControl::forgotPasswordClicked() {
    const auto record = selectedRecord();
    if (!record) return;
    const auto commands = recordedCommandSet(readFields(*record, [](const DiskDriver_Parameter& r) { return r; }));
    if (!commands) return;
    currentCmdDic().set(*commands);
    // Set before opening, so the dialog loads with its question and a done left by an earlier
    // reset is not mistaken below for the result of this one.
    resetAllState = kDialogReady;
    MaintenanceDialog::open(MaintenanceDialogKind::resetAll);
    // open has blocked until the reset dialog's modal run ended, so the byte now holds its
    // outcome. Unless the reset succeeded, the unlock dialog stays open; after a success it closes
    // with 0, as for a cancel.
    if (resetAllState != kDialogDone) return;
    unlockResult = 0;
    closeUnlockDialog();
}
