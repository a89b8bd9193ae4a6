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
#include "Platform/Foundation/DispatchSemaphore.h"
#include "Platform/Foundation/DispatchSourceTimer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/FindQXR.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "CameraProtocol/QXRModels.h"
#include "Stelvane_Body/Device/USBWatcherHandler.h"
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
    const auto entries = trDevice().copy();
    const int index = selectedDeviceIndex;
    if (index < 0 || index >= static_cast<int>(entries.size())) return nullptr;
    return parametersForKey(entries[index].key());
}

// Changes the record on the main thread (where registry changes are made), in queue order.
void changeRecordOnMain(std::shared_ptr<DiskDriver_Parameter> record, std::function<void(DiskDriver_Parameter&)> change) {
    DispatchQueue::main().async([record = std::move(record), change = std::move(change)] {
        changeFields(*record, change);
    });
}

}  // namespace

// What the check needs of the selected camera, taken once at its start.
struct PasswordEnterViewControl::Camera {
    std::shared_ptr<DiskDriver_Parameter> record;
    std::string uid;
    std::string model;
    CommandDictionary commands;
    io_service_t service = 0;  // released by the check

    std::optional<std::uint8_t> code(const char* name) const {
        const auto found = commands.find(name);
        return found == commands.end() ? std::nullopt : std::optional(found->second);
    }
};

PasswordEnterViewControl::~PasswordEnterViewControl() {
    if (timer) timer->cancel();
}

void PasswordEnterViewControl::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(460, 250);
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);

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
    row->addWidget(passwordSecureTextField, 1);
    row->addWidget(passwordTextField, 1);
    row->addWidget(passwordEye);
    grid->addLayout(row, 2, 1);

    passwordErrorWarning = new QLabel;
    passwordErrorWarning->setWordWrap(true);
    passwordForgotLabel = new HandCursorNSTextField;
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
    forgotPasswordEvent = std::make_unique<NSClickGestureRecognizer>([this](auto&) { forgotPasswordClicked(); });
    setView(view);
}

void PasswordEnterViewControl::viewDidLoad() {
    // A verdict of an earlier opening must not reach this one's opener.
    unlockResult = 0;
    CALayer::layerFor(*view());
    passwordSecureTextField->setDelegate(this);
    passwordTextField->setDelegate(this);
    passwordTextField->hide();
    const bool upgrade = isUnlockForFirmwareUpgrade;
    passwordEnterTitle->setText(qs(upgrade ? Str::text("Disable password before upgrading firmware.") : Str::text("Unlock device")));
    passwordInfoText->setText(qs(Str::text("Your device is locked. Use Stelvane Body Trevallo to unlock it.")));
    buttonOK->setText(qs(upgrade ? Str::text("Disable password") : Str::text("OK")));
    buttonCancel->setText(qs(Str::text("Cancel")));
    passwordString->setText(qs(Str::text("Password") + " : "));
    buttonOK->setEnabled(false);
    passwordErrorWarning->hide();
    NSClickGestureRecognizer::addGestureRecognizer(*passwordForgotLabel, *forgotPasswordEvent);
    if (PasswordCheck::isPasswordAttemptLimitReached()) showLockOut();
}

void PasswordEnterViewControl::viewWillAppear() {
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
    if (UnicodeText::characterCount(field.stringValue()) > kMaximumLength) field.setStringValue(nowPassword);
    else nowPassword = field.stringValue();
    buttonOK->setEnabled(UnicodeText::characterCount(field.stringValue()) >= kMinimumLength);
    if (passwordTextField->isHidden()) passwordTextField->setStringValue(passwordSecureTextField->stringValue());
    else passwordSecureTextField->setStringValue(passwordTextField->stringValue());
    passwordImage->show();
}

void PasswordEnterViewControl::PasswordEye_Click() {
    const bool on = passwordEye->image() == NSImage::imageNamed("password_on");
    passwordEye->setImage(NSImage::imageNamed(on ? "password_off" : "password_on"));
    passwordTextField->setHidden(!passwordTextField->isHidden());
    passwordSecureTextField->setHidden(!passwordSecureTextField->isHidden());
}

