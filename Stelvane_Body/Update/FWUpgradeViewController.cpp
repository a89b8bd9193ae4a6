#include "Stelvane_Body/Update/FWUpgradeViewController.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/Process.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/QXRModels.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Device/USBWatcherHandler.h"
#include "Stelvane_Body/Settings/CameraSettingWrites.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Shell/LocalizedString.h"
#include "Stelvane_Body/Shell/QtText.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"
#include "Stelvane_Body/Tools/PasswordCheck.h"
#include "Stelvane_Body/Tools/Redetection.h"
#include "Stelvane_Body/Tools/UnlockState.h"
#include "Stelvane_Body/Update/FirmwareManager.h"

#include <QGridLayout>
#include <QLabel>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstring>

using namespace std::chrono_literals;

namespace {

namespace Str = LocalizedString::Str;

constexpr int kContinuesOnWait = 0;  // the path goes on on a wait's queue

std::string upper(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Releases a driver service when the step that found it ends.
struct ServiceHold {
    io_service_t service;
    ~ServiceHold() {
        if (service) IOObjectRelease(service);
    }
};

}  // namespace

SharedValue<std::string>& latestFirmwareVersion() {
    static SharedValue<std::string> version;
    return version;
}

// The camera the worker upgrades, as its record gave it when the worker began.
struct FWUpgradeViewController::Target {
    std::string key;
    int deviceIndex = 0;
    std::string model;
    std::string uid;
    bool encrypted = false;
    bool oldFirmware = false;
};

void FWUpgradeViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(440, 170);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(227, 227, 227));
    view->setPalette(palette);
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(16);
    grid->addWidget(MaintenanceDialogLayout::iconColumn(FWUpgradeImage, FWUpgradeProgress), 0, 0, 2, 1);
    FWUpgradeTitle = new QLabel;
    FWUpgradeTitle->setFont(NSFont::boldSystemFontOfSize(15));
    FWUpgradeQuestion = new QLabel;
    FWUpgradeQuestion->setWordWrap(true);
    // Stays under the title when the buttons go during the upgrade.
    FWUpgradeQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(FWUpgradeTitle, 0, 1);
    grid->addWidget(FWUpgradeQuestion, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    grid->addLayout(MaintenanceDialogLayout::buttonRow(buttonCancel, buttonOK), 2, 0, 1, 2);
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { buttonOK_Click(); });
    QObject::connect(buttonCancel, &QPushButton::clicked, [this] { buttonCancel_Click(); });
    setView(view);
}

void FWUpgradeViewController::viewDidLoad() {
    buttonOK->setText(qs(Str::text("OK")));
    buttonCancel->setText(qs(Str::text("Cancel")));
    FWUpgradeTitle->setText(qs(Str::text("Firmware Upgrade")));
    std::uint8_t state = fwUpgradeState;
    if (state == kDialogDone && !cameraRunsLatestFirmware()) {
        upgradeResult = kOldFirmwareKept;
        logResult();
        fwUpgradeState = state = kDialogFailed;
    }
    if (state == kDialogReady) {
        FWUpgradeImage->hide();
        FWUpgradeQuestion->setText(qs(Str::text("Latest FW Ver") + ": " +
                                      FirmwareManager::displayVersion(latestFirmwareVersion().get()) + "\n" +
                                      Str::text("Do you want to upgrade now?")));
    } else if (state == kDialogDone || state == kDialogFailed) {
        const bool done = state == kDialogDone;
        FWUpgradeImage->setImage(NSImage::imageNamed(done ? "successIcon" : "failIcon"));
        const bool cutOff = upgradeResult == kOldFirmwareKept;
        FWUpgradeQuestion->setText(
            qs(done ? Str::text("Success") : cutOff ? Str::text("Upgrade failed") : Str::text("Fail")));
        buttonCancel->hide();
    }
}

// A camera that left while flashing and came back keeps the firmware it had.
bool FWUpgradeViewController::cameraRunsLatestFirmware() {
    const std::string uid = currentUID().get();
    for (const auto& entry : trDevice().copy()) {
        const auto record = parametersForKey(entry.key());
        if (!record) continue;
        const auto [recordUID, version] = readFields(*record, [](const DiskDriver_Parameter& r) {
            return std::pair{r.UID.value_or(""), r.FWVersion.value_or("")};
        });
        if (recordUID == uid) return FirmwareManager::isAtLeast(version, latestFirmwareVersion().get());
    }
    return true;  // the re-detection found it; nothing here says otherwise
}

