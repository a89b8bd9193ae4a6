#include "Stelvane_Body/Tools/ResetDefaultViewController.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/LocalizedString.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/Redetection.h"
#include "Stelvane_Body/Tools/ResetBatteryProtocol.h"
#include "Stelvane_Body/Tools/UnlockState.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

namespace Str = LocalizedString::Str;
namespace Msg = LocalizedString::Msg;

constexpr Duration kAfterDefaultsCommand = 150ms;
constexpr Duration kBeforeReboot = 2s;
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

MaintenanceDialogLayout::Question ResetDefaultViewController::parts() const {
    return {resetDefaultTitle, resetDefaultQuestion, buttonOK, buttonCancel, resetDefaultImage, resetDefaultProgress};
}

void ResetDefaultViewController::viewDidLoad() {
    MaintenanceDialogLayout::showState(
        parts(), resetDefaultState, Str::text("Reset Device"),
        Msg::text("All settings will be reset to default.") + " \r" + Msg::text("Are you sure you want to continue?"));
}

void ResetDefaultViewController::viewWillAppear() {
    Google4Analytics::sendScreenView("Reset Default", "ResetDefaultViewController");
}

void ResetDefaultViewController::viewDidAppear() { window()->setTitle(""); }

void ResetDefaultViewController::buttonOK_Click() {
    const std::uint8_t state = resetDefaultState;
    if (state == kDialogDone || state == kDialogFailed) return MaintenanceDialog::close(*this);
    if (state != kDialogReady) return;
    resetDefaultResult = 0;
    MaintenanceDialogLayout::showBusy(parts());
    if (NSWindow* shown = window()) shownIn = std::static_pointer_cast<NSWindow>(shown->shared_from_this());
    auto self = std::static_pointer_cast<ResetDefaultViewController>(shared_from_this());
    DispatchQueue::global(QoS::background).async([self] { self->performResetDefault(); });
}

void ResetDefaultViewController::buttonCancel_Click() { MaintenanceDialog::close(*this); }

void ResetDefaultViewController::performResetDefault() {
    runResetDefault();
    const int result = resetDefaultResult;
    Log::line("resetDefaultResult = " + std::to_string(result));
    if (result >= 0) return;  // the re-detection reopens the dialog
    resetDefaultState = kDialogFailed;
    std::weak_ptr<NSObject> weak = shared_from_this();
    DispatchQueue::main().async([weak] {
        if (auto self = std::static_pointer_cast<ResetDefaultViewController>(weak.lock())) self->showResetDefaultFailed();
    });
}

void ResetDefaultViewController::runResetDefault() { resetDefaultResult = resetDefaultSteps(); }

int ResetDefaultViewController::resetDefaultSteps() {
    const auto entries = trDevice().copy();
    const int index = selectedDeviceIndex;
    if (index < 0 || index >= static_cast<int>(entries.size())) return -102;
    const auto record = parametersForKey(entries[index].key());
    if (!record) return -100;
    const auto fields = readFields(*record, [](const DiskDriver_Parameter& r) { return r; });
    if (!fields.isDeviceEncryption) return -1;
    if (!fields.UID) return -2;
    currentUID().set(*fields.UID);
    Log::line("resetDefault UID = " + *fields.UID);
    const io_service_t service = deviceInfoManager().findDriverService(*fields.UID);
    if (!service) return -3;
    struct Release {
        io_service_t service;
        ~Release() { IOObjectRelease(service); }
    } release{service};
    const CommandDictionary commands = currentCmdDic().get();
    if (*fields.isDeviceEncryption && !PasswordCheck::verifyPassword(service, lastUnlockPassword().get(), commands))
        return -5;
    ResetBatteryProtocol().resetBattery(service);
    const auto reset = commands.find("QXR_RESET");
    if (reset == commands.end()) return -4;
    const bool written = NvUSBcmd::writeBytes(service, reset->second, {1});
    Clock::shared().sleepFor(kAfterDefaultsCommand);
    if (!written) return -4;
    Clock::shared().sleepFor(kBeforeReboot);
    Redetection::rebootAndRedetect(kAfterReboot, shownIn);
    return 1;
}

void ResetDefaultViewController::showResetDefaultFailed() {
    if (!isViewLoaded()) return;
    MaintenanceDialogLayout::showOutcome(parts(), false);
}
