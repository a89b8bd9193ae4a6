/*
 * Drives the dialog that sets, changes or removes a camera's password, with passwordSettingMode
 * choosing the rows it shows. Edits go through validatePasswordFields, which enables OK once the
 * visible rows hold acceptable text. OK copies the texts, switches to the busy view and hands
 * runPasswordSetting to MaintenanceDialog::runOnOK, where PasswordSetting does the camera's part
 * on a worker. Outcomes come back as steps queued with onMain, because widgets belong to the main
 * thread. The global passwordSettingState decides whether a newly loaded dialog asks for passwords
 * or reports a result.
 */
#include "Stelvane_Body/Tools/PasswordSettingViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/HandCursorNSTextField.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/QtText.h"
#include "Stelvane_Body/Shell/MsgDialogViewController.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/PasswordSetting.h"
#include "Stelvane_Body/Tools/PasswordWarning.h"
#include "Stelvane_Body/Tools/UnlockState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

namespace Str = LocalizedString::Str;
namespace Msg = LocalizedString::Msg;

// Clearing only sets the width to 0; the red colour may stay on the layer because a border of no
// width isn't drawn.
void frameRed(QWidget& field, bool red) {
    CALayer& layer = CALayer::layerFor(field);
    layer.setBorderWidth(red ? 2 : 0);
    if (red) layer.setBorderColor(NSColor::colorWithRed(1, 0, 0, 1));
}

// Returns when the user has closed it.
void runMessageDialog(bool success, const std::string& title, const std::string& text) {
    // The message dialog takes its content from these globals, so they have to be set before it is
    // shown.
    msgDialogSuccess = success;
    msgDialogTitle = title;
    msgDialogText = text;
    MsgDialogWindowController::showFromMainStoryboard();
}

std::string modeTitle(std::uint8_t mode) {
    switch (mode) {
        case 0: return Str::text("Set a password");
        case 1: return Str::text("Change Password");
        default: return Str::text("PasswordSetting.Unlock");
    }
}

// Successful results also map to OTHER_ERR, which has no effect because
// handlePasswordSettingResult returns on values from 0 up before it looks at the status.
PasswordErrorStatus errorStatusOf(PasswordSetting::Result result) {
    using Result = PasswordSetting::Result;
    if (result == Result::wrongPassword) return PasswordErrorStatus::ORIGINAL_PASSWORD_ERR;
    if (result == Result::passwordsDiffer) return PasswordErrorStatus::CONFIRM_PASSWORD_ERR;
    return PasswordErrorStatus::OTHER_ERR;
}

}  // namespace

PasswordSettingViewController::~PasswordSettingViewController() { *alive = false; }

template <class F>
void PasswordSettingViewController::onMain(F step) {
    // The queued step holds only a weak reference, so it neither prolongs the dialog's life nor
    // runs after its end; the locked pointer keeps the dialog alive while the step runs.
    DispatchQueue::main().async([weak = std::weak_ptr<NSObject>(shared_from_this()), step = std::move(step)] {
        if (auto self = std::static_pointer_cast<PasswordSettingViewController>(weak.lock())) step(*self);
    });
}

// Both fields of a row share one place in the line with equal stretch. One of them is hidden at a
// time, so the visible one takes the whole width.
void PasswordSettingViewController::makeRow(Row& row, QWidget* parent) {
    row.box = new QWidget(parent);
    auto* line = new QHBoxLayout(row.box);
    line->setContentsMargins(0, 0, 0, 0);
    row.title = new QLabel;
    row.title->setFixedWidth(150);
    row.secure = new NSSecureTextField;
    row.plain = new NSTextField;
    row.eye = new NSButton;
    row.eye->setBordered(false);
    row.eye->setImage(NSImage::imageNamed("password_off"));
    row.eye->setFixedSize(26, 22);
    line->addWidget(row.title);
    line->addWidget(row.secure, 1);
    line->addWidget(row.plain, 1);
    line->addWidget(row.eye);
    CALayer::layerFor(*row.secure);
    CALayer::layerFor(*row.plain);
    // The handler keeps a reference to the row, so a row must live as long as its eye button.
    QObject::connect(row.eye, &QPushButton::clicked, [this, &row] { togglePasswordVisibility(row); });
}

void PasswordSettingViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedWidth(500);
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(14);
    // The icon column spans the three rows holding the title, the info text and the password rows;
    // grid row 3 takes spare height and keeps the buttons at the bottom.
    grid->addWidget(MaintenanceDialogLayout::iconColumn(passwordSettingImage, passwordSettingProgress), 0, 0, 3, 1);
    passwordSettingImage->setImage(NSImage::imageNamed("lockIconPasswordEnter"));
    passwordSettingImage->show();

    passwordSettingTitle = new QLabel;
    passwordSettingTitle->setFont(NSFont::boldSystemFontOfSize(15));
    passwordSettingInfoText = new QLabel;
    passwordSettingInfoText->setWordWrap(true);
    grid->addWidget(passwordSettingTitle, 0, 1);
    grid->addWidget(passwordSettingInfoText, 1, 1);

    passwordSettingStackView = new QWidget;
    auto* stack = new QVBoxLayout(passwordSettingStackView);
    stack->setContentsMargins(0, 4, 0, 0);
    for (Row* row : rows()) {
        makeRow(*row, passwordSettingStackView);
        stack->addWidget(row->box);
    }
    charLimitMsg = new QLabel;
    passwordErrorWarning = new QLabel;
    passwordErrorWarning->setWordWrap(true);
    passwordForgotLabel = new HandCursorNSTextField;
    // Stays hidden until the attempt limit is reached; showLockOut and showPasswordAttempts show
    // it.
    passwordForgotLabel->hide();
    stack->addWidget(charLimitMsg);
    stack->addWidget(passwordErrorWarning);
    stack->addWidget(passwordForgotLabel);
    grid->addWidget(passwordSettingStackView, 2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    grid->addLayout(MaintenanceDialogLayout::buttonRow(buttonCancel, buttonOK), 4, 0, 1, 2);

    QObject::connect(buttonOK, &QPushButton::clicked, [this] { buttonOK_Click(); });
    QObject::connect(buttonCancel, &QPushButton::clicked, [this] { buttonCancel_Click(); });
    // Only created here. attachForgotLink puts it on the label, and showPasswordSettingBusy takes
    // it off for the length of a run.
    forgotPasswordEvent = std::make_unique<NSClickGestureRecognizer>([this](auto&) { forgotPasswordClicked(); });
    setView(view);
}

void PasswordSettingViewController::viewDidLoad() {
    for (Row* row : rows()) {
        row->secure->setDelegate(this);
        row->plain->setDelegate(this);
    }
    buttonOK->setText(qs(Str::text("OK")));
    buttonCancel->setText(qs(Str::text("Cancel")));
    isPasswordErrorBefore = false;
    // A state other than ready means the dialog was loaded to report an outcome, so none of the
    // input set-up below applies.
    if (passwordSettingState != kDialogReady) return showResultView();

    const std::uint8_t mode = passwordSettingMode;
    if (mode > 2) return;
    passwordSettingTitle->setText(qs(modeTitle(mode)));
    // Setting a password hides the original row further down, so its plain "Password" title is
    // seen only when removing one.
    original.title->setText(qs((mode == 1 ? Str::text("Original Password") : Str::text("Password")) + " : "));
    newRow.title->setText(qs((mode == 0 ? Str::text("Password") : Str::text("New Password")) + " : "));
    confirm.title->setText(qs(Str::text("Confirm Password") + " : "));
    // This shows all three rows, the limit text and the warning, so the hiding for each mode has
    // to come after it.
    setRowsCollapsed(false);
    for (Row* row : rows()) row->plain->hide();
    buttonOK->setEnabled(false);
    passwordErrorWarning->hide();
    charLimitMsg->setText(qs(Msg::text("8-16 characters, no spaces")));
    // Setting asks for no current password, so this mode leaves before the forgot link and the
    // attempt limit come into play.
    if (mode == 0) {
        passwordSettingInfoText->setText(
            qs(Msg::text("Once a password is set, the drive can only be accessed via Stelvane Body Trevallo.")));
        setInfoTextCollapsed(false);
        original.box->hide();
        return;
    }
    if (mode == 1) {
        setInfoTextCollapsed(true);
    } else {
        passwordSettingInfoText->setText(qs(Msg::text("Once password is removed, the drive will not be protected.")));
        setInfoTextCollapsed(false);
        newRow.box->hide();
        confirm.box->hide();
        charLimitMsg->hide();
    }
    attachForgotLink();
    // Comes last because it hides rows that the change layout has just left visible.
    if (PasswordCheck::isPasswordAttemptLimitReached()) showLockOut();
}

