#include "Stelvane_Body/Tools/DiskFormatViewControl.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSAttributedString.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/QtText.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/Redetection.h"
#include "Stelvane_Body/Tools/UnlockState.h"

#include <QCheckBox>
#include <QLabel>

#include <chrono>

using namespace std::chrono_literals;

namespace {

namespace Str = LocalizedString::Str;
namespace Msg = LocalizedString::Msg;

constexpr int kWaitStarted = 0;

bool containsAny(const std::string& text, std::initializer_list<const char*> codes) {
    for (const char* code : codes)
        if (text.find(code) != std::string::npos) return true;
    return false;
}

}  // namespace

DiskFormatViewControl::DiskFormatViewControl() { isKV7429 = currentModelName().find("KV7429") != std::string::npos; }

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

MaintenanceDialogLayout::Question DiskFormatViewControl::parts() const {
    return {diskFormatTitle, diskFormatQuestion, buttonOK, buttonCancel, diskFormatImage, diskFormatProgress,
            fastFormatCheckbox};
}

void DiskFormatViewControl::viewDidLoad() {
    setUpFastFormatCheckbox();
    MaintenanceDialogLayout::showState(
        parts(), diskFormatState, Str::text("Format Disk"),
        Msg::text("All data will be permanently erased.") + "\n" + Msg::text("Are you sure you want to continue?"));
}

void DiskFormatViewControl::setUpFastFormatCheckbox() {
    MaintenanceDialogLayout::setUpFastFormatCheckbox(*fastFormatCheckbox, isKV7429);
}

void DiskFormatViewControl::viewWillAppear() {
    Google4Analytics::sendScreenView("Disk Format", "DiskFormatViewController");
    if (titleString) diskFormatTitle->setText(qs(*titleString));
}

void DiskFormatViewControl::viewDidAppear() { window()->setTitle(""); }

void DiskFormatViewControl::buttonOK_Click() {
    fastFormatCheckbox->setEnabled(false);
    auto self = std::static_pointer_cast<DiskFormatViewControl>(shared_from_this());
    MaintenanceDialog::runOnOK(
        *this, MaintenanceDialogKind::diskFormat,
        [this] {
            formatResult = 0;
            MaintenanceDialogLayout::showBusy(parts());
        },
        [self](std::weak_ptr<NSWindow> shown) {
            self->shownIn = std::move(shown);
            self->formatDisk();
        },
        QoS::default_);
}

void DiskFormatViewControl::buttonCancel_Click() { MaintenanceDialog::close(*this); }

void DiskFormatViewControl::formatDisk() {
    const int code = formatSteps();
    if (code == kWaitStarted) return;  // the wait ends the format
    formatResult = code;
    endFormat();
}

// The steps up to the format command: a failure code, or kWaitStarted.
int DiskFormatViewControl::formatSteps() {
    const auto entries = trDevice().copy();
    const int index = selectedDeviceIndex;
    if (index < 0 || index >= static_cast<int>(entries.size())) return -101;
    const std::string key = entries[index].key();
    const auto record = parametersForKey(key);
    if (!record) return -1;
    const auto fields = readFields(*record, [](const DiskDriver_Parameter& r) { return r; });
    if (!fields.isDeviceEncryption) return -1;
    if (!fields.UID) return -2;
    currentUID().set(*fields.UID);
    Log::line("format UID = " + *fields.UID);
    modelName = fields.ModelName.value_or("");
    const io_service_t service = deviceInfoManager().findDriverService(*fields.UID);
    if (!service) return -3;
    struct Release {
        io_service_t service;
        ~Release() { IOObjectRelease(service); }
    } release{service};
    if (*fields.isDeviceEncryption &&
        !PasswordCheck::verifyPassword(service, lastUnlockPassword().get(), currentCmdDic().get()))
        return -6;
    setFormatBlock(key, true);
    resetBattery(service, currentCmdDic().get());
    FormatMode mode = FormatMode::full;
    DispatchQueue::main().sync([&] { mode = selectedFormatMode(); });
    if (!sendFormatCommand(service, isKV7429, mode)) {
        setFormatBlock(key, false);
        return -4;
    }
    startWaitFormatFinish(key);
    return kWaitStarted;
}

FormatMode DiskFormatViewControl::selectedFormatMode() const {
    return isViewLoaded() && fastFormatCheckbox->isChecked() ? FormatMode::fast : FormatMode::full;
}

void DiskFormatViewControl::startWaitFormatFinish(const std::string& key) {
    auto self = std::static_pointer_cast<DiskFormatViewControl>(shared_from_this());
    DispatchQueue::global(QoS::background).async([self, key] { self->waitFormatFinish(key); });
}

void DiskFormatViewControl::waitFormatFinish(const std::string& key) {
    const bool recentSystem = ProcessInfo::processInfo().operatingSystemVersion().majorVersion >= 13;
    const Duration cycle = recentSystem ? Duration(1s) : Duration(5s);
    const int limit = recentSystem ? 50 : 10;
    for (int counter = 1;; ++counter) {
        Clock::shared().sleepFor(cycle);
        if (counter >= limit) return formatFinished(false, key);
        const std::string uid = currentUID().get();
        const io_service_t service = deviceInfoManager().findDriverService(uid);
        Log::line(std::string("[Debug] DiskFormatViewControl waitFormatFinish isFindService = ") +
                  (service ? "true" : "false"));
        Log::breadcrumb("waitFormatFinish counter: " + std::to_string(counter));
        const CommandDictionary commands = currentCmdDic().get();
        const auto format = commands.find("QXR_FORMAT_1");
        if (!service || format == commands.end()) {
            if (service) IOObjectRelease(service);
            continue;
        }
        std::uint8_t answer[40] = {};
        readCommand(service, format->second, answer, sizeof answer);
        IOObjectRelease(service);
        Clock::shared().sleepFor(300ms);
        if (answer[0] == kFinished) return formatFinished(true, key);
        Log::line("format result = " + std::to_string(answer[0]));
    }
}

void DiskFormatViewControl::formatFinished(bool success, const std::string& key) {
    Log::line(std::string("return value = ") + (success ? "true" : "false"));
    if (!success) {
        formatResult = -5;
        setFormatBlock(key, false);
        return endFormat();
    }
    Clock::shared().sleepFor(2s);
    setFormatBlock(key, false);
    if (!containsAny(modelName, {"7486", "7488", "7489"})) Redetection::rebootAndRedetect(Duration::zero(), shownIn);
    if (const auto record = parametersForKey(key)) {
        if (readFields(*record, [](const DiskDriver_Parameter& r) { return r.DeviceParam != nullptr; }))
            record->writeDeviceConfigFile();
    }
    formatResult = 1;
    endFormat();
}

// The opener goes on at once; the outcome stays on screen for 5 s. The
// outcome is queued before the abort, so the opener finds it shown.
void DiskFormatViewControl::endFormat() {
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
    titleString.reset();
    diskFormatTitle->setText(qs(Str::text("Format Disk")));
    Log::line("formatResult = " + std::to_string(code));
    const bool failed = code < 0;
    diskFormatState = failed ? kDialogFailed : kDialogDone;
    MaintenanceDialogLayout::showOutcome(parts(), !failed);
    std::weak_ptr<NSObject> weak = shared_from_this();
    DispatchQueue::main().asyncAfter(5s, [weak] {
        auto self = std::static_pointer_cast<DiskFormatViewControl>(weak.lock());
        if (self && self->window()) self->window()->close();
    });
}
