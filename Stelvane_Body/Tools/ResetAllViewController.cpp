#include "Stelvane_Body/Tools/ResetAllViewController.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Tools/CameraServiceWait.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/Redetection.h"

#include <QCheckBox>

#include <chrono>

using namespace std::chrono_literals;

namespace {

namespace Str = LocalizedString::Str;
namespace Msg = LocalizedString::Msg;

constexpr int kResetWaitStarted = 0;
constexpr int kLastPoll = 50;
constexpr Duration kAfterCommand = 150ms;
constexpr Duration kBeforeWait = 15s;
constexpr Duration kPollCycle = 1s;
constexpr Duration kAfterErase = 2s;
constexpr Duration kBeforeFactoryPassword = 3s;
constexpr std::uint32_t kFlagLength = 20;

// The first firmware number of a model that no longer needs what the table is about.
struct FirmwareLimit {
    const char* model;
    std::int64_t firstWithout;
};
constexpr FirmwareLimit kFormatLimits[] = {{"QXRAL", 10500}, {"QXRDU", 10200}, {"QXRIS", 10300}};
constexpr FirmwareLimit kFactoryPasswordLimits[] = {{"QXRDU", 10501}, {"QXRIS", 10603}, {"QXREMV", 10701}};

template <std::size_t N>
bool isBelowLimit(const FirmwareLimit (&limits)[N], const std::string& model, std::int64_t firmwareNumber) {
    for (const FirmwareLimit& limit : limits)
        if (model == limit.model) return firmwareNumber < limit.firstWithout;
    return false;
}


}  // namespace

ResetAllViewController::ResetAllViewController() { isKV7429 = currentModelName().find("KV7429") != std::string::npos; }

bool ResetAllViewController::needsFormat(const std::string& model, std::int64_t firmwareNumber) {
    return isBelowLimit(kFormatLimits, model, firmwareNumber);
}

bool ResetAllViewController::needsFactoryPassword(const std::string& model, std::int64_t firmwareNumber) {
    return isBelowLimit(kFactoryPasswordLimits, model, firmwareNumber);
}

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

MaintenanceDialogLayout::Question ResetAllViewController::parts() const {
    return {resetAllTitle, resetAllQuestion, buttonOK, buttonCancel, resetAllImage, resetAllProgress, fastFormatCheckbox};
}

void ResetAllViewController::viewDidLoad() {
    setUpFastFormatCheckbox();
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
    fastFormatCheckbox->setEnabled(false);
    auto self = std::static_pointer_cast<ResetAllViewController>(shared_from_this());
    MaintenanceDialog::runOnOK(
        *this, MaintenanceDialogKind::resetAll,
        [this] {
            resetAllResult = 0;
            MaintenanceDialogLayout::showBusy(parts());
        },
        [self](std::weak_ptr<NSWindow> shown) {
            self->shownIn = std::move(shown);
            self->runResetAll();
        });
}

void ResetAllViewController::buttonCancel_Click() { MaintenanceDialog::close(*this); }

void ResetAllViewController::runResetAll() {
    const int code = resetAllSteps();
    if (code != kResetWaitStarted) finish(code);  // otherwise the wait ends the run
}

// The steps up to the format wait: a failure code, or kResetWaitStarted.
int ResetAllViewController::resetAllSteps() {
    const auto entries = trDevice().copy();
    const int index = selectedDeviceIndex;
    if (index < 0 || index >= static_cast<int>(entries.size())) return -102;
    const std::string key = entries[index].key();
    const auto record = parametersForKey(key);
    if (!record) return -100;
    const auto fields = readFields(*record, [](const DiskDriver_Parameter& r) { return r; });
    if (!fields.isDeviceEncryption) return -1;
    if (!fields.UID) return -2;
    if (!fields.ModelName) return -3;
    if (!fields.FWVersionNumber) return -4;
    const CommandDictionary commands = currentCmdDic().get();
    camera = {key, *fields.isDeviceEncryption, commands.contains("QXR_LOCKABLE"), *fields.ModelName,
              *fields.FWVersionNumber};
    currentUID().set(*fields.UID);
    Log::line("resetAll UID = " + *fields.UID);

    const DriverService found = DriverService::find(*fields.UID);
    if (!found) return -10;
    const io_service_t service = found.get();
    setFormatBlock(key, true);
    const auto resetAll = commands.find("QXR_RESETALL");
    const bool erased = resetAll != commands.end() && NvUSBcmd::writeBytes(service, resetAll->second, {1});
    if (!erased) {
        setFormatBlock(key, false);
        return -5;
    }
    Clock::shared().sleepFor(kAfterCommand);
    resetBattery(service, commands);
    if (!formatIfNeeded(service, camera.model, camera.firmwareNumber)) {
        setFormatBlock(key, false);
        return -7;
    }
    Clock::shared().sleepFor(kBeforeWait);
    auto self = std::static_pointer_cast<ResetAllViewController>(shared_from_this());
    startResetAllFormatWait([self](bool finished) { self->resetAllFormatFinished(finished); });
    return kResetWaitStarted;
}