void PasswordSettingViewController::viewWillAppear() {
    Google4Analytics::sendScreenView("PWD Setting", "PasswordSettingViewController");
}

void PasswordSettingViewController::viewDidAppear() { window()->setTitle(""); }

void PasswordSettingViewController::setInfoTextCollapsed(bool collapsed) { passwordSettingInfoText->setVisible(!collapsed); }

// Hiding the stack view also hides the forgot label inside it. Expanding shows every row whatever
// the mode, so callers must then hide the ones they don't want.
void PasswordSettingViewController::setRowsCollapsed(bool collapsed) {
    for (QWidget* part : {passwordSettingStackView, original.box, newRow.box, confirm.box,
                          static_cast<QWidget*>(charLimitMsg), static_cast<QWidget*>(passwordErrorWarning)})
        part->setHidden(collapsed);
}

void PasswordSettingViewController::showResultView() {
    // Any state but kDialogDone is reported as a failure.
    const bool done = passwordSettingState == kDialogDone;
    passwordSettingTitle->setText(qs(modeTitle(passwordSettingMode)));
    passwordSettingImage->setImage(NSImage::imageNamed(done ? "successIcon" : "failIcon"));
    passwordSettingInfoText->setText(qs(done ? Str::text("Success") : Str::text("Fail")));
    buttonCancel->hide();
    setInfoTextCollapsed(false);
    setRowsCollapsed(true);
    view()->setFixedHeight(kResultHeight);
}

// Used when the limit was already reached before the dialog opened. viewDidLoad has disabled OK,
// and with the original row disabled no edit can enable it, which leaves Cancel and the forgot
// link.
void PasswordSettingViewController::showLockOut() {
    passwordForgotLabel->setText(qs(Str::text("Forgot Password?")));
    passwordForgotLabel->show();
    newRow.box->hide();
    confirm.box->hide();
    charLimitMsg->hide();
    original.secure->setEnabled(false);
    original.plain->setEnabled(false);
    original.eye->setEnabled(false);
    passwordErrorWarning->setText(qs(PasswordWarning::lockOutText()));
    passwordErrorWarning->show();
    PasswordWarning::setTextColor(*passwordErrorWarning, PasswordWarning::red());
}

void PasswordSettingViewController::attachForgotLink() {
    passwordForgotLabel->setEnabled(true);
    NSClickGestureRecognizer::addGestureRecognizer(*passwordForgotLabel, *forgotPasswordEvent);
}

void PasswordSettingViewController::controlTextDidChange(NSTextField&) { validatePasswordFields(); }