bool PasswordEnterViewControl::controlTextViewDoCommandBySelector(NSTextField&, const std::string& selector) {
    Log::line("Selector method is (" + selector + ")");
    if (selector != "insertNewline:") return false;
    returnKeyPressed();
    return true;
}

void PasswordEnterViewControl::buttonOK_Click() { startCheck(passwordCheckQueue); }

void PasswordEnterViewControl::returnKeyPressed() {
    if (!buttonOK->isEnabled()) return;
    startCheck(DispatchQueue::global(QoS::background));
}

void PasswordEnterViewControl::buttonCancel_Click() {
    unlockResult = 0;
    closeUnlockDialog();
}

void PasswordEnterViewControl::enterBusyState() {
    passwordImage->hide();
    passwordEnterProgress->show();
    passwordEnterProgress->startAnimation();
    for (QWidget* control : std::initializer_list<QWidget*>{passwordSecureTextField, passwordTextField, passwordEye,
                                                            buttonOK, buttonCancel, passwordForgotLabel})
        control->setEnabled(false);
    NSClickGestureRecognizer::removeGestureRecognizer(*passwordForgotLabel, *forgotPasswordEvent);
    passwordErrorWarning->hide();
}

// The password and whether the USB watcher knows of any camera are taken
// here, on the main thread; the check reads nothing of the dialog.
void PasswordEnterViewControl::startCheck(const DispatchQueue& queue) {
    const std::string password = passwordSecureTextField->stringValue();
    const bool hasCameras = !deviceModelList().empty();
    enterBusyState();
    auto self = std::static_pointer_cast<PasswordEnterViewControl>(shared_from_this());
    queue.async([self, password, hasCameras] { self->checkEnteredPassword(password, hasCameras); });
}

void PasswordEnterViewControl::onMain(void (PasswordEnterViewControl::*step)()) {
    onMainDo([step](PasswordEnterViewControl& dialog) { (dialog.*step)(); });
}

template <class F>
void PasswordEnterViewControl::onMainDo(F step) {
    DispatchQueue::main().async([weak = std::weak_ptr<NSObject>(shared_from_this()), step = std::move(step)] {
        if (auto self = std::static_pointer_cast<PasswordEnterViewControl>(weak.lock())) step(*self);
    });
}

void PasswordEnterViewControl::checkEnteredPassword(const std::string& password, bool hasCameras) {
    Camera camera;
    camera.record = selectedRecord();
    const auto fields = camera.record ? readFields(*camera.record, [](const DiskDriver_Parameter& r) { return r; })
                                      : DiskDriver_Parameter{};
    if (!camera.record || !fields.UID) return onMain(&PasswordEnterViewControl::showCheckFailed);
    camera.uid = curUID = *fields.UID;
    Log::line(curUID);
    camera.model = fields.ModelName.value_or("");
    const auto commands = QXRCommand::commandDictionary(QXRModels::commandSetName(camera.model, fields.cut));
    if (!commands || !fields.ModelName) return onMain(&PasswordEnterViewControl::showCheckFailed);
    camera.commands = *commands;
    camera.service = deviceInfoManager().findDriverService(camera.uid);
    if (!camera.service) return onMain(&PasswordEnterViewControl::showCheckFailed);

    switch (askCamera(camera, password)) {
        case Answer::none: onMain(&PasswordEnterViewControl::showCheckFailed); break;
        case Answer::wrong: {
            Log::line("Error password");
            changeRecordOnMain(camera.record, [](DiskDriver_Parameter& r) { ++r.passwordErrorCnt; });
            const auto record = camera.record;
            onMainDo([record](PasswordEnterViewControl& dialog) {
                dialog.showWrongPassword(readFields(*record, [](const DiskDriver_Parameter& r) { return r.passwordErrorCnt; }));
            });
            break;
        }
        case Answer::right:
            Log::line("Correct password");
            changeRecordOnMain(camera.record, [](DiskDriver_Parameter& r) { r.passwordErrorCnt = 0; });
            if (!openStorageAfterUnlock && hasCameras) unlockForMaintenance(camera, password);
            onMainDo([password](PasswordEnterViewControl& dialog) { dialog.showUnlockSucceeded(password); });
            if (!openStorageAfterUnlock) {
                onMain(&PasswordEnterViewControl::closeUnlockDialog);
            } else {
                Clock::shared().sleepFor(1s);
                onMain(&PasswordEnterViewControl::showWaitingForStorage);
                showStorage(camera);
            }
            break;
    }
    IOObjectRelease(camera.service);
}