bool ResetAllViewController::formatIfNeeded(io_service_t service, const std::string& model, std::int64_t firmwareNumber) {
    if (!needsFormat(model, firmwareNumber)) return true;
    FormatMode mode = FormatMode::full;
    DispatchQueue::main().sync([&] { mode = selectedFormatMode(); });
    return sendFormatCommand(service, isKV7429, mode);
}

FormatMode ResetAllViewController::selectedFormatMode() const {
    return isViewLoaded() && fastFormatCheckbox->isChecked() ? FormatMode::fast : FormatMode::full;
}

void ResetAllViewController::startResetAllFormatWait(std::function<void(bool finished)> completion) {
    auto self = std::static_pointer_cast<ResetAllViewController>(shared_from_this());
    DispatchQueue::global(QoS::background).async([self, completion = std::move(completion)] {
        self->waitResetAllFormatFinish(completion);
    });
}

// Asks the camera once a second, at most 49 times, whether the erase is done.
void ResetAllViewController::waitResetAllFormatFinish(const std::function<void(bool finished)>& completion) {
    for (int counter = 1;; ++counter) {
        Clock::shared().sleepFor(kPollCycle);
        if (counter == kLastPoll) return completion(false);
        const DriverService service = DriverService::find(currentUID().get());
        const CommandDictionary commands = currentCmdDic().get();
        const auto format = commands.find("QXR_FORMAT_1");
        if (!service || format == commands.end()) continue;
        std::uint8_t answer[40] = {};
        readCommand(service.get(), format->second, answer, sizeof answer);
        Clock::shared().sleepFor(kAfterCommand);
        if (answer[0] == kFinished) return completion(true);
        Log::line("format result = " + std::to_string(answer[0]));
    }
}

void ResetAllViewController::resetAllFormatFinished(bool finished) {
    Log::line(std::string("return value = ") + (finished ? "true" : "false"));
    if (!finished) {
        setFormatBlock(camera.key, false);
        return finish(-8);
    }
    Clock::shared().sleepFor(kAfterErase);
    setFormatBlock(camera.key, false);
    if (isProtectedAfterErase()) {
        // Rebooted now, it would come back locked by a password its owner never set.
        if (!camera.lockable || !needsFactoryPassword(camera.model, camera.firmwareNumber)) return finish(-11);
        Clock::shared().sleepFor(kBeforeFactoryPassword);
        return finish(writeFactoryPassword(AppConfiguration::shared().factoryDefaultPassword));
    }
    Redetection::rebootAndRedetect(Duration::zero(), shownIn);
    finish(1);
}

// The camera's own answer, not its record: the record was read before the
// run, after the tools page's unlock may already have lifted the protection
// that older firmware puts back as its factory password. A camera whose set
// cannot tell counts as the gathering counts it; one that does not answer, as its record.
bool ResetAllViewController::isProtectedAfterErase() const {
    const CommandDictionary commands = currentCmdDic().get();
    const auto encrypted = commands.find("QXR_IS_ENCRYPT");
    if (encrypted == commands.end()) return false;
    const DriverService service = DriverService::find(currentUID().get());
    std::uint8_t answer[kFlagLength] = {};
    const bool answered = service && readCommand(service.get(), encrypted->second, answer, sizeof answer);
    Clock::shared().sleepFor(kAfterCommand);
    return answered ? answer[0] == 1 : camera.encrypted;
}

// The camera lifts the protection when it is sent its password with the
// lockable command, and leaves the bus as it does: the write's own status may
// never come, so the camera's return decides.
int ResetAllViewController::writeFactoryPassword(const std::string& password) {
    {
        const DriverService service = CameraServiceWait::withinBound(currentUID().get());
        if (!service) return -9;
        const CommandDictionary commands = currentCmdDic().get();
        const auto lockable = commands.find("QXR_LOCKABLE");
        bool hasCameras = false;
        DispatchQueue::main().sync([&] { hasCameras = !deviceModelList().empty(); });
        const bool ready = lockable != commands.end() && hasCameras &&
                           PasswordCheck::verifyPassword(service.get(), password, commands);
        if (!ready) return -9;
        CameraServiceWait::forgetWatcherService();
        NvUSBcmd::writeBytes(service.get(), lockable->second, NvUSBcmd::bytesOf(password));
    }
    if (!CameraServiceWait::awaitReturn()) return -9;
    Redetection::rebootAndRedetect(Duration::zero(), shownIn);
    return 1;
}

void ResetAllViewController::finish(int code) {
    resetAllResult = code;
    handleResetAllResult();
}

void ResetAllViewController::handleResetAllResult() {
    const int code = resetAllResult;
    Log::line("resetAllResult = " + std::to_string(code));
    Log::line("resetAllResult = " + std::to_string(code));
    if (code >= 0) return;  // the re-detection reopens the dialog
    resetAllState = kDialogFailed;
    std::weak_ptr<NSObject> weak = shared_from_this();
    DispatchQueue::main().async([weak] {
        if (auto self = std::static_pointer_cast<ResetAllViewController>(weak.lock())) self->showResetAllFailed();
    });
}

void ResetAllViewController::showResetAllFailed() {
    if (!isViewLoaded()) return;
    MaintenanceDialogLayout::showOutcome(parts(), false);
}