void FWUpgradeViewController::viewWillAppear() {
    Google4Analytics::sendScreenView("FW Upgrade", "FWUpgradeViewController");
}

void FWUpgradeViewController::viewDidAppear() { window()->setTitle(""); }

void FWUpgradeViewController::buttonOK_Click() {
    const std::uint8_t state = fwUpgradeState;
    if (state == kDialogDone || state == kDialogFailed) {
        Log::line(std::to_string(PlugInDeviceCnt().copy()));
        return MaintenanceDialog::close(*this);
    }
    if (state != kDialogReady) return;
    upgradeResult = 0;
    FWUpgradeQuestion->setText(qs(Str::text("Downloading...")));
    FWUpgradeImage->hide();
    FWUpgradeProgress->show();
    FWUpgradeProgress->startAnimation();
    buttonOK->hide();
    buttonCancel->hide();
    if (NSWindow* shown = window()) shownIn = std::static_pointer_cast<NSWindow>(shown->shared_from_this());
    auto self = std::static_pointer_cast<FWUpgradeViewController>(shared_from_this());
    DispatchQueue::global(QoS::background).async([self] { self->upgradeFirmware(); });
}

void FWUpgradeViewController::buttonCancel_Click() { MaintenanceDialog::close(*this); }

void FWUpgradeViewController::upgradeFirmware() {
    const int code = upgradeSteps();
    if (code != kContinuesOnWait) finishWith(code);
}

int FWUpgradeViewController::upgradeSteps() {
    const int index = selectedDeviceIndex;
    Log::line(std::to_string(index));
    const auto entries = trDevice().copy();
    if (index < 0 || index >= static_cast<int>(entries.size())) return kNoCamera;
    Target target{.key = entries[index].key(), .deviceIndex = entries[index].index};
    const auto record = parametersForKey(target.key);
    if (!record) return kNoCamera;
    readFields(*record, [&](const DiskDriver_Parameter& r) {
        target.model = r.ModelName.value_or("");
        target.uid = r.UID.value_or("");
        target.encrypted = r.isDeviceEncryption.value_or(false);
        target.oldFirmware = r.isOldFirmware;
    });
    if (!FirmwareManager::shared().downloadFirmware(target.model)) return kDownloadFailed;
    DispatchQueue::main().async(
        [model = target.model] { Google4Analytics::sendEvent("FW_Upgrade", {{"action", model}}); });
    const auto& models = FirmwareManager::deivceModel();
    if (std::ranges::find(models, target.model) == models.end()) return kUnknownModel;
    return target.encrypted ? encryptedPath(target) : ordinaryOrOldFirmwarePath(target);
}

int FWUpgradeViewController::ordinaryOrOldFirmwarePath(const Target& target) {
    currentUID().set(target.oldFirmware ? expectedSerialAfterUpgrade() : target.uid);
    // A camera with old firmware has no unique id: it is taken by its position.
    const ServiceHold hold{target.oldFirmware ? findDriverServiceAtIndex(target.deviceIndex)
                                              : CameraSettingWrites::findCameraService(target.uid)};
    if (!target.oldFirmware && !hold.service) return kNoService;
    Log::line(currentUID().get());
    if (!isSuccessCopyFwBinFileToDevice(target.model, cameraVolumePath(target, hold.service))) return kCopyFailed;
    Log::line("Reboot begin");
    const std::uint64_t sentTo = registryEntryID(hold.service);
    if (!sendUpgradeCommand(hold.service)) return kUpgradeCommandFailed;
    Clock::shared().sleepFor(10s);
    startRedetection(sentTo);
    return kStarted;
}

int FWUpgradeViewController::encryptedPath(const Target& target) {
    currentUID().set(target.uid);
    const ServiceHold hold{CameraSettingWrites::findCameraService(target.uid)};
    if (!hold.service) return kNoService;
    setUpgradeBlock(target.key, true);
    if (!unlockReadOnly(hold.service)) {
        setUpgradeBlock(target.key, false);
        return kUnlockFailed;
    }
    auto self = std::static_pointer_cast<FWUpgradeViewController>(shared_from_this());
    waitForReenumeration([self, target](bool found, io_service_t service) { self->afterUnlock(target, found, service); });
    return kContinuesOnWait;
}