PasswordEnterViewControl::Answer PasswordEnterViewControl::askCamera(const Camera& camera, const std::string& password) {
    const auto byte = PasswordCheck::exchange(camera.service, password, camera.commands, PasswordCheck::kDialogPause, true);
    if (byte == 1) return Answer::right;
    if (byte == 0) return Answer::wrong;
    return Answer::none;
}

// The camera leaves the bus on the lockable write; the watcher's service is
// cleared before it, so a camera back soon is seen.
void PasswordEnterViewControl::unlockForMaintenance(const Camera& camera, const std::string& password) {
    const auto lockable = camera.code("QXR_LOCKABLE");
    if (!lockable) return;
    {
        auto& handler = *USBWatcherHandler::shared();
        std::lock_guard guard(handler.lock);
        handler.service.reset();
    }
    NvUSBcmd::writeBytes(camera.service, *lockable, std::vector<std::uint8_t>(password.begin(), password.end()));
    DispatchSemaphore back;
    FindQXR(
        [&back](bool, io_service_t service) {
            if (service) IOObjectRelease(service);
            back.signal();
        },
        false);
    back.wait();
}

void PasswordEnterViewControl::showStorage(const Camera& camera) {
    Log::line(curUID + " show storage");
    const bool readOnlyModel = camera.model.find("7488") != std::string::npos || camera.model.find("7489") != std::string::npos;
    if (const auto code = camera.code(readOnlyModel ? "QXR_UNLOCK_READONLY" : "QXR_HIDDENSTORAGE"))
        NvUSBcmd::writeUInt32Array(camera.service, *code, {0});
    Clock::shared().sleepFor(100ms);
    startShowStorageTimer();
}

void PasswordEnterViewControl::startShowStorageTimer() {
    timer = std::make_shared<DispatchSourceTimer>(DispatchQueue::global());
    timer->setEventHandler([weak = std::weak_ptr<NSObject>(shared_from_this())] {
        if (auto self = std::static_pointer_cast<PasswordEnterViewControl>(weak.lock())) self->showStorageTimerTick();
    });
    timer->schedule(Duration::zero(), 1s);
    timer->resume();
}

void PasswordEnterViewControl::showStorageTimerTick() {
    ++timerCnt;
    Log::line("timerCnt = " + std::to_string(timerCnt));
    if (timerCnt == kStorageTicks) {
        timer->cancel();
        isDeviceFound = false;
        return onMain(&PasswordEnterViewControl::showOpenStorageFailure);
    }
    if (!isDeviceFound) {
        if (const io_service_t service = deviceInfoManager().findDriverService(curUID)) {
            IOObjectRelease(service);
            isDeviceFound = true;
        }
        return;
    }
    if (isDeviceAdding || !isCameraRegistered()) return;
    timer->cancel();
    setDeviceIndexFound();
}

bool PasswordEnterViewControl::isCameraRegistered() const { return Redetection::isRegistered(curUID); }

void PasswordEnterViewControl::setDeviceIndexFound() {
    if (isDeviceIndexFound.exchange(true)) return;
    Log::line("Show storage");
    onMain(&PasswordEnterViewControl::closeUnlockDialog);
}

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
    passwordEnterProgress->hide();
}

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
    closeUnlockDialog();
    msgDialogSuccess = false;
    msgDialogTitle = Str::text("Fail");
    msgDialogText.clear();
    MsgDialogWindowController::showFromMainStoryboard();
}

void PasswordEnterViewControl::forgotPasswordClicked() {
    const auto record = selectedRecord();
    if (!record) return;
    const auto fields = readFields(*record, [](const DiskDriver_Parameter& r) { return r; });
    if (!fields.ModelName) return;
    const auto commands = QXRCommand::commandDictionary(QXRModels::commandSetName(*fields.ModelName, fields.cut));
    if (!commands) return;
    currentCmdDic().set(*commands);
    resetAllState = kDialogReady;
    MaintenanceDialog::open(MaintenanceDialogKind::resetAll);
    if (resetAllState != kDialogDone) return;
    unlockResult = 0;
    closeUnlockDialog();
}