// Works in two passes: first the two fields of each row are made equal, then each visible row is
// cut back to the length limit and judged. OK needs all visible rows to pass.
void PasswordSettingViewController::validatePasswordFields() {
    for (Row* row : rows()) {
        // The visible field is the one the user types in, so its text is copied to the hidden one.
        // This lets the eye button switch fields without losing text, and lets buttonOK_Click read
        // just the secure fields.
        if (row->plain->isHidden()) row->plain->setStringValue(row->secure->stringValue());
        else row->secure->setStringValue(row->plain->stringValue());
    }
    static const QRegularExpression foreign("[^A-Za-z0-9]");
    auto isValidPassword = [](NSTextField& field) {
        // With a minimum of 8, "abcd1234" passes, "abc 1234" is framed red for its space, and
        // "abcd123" gets no frame but still fails for its length.
        const bool bad = foreign.match(field.text()).hasMatch();
        frameRed(field, bad);
        return !bad && UnicodeText::characterCount(field.stringValue()) >= kMinimumLength;
    };
    bool valid = true;
    for (Row* row : rows()) {
        // A row the mode doesn't use would be empty and keep OK disabled for good, so it isn't
        // judged.
        if (row->box->isHidden()) continue;
        for (NSTextField* field : {static_cast<NSTextField*>(row->secure), row->plain}) {
            // Text over the limit is replaced by the last text that fitted, not shortened: with a
            // limit of 16, pasting 20 characters over "abcd1234" brings back "abcd1234". Both
            // fields hold the same text here, so both go back together.
            if (UnicodeText::characterCount(field->stringValue()) > kMaximumLength) field->setStringValue(row->accepted);
            else row->accepted = field->stringValue();
        }
        // Both checks run before they are combined, because a short-circuited && would leave the
        // second field's red frame out of date.
        const bool secureValid = isValidPassword(*row->secure);
        const bool plainValid = isValidPassword(*row->plain);
        valid = valid && secureValid && plainValid;
    }
    buttonOK->setEnabled(valid);
}

void PasswordSettingViewController::togglePasswordVisibility(Row& row) {
    // The eye's image is the record of the current state, so it must change together with the two
    // fields' visibility.
    const bool on = row.eye->image() == NSImage::imageNamed("password_on");
    row.eye->setImage(NSImage::imageNamed(on ? "password_off" : "password_on"));
    row.plain->setHidden(!row.plain->isHidden());
    row.secure->setHidden(!row.secure->isHidden());
}

void PasswordSettingViewController::buttonOK_Click() {
    // An unknown mode stops only a dialog that still asks for passwords; one that shows a result
    // passes its OK on whatever the mode.
    if (passwordSettingState == kDialogReady && passwordSettingMode > 2) return;
    auto self = std::static_pointer_cast<PasswordSettingViewController>(shared_from_this());
    MaintenanceDialog::runOnOK(
        *this, MaintenanceDialogKind::passwordSetting, [this] { showPasswordSettingBusy(); },
        [self, current = original.secure->stringValue(), next = newRow.secure->stringValue(),
         confirmation = confirm.secure->stringValue()](std::weak_ptr<NSWindow>) {
            self->runPasswordSetting(current, next, confirmation);
        });
}

void PasswordSettingViewController::showPasswordSettingBusy() {
    // passwordSetting can return before it sets a status, for instance when no camera is selected;
    // starting from OTHER_ERR makes such an exit show as a general failure.
    passwordErrorStatus = PasswordErrorStatus::OTHER_ERR;
    passwordSettingResult = 0;
    passwordSettingInfoText->setText(qs(Msg::text("Please wait...")));
    setInfoTextCollapsed(false);
    setRowsCollapsed(true);
    passwordSettingImage->hide();
    passwordSettingProgress->show();
    passwordSettingProgress->startAnimation();
    buttonOK->setEnabled(false);
    buttonCancel->setEnabled(false);
    passwordForgotLabel->setEnabled(false);
    NSClickGestureRecognizer::removeGestureRecognizer(*passwordForgotLabel, *forgotPasswordEvent);
}

void PasswordSettingViewController::buttonCancel_Click() { MaintenanceDialog::close(*this); }

void PasswordSettingViewController::forgotPasswordClicked() {
    // Reset first, so that a kDialogDone read after the reset dialog returns can only come from
    // this opening. Otherwise the password dialog stays open.
    resetAllState = kDialogReady;
    MaintenanceDialog::open(MaintenanceDialogKind::resetAll);
    if (resetAllState != kDialogDone) return;
    unlockResult = 0;
    MaintenanceDialog::close(*this);
}