void FWUpgradeViewController::afterUnlock(const Target& target, bool found, io_service_t service) {
    const ServiceHold hold{service};
    const auto fail = [&](int code) {
        setUpgradeBlock(target.key, false);
        finishWith(code);
    };
    if (!found) return fail(kCopyFailed);
    if (!isSuccessCopyFwBinFileToDevice(target.model, cameraVolumePath(target, service)))
        return fail(kUpgradeCommandFailed);
    if (!hideStorage(service)) return fail(kHideFailed);
    auto self = std::static_pointer_cast<FWUpgradeViewController>(shared_from_this());
    waitForReenumeration([self, key = target.key](bool back, io_service_t again) {
        setUpgradeBlock(key, false);
        self->afterHiding(back, again);
    });
}

void FWUpgradeViewController::afterHiding(bool found, io_service_t service) {
    const ServiceHold hold{service};
    if (!found) return finishWith(kNotBackAfterHiding);
    const std::uint64_t sentTo = registryEntryID(service);
    if (!sendUpgradeCommand(service)) return finishWith(kEncryptedUpgradeCommandFailed);
    startRedetection(sentTo);
    finishWith(kStarted);
}

// The re-detection may start only once the camera has left to flash: while
// it is still on the bus it would be "found" at once.
void FWUpgradeViewController::startRedetection(std::uint64_t sentTo) {
    auto self = std::static_pointer_cast<FWUpgradeViewController>(shared_from_this());
    Redetection::Owner owner = shownIn;
    if (!waitUntilGone(sentTo)) {
        Log::line("the camera never left to flash its firmware");
        DispatchQueue::main().async([owner] { Redetection::showAsyncFindResult(Redetection::kTimedOut, owner); });
        return;
    }
    Redetection::AsyncFind(owner, [self](int tick) {
        self->onMain([tick](FWUpgradeViewController& dialog) { dialog.FWUpgradeQuestion->setText(qs(countdownText(tick))); });
    });
}

std::string FWUpgradeViewController::countdownText(int tick) {
    return Str::text("Upgrading...") + " (" + std::to_string(Redetection::kLastTick - tick) + " " +
           Str::text("Seconds") + ")";
}

// Polls once a second, for as long as the re-detection would, for the moment
// the driver service that names the camera is no longer the one the upgrade
// command went to: it has left, or has already left and come back (a quick
// flash, within the pause after the command).
bool FWUpgradeViewController::waitUntilGone(std::uint64_t sentTo) {
    const std::string uid = currentUID().get();
    for (int poll = 0; poll < Redetection::kLastTick; ++poll) {
        {
            std::lock_guard guard(USBWatcherHandler::shared()->lock);
            USBWatcherHandler::shared()->service = 0;
        }
        const ServiceHold hold{CameraSettingWrites::findCameraService(uid)};
        if (!hold.service || registryEntryID(hold.service) != sentTo) return true;
        Clock::shared().sleepFor(1s);
    }
    return false;
}

std::uint64_t FWUpgradeViewController::registryEntryID(io_service_t service) {
    std::uint64_t id = 0;
    if (service) IORegistryEntryGetRegistryEntryID(service, &id);
    return id;
}

void FWUpgradeViewController::waitForReenumeration(Continuation continuation) {
    auto& handler = *USBWatcherHandler::shared();
    {
        std::lock_guard guard(handler.lock);
        handler.service = 0;
    }
    DispatchQueue::global(QoS::background).async([continuation = std::move(continuation)] {
        auto& watched = *USBWatcherHandler::shared();
        for (int counter = 1;; ++counter) {
            Clock::shared().sleepFor(1s);
            if (counter >= kReEnumerationPolls) return continuation(false, 0);
            io_service_t service = 0;
            {
                std::lock_guard guard(watched.lock);
                service = watched.service;
                if (service) IOObjectRetain(service);
            }
            if (service) return continuation(true, service);
        }
    });
}

bool FWUpgradeViewController::isSuccessCopyFwBinFileToDevice(const std::string& model, const std::string& volume) {
    const auto fileName = QXRModels::firmwareFileNameByModel(model);
    if (!fileName) return false;
    const QUrl destination(qs(volume), QUrl::StrictMode);
    if (volume.empty() || !destination.isValid() || !destination.isLocalFile()) return false;
    const std::string folder = destination.toLocalFile().toStdString();
    const auto source = FirmwareManager::shared().resourceURL();
    auto copy = [&](const std::string& name) {
        const auto outcome = Process::run({.executable = "/bin/cp",
                                           .arguments = {"-p", (source / name).string(), folder},
                                           .errorsIntoOutput = true});
        Log::system("isSuccessCopyFwBinFileToDevice(devNum:isDeviceEncription:service:) shell command " +
                    outcome.output);
        return outcome.launched && outcome.status == 0;
    };
    // Without the main image on the camera an upgrade command would flash nothing.
    if (!copy(*fileName)) return false;
    if (const auto extra = QXRModels::extraFirmwareFileByModel(model)) {
        if (!copy(std::string(*extra))) Log::line(std::string(*extra) + " was not copied to the camera");
    }
    return true;
}