void PasswordSettingViewController::runPasswordSetting(std::string current, std::string next, std::string confirmation) {
    // The result has to be stored first, as handlePasswordSettingResult reads it from the member.
    passwordSettingResult = passwordSetting({std::move(current), std::move(next), std::move(confirmation)});
    handlePasswordSettingResult();
}

// Finds the selected camera's record and unique id, then runs PasswordSetting on the service found
// for that id. Returns the numeric value of the result: negative for a failure, 0 for a verified
// password, 1 when redetection is due.
int PasswordSettingViewController::passwordSetting(const PasswordSetting::Passwords& passwords) {
    using Result = PasswordSetting::Result;
    const auto selected = selectedDeviceEntry();
    if (!selected) return static_cast<int>(Result::noSelectedCamera);
    const auto record = parametersForKey(selected->key());
    if (!record) return static_cast<int>(Result::noRecord);
    const auto uid = readFields(*record, [](const DiskDriver_Parameter& r) { return r.UID; });
    if (!uid) return static_cast<int>(Result::noUID);
    currentUID().set(*uid);
    // PasswordSetting counts on from this value: with 2 on the record, a wrong current password
    // reports 3 and a right one reports 0.
    const int count = readFields(*record, [](const DiskDriver_Parameter& r) { return r.passwordErrorCnt; });
    PasswordSetting procedure(static_cast<PasswordSetting::Mode>(passwordSettingMode.load()),
                              {*uid, DriverService::find(*uid), currentCmdDic().get(), count},
                              [this, record](int counted) { countPasswordAttempts(record, counted); });
    // The flag is passed by value, so what countPasswordAttempts stores in it during this run
    // counts only for the next one.
    const Result result = procedure.run(passwords, isPasswordErrorBefore);
    passwordErrorStatus = errorStatusOf(result);
    // handlePasswordSettingResult does nothing for 0, so the step that brings the rows back has to
    // be queued here.
    if (result == Result::verified)
        onMain([](PasswordSettingViewController& dialog) { dialog.showPasswordVerified(); });
    if (result == Result::redetectionDue) procedure.startRedetection();
    return static_cast<int>(result);
}

// On the worker, after each check of the current password.
void PasswordSettingViewController::countPasswordAttempts(const std::shared_ptr<DiskDriver_Parameter>& record,
                                                          int count) {
    // The step owns the record rather than the dialog, so the count is stored even if the dialog
    // is gone by then.
    DispatchQueue::main().async(
        [record, count] { changeFields(*record, [&](DiskDriver_Parameter& r) { r.passwordErrorCnt = count; }); });
    isPasswordErrorBefore = count != 0;
    // Queued before the step from handlePasswordSettingResult, so the warning's text is in place
    // when showIncorrectPassword makes the rows visible.
    if (count != 0) onMain([count](PasswordSettingViewController& dialog) { dialog.showPasswordAttempts(count); });
}

void PasswordSettingViewController::handlePasswordSettingResult() {
    const int result = passwordSettingResult;
    Log::line("PasswordSetting = " + std::to_string(result));
    // From 0 up nothing failed, and passwordSetting has already done what follows.
    if (result >= 0) return;
    switch (passwordErrorStatus.load()) {
        case PasswordErrorStatus::OTHER_ERR:
            // Set before the step is queued, because that step enables OK again and a click must
            // then find the failed state. The two password errors leave the state alone, so the
            // user can try again.
            passwordSettingState = kDialogFailed;
            return onMain([](PasswordSettingViewController& dialog) { dialog.showPasswordSettingFailed(); });
        case PasswordErrorStatus::CONFIRM_PASSWORD_ERR:
            return onMain([](PasswordSettingViewController& dialog) { dialog.showPasswordMismatch(); });
        case PasswordErrorStatus::ORIGINAL_PASSWORD_ERR:
            return onMain([](PasswordSettingViewController& dialog) { dialog.showIncorrectPassword(); });
    }
}

// Only prepares the text: the rows are still collapsed by the busy view, and showIncorrectPassword
// shows and colours the warning afterwards.
void PasswordSettingViewController::showPasswordAttempts(int count) {
    // At the limit the original row is disabled and nothing in this dialog enables it again, so no
    // further password can be typed.
    if (count == PasswordCheck::kAttemptLimit) {
        passwordForgotLabel->setText(qs(Str::text("Forgot Password?")));
        passwordForgotLabel->show();
        passwordErrorWarning->setText(qs(PasswordWarning::lockOutText()));
        original.secure->setEnabled(false);
        original.plain->setEnabled(false);
        original.eye->setEnabled(false);
        return;
    }
    passwordErrorWarning->setText(
        qs(Str::text("Incorrect password.") + " " + Str::text("Attempts") + ": " + std::to_string(count) + "\n(" +
           Msg::text("5 consecutive failed attempts will require device erase. All your data, settings, and password "
                     "will be deleted.") +
           ")"));
}

// Undoes the busy view, except for the info text, which still says "Please wait..."; each caller
// replaces or hides it. All rows become visible, so callers hide theirs afterwards. OK stays
// disabled until the next edit is validated.
void PasswordSettingViewController::showRowsAgain(const std::string& image) {
    setRowsCollapsed(false);
    passwordSettingProgress->hide();
    buttonOK->setEnabled(false);
    buttonCancel->setEnabled(true);
    passwordSettingImage->setImage(NSImage::imageNamed(image));
    passwordSettingImage->show();
    attachForgotLink();
}

void PasswordSettingViewController::showIncorrectPassword() {
    runMessageDialog(false, Str::text("Error"), Str::text("Incorrect password."));
    showRowsAgain("lockIconPasswordEnter");
    // After a wrong password the current one is asked for alone, even for a change. A right one
    // then gives Result::verified, and showPasswordVerified brings the new-password rows back.
    newRow.box->hide();
    confirm.box->hide();
    charLimitMsg->hide();
    PasswordWarning::setTextColor(*passwordErrorWarning, PasswordWarning::red());
    if (passwordSettingMode == 1) setInfoTextCollapsed(true);
    // The frame lasts until the next edit, when validatePasswordFields judges the field afresh.
    frameRed(*original.secure, true);
    passwordSettingInfoText->setText(qs(Msg::text("Once password is removed, the drive will not be protected.")));
}

void PasswordSettingViewController::showPasswordMismatch() {
    runMessageDialog(false, Str::text("Error"), Msg::text("Passwords do not match"));
    showRowsAgain("lockIconPasswordEnter");
    passwordErrorWarning->hide();
    if (passwordSettingMode == 1) setInfoTextCollapsed(true);
    // showRowsAgain has just shown the original row, which setting a password doesn't use. A
    // change keeps all three rows, with the texts as typed.
    if (passwordSettingMode == 0) original.box->hide();
    frameRed(*confirm.secure, true);
    passwordSettingInfoText->setText(
        qs(Msg::text("Once a password is set, the drive can only be accessed via Stelvane Body Trevallo.")));
}

// Reached only for a change, after an earlier wrong password. The original text is kept because
// the next run checks it again; with the count back at 0, that run goes on to the new password.
void PasswordSettingViewController::showPasswordVerified() {
    runMessageDialog(true, Str::text("Success"), Str::text("Password verified!"));
    showRowsAgain("lockIconPasswordEnter");
    passwordErrorWarning->hide();
    setInfoTextCollapsed(true);
    newRow.secure->setStringValue("");
    confirm.secure->setStringValue("");
    newRow.secure->setFocus();
}

// The rows stay collapsed from the busy view, so only the failure text and OK are left to the
// user.
void PasswordSettingViewController::showPasswordSettingFailed() {
    passwordSettingProgress->hide();
    passwordSettingInfoText->setText(qs(Str::text("Fail")));
    buttonOK->setEnabled(true);
    buttonCancel->hide();
    passwordSettingImage->setImage(NSImage::imageNamed("failIcon"));
    passwordSettingImage->show();
    attachForgotLink();
}