// The volume of the camera being upgraded (never another one plugged in beside it).
std::string FWUpgradeViewController::cameraVolumePath(const Target& target, io_service_t service) const {
    Clock::shared().sleepFor(3s);
    const auto volume = target.oldFirmware ? deviceInfoManager().volumePathOfService(service)
                                           : deviceInfoManager().volumePath(upper(target.uid), 0);
    return volume.value_or("");
}

bool FWUpgradeViewController::sendCommand(io_service_t service, const char* name, bool pause) {
    const CommandDictionary commands = currentCmdDic().get();
    const auto command = commands.find(name);
    if (command == commands.end()) return false;
    const bool written = NvUSBcmd::writeBytes(service, command->second, {1});
    if (pause) Clock::shared().sleepFor(150ms);
    return written;
}

bool FWUpgradeViewController::unlockReadOnly(io_service_t service) {
    return PasswordCheck::verifyPassword(service, lastUnlockPassword().get(), currentCmdDic().get()) &&
           sendCommand(service, "QXR_UNLOCK_READONLY", true);
}

bool FWUpgradeViewController::hideStorage(io_service_t service) {
    return PasswordCheck::verifyPassword(service, lastUnlockPassword().get(), currentCmdDic().get()) &&
           sendCommand(service, "QXR_HIDDENSTORAGE", true);
}

bool FWUpgradeViewController::sendUpgradeCommand(io_service_t service) {
    return service && sendCommand(service, "QXR_FW_UPGRADE", false);
}

// Registry changes are made on the main thread; this one is in place before the next command.
void FWUpgradeViewController::setUpgradeBlock(const std::string& key, bool block) {
    DispatchQueue::main().sync([&] {
        if (const auto record = parametersForKey(key))
            changeFields(*record, [block](DiskDriver_Parameter& r) { r.isFWUpgradeBlock = block; });
    });
}

void FWUpgradeViewController::finishWith(int code) {
    upgradeResult = code;
    finishUpgrade();
}

void FWUpgradeViewController::logResult() const {
    const int code = upgradeResult;
    Log::line("upgradeResult = " + std::to_string(code));
    Log::line("upgrade UID = " + currentUID().get() + ", upgradeResult = " + std::to_string(code));
}

void FWUpgradeViewController::finishUpgrade() {
    logResult();
    if (upgradeResult >= 0) return;
    fwUpgradeState = kDialogFailed;
    onMain([](FWUpgradeViewController& dialog) {
        dialog.FWUpgradeProgress->stopAnimation();
        dialog.FWUpgradeProgress->hide();
        dialog.FWUpgradeImage->setImage(NSImage::imageNamed("failIcon"));
        dialog.FWUpgradeImage->show();
        dialog.FWUpgradeQuestion->setText(qs(Str::text("Upgrade failed")));
        dialog.buttonOK->setEnabled(true);
        dialog.buttonOK->show();
    });
}

void FWUpgradeViewController::onMain(std::function<void(FWUpgradeViewController&)> change) {
    std::weak_ptr<NSObject> weak = shared_from_this();
    DispatchQueue::main().async([weak, change = std::move(change)] {
        auto self = std::static_pointer_cast<FWUpgradeViewController>(weak.lock());
        if (self && self->isViewLoaded()) change(*self);
    });
}

std::string FWUpgradeViewController::expectedSerialAfterUpgrade() { return expectedSerialAt(NSDate::date()); }

std::string FWUpgradeViewController::expectedSerialAt(const NSDate& when) {
    using namespace std::chrono;
    const auto local = floor<milliseconds>(when.time()) + NSTimeZone::localTimeZone().secondsFromGMT(when);
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{local - day};
    char digits[40];
    std::snprintf(digits, sizeof digits, "%04d%02u%02u%02d%02d%02d%03d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits, digits + std::strlen(digits), number);
    if (error != std::errc{} || *end != 0 || number <= 0) return "";
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(number));
    std::string serial(hex);
    serial[0] = static_cast<char>('A' + weekday{day}.c_encoding());
    return serial + "0";
}
