/*
 * Shows the firmware upgrade dialog, whose content is chosen from the shared fwUpgradeState when
 * the view loads: a question, or the outcome of an upgrade. OK on the question swaps the buttons
 * for a progress indicator and starts the upgrade on a background queue; from there the widgets
 * are changed through onMain. The result lands in upgradeResult as a number. A negative one turns
 * this dialog into a failure notice, and another value leaves it as it stands.
 */
#include "Stelvane_Body/Update/FWUpgradeViewController.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/QtText.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"
#include "Stelvane_Body/Tools/Redetection.h"
#include "Stelvane_Body/Update/FirmwareManager.h"
#include "Stelvane_Body/Update/FirmwareUpgrade.h"

#include <QGridLayout>
#include <QLabel>

namespace {

namespace Str = LocalizedString::Str;

}  // namespace

// The static is built on the first call, so the opener and the dialog share one value whichever of
// them asks first.
SharedValue<std::string>& latestFirmwareVersion() {
    static SharedValue<std::string> version;
    return version;
}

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
    // The image and progress members are still null here; the call fills them through its
    // arguments, and viewDidLoad relies on that.
    grid->addWidget(MaintenanceDialogLayout::iconColumn(FWUpgradeImage, FWUpgradeProgress), 0, 0, 2, 1);
    FWUpgradeTitle = new QLabel;
    FWUpgradeTitle->setFont(NSFont::boldSystemFontOfSize(15));
    FWUpgradeQuestion = new QLabel;
    FWUpgradeQuestion->setTextFormat(Qt::PlainText);  // it shows the version text the cloud sent
    FWUpgradeQuestion->setWordWrap(true);
    // Stays under the title when the buttons go during the upgrade.
    FWUpgradeQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(FWUpgradeTitle, 0, 1);
    grid->addWidget(FWUpgradeQuestion, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    // This sets both button members, so it has to come before the connects that use them.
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
    // Done in the shared state is not taken at its word: if the camera still reports an older
    // version, the outcome becomes a failure before a text is picked. With 1.20.3 as the newest, a
    // camera at 1.19.3 ends up here.
    if (state == kDialogDone && !cameraRunsLatestFirmware()) {
        upgradeResult = static_cast<int>(FirmwareUpgrade::Result::oldFirmwareKept);
        logResult();
        // The shared state changes along with the local copy, so a later press of OK sees the same
        // outcome as the branches below.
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
        // Tells the failure found by the check above from one that was already in the shared
        // state; the latter gets the plain "Fail" text.
        const bool cutOff = upgradeResult == static_cast<int>(FirmwareUpgrade::Result::oldFirmwareKept);
        FWUpgradeQuestion->setText(
            qs(done ? Str::text("Success") : cutOff ? Str::text("Upgrade failed") : Str::text("Fail")));
        buttonCancel->hide();
    }
}

// A camera that left while flashing and came back keeps the firmware it had.
bool FWUpgradeViewController::cameraRunsLatestFirmware() {
    const std::string uid = currentUID().get();
    // The loop runs over a copy, so devices may come and go in the shared list meanwhile. Entries
    // without a record are skipped.
    for (const auto& entry : trDevice().copy()) {
        const auto record = parametersForKey(entry.key());
        if (!record) continue;
        // A missing version reads as empty text, which isAtLeast ranks below a newest version such
        // as 1.2.3, so that camera counts as not upgraded.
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

// One button does two jobs: it closes the dialog when an outcome is shown and starts the upgrade
// when the question is.
void FWUpgradeViewController::buttonOK_Click() {
    // Read once, so both tests below judge the same value even if another thread changes the state
    // in between.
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
    // With both buttons gone, the user can neither start a second upgrade nor cancel the running
    // one from here.
    buttonOK->hide();
    buttonCancel->hide();
    // Set before the worker is queued, because upgradeFirmware reads it on the other thread.
    // Without a window it keeps its former value.
    if (NSWindow* shown = window()) shownIn = std::static_pointer_cast<NSWindow>(shown->shared_from_this());
    auto self = std::static_pointer_cast<FWUpgradeViewController>(shared_from_this());
    // The captured shared pointer keeps the controller alive until the worker is through, even if
    // the dialog closes first.
    DispatchQueue::global(QoS::background).async([self] { self->upgradeFirmware(); });
}

void FWUpgradeViewController::buttonCancel_Click() { MaintenanceDialog::close(*this); }

// Runs on the background queue and stays there until the upgrade returns. Ticks arrive as
// callbacks and are passed to the main queue, and having no selected camera is reported as a
// result like the others.
void FWUpgradeViewController::upgradeFirmware() {
    auto self = std::static_pointer_cast<FWUpgradeViewController>(shared_from_this());
    const FirmwareUpgrade::Redetecting redetecting{shownIn, [self](int tick) {
        self->onMain([tick](FWUpgradeViewController& dialog) { dialog.FWUpgradeQuestion->setText(qs(countdownText(tick))); });
    }};
    const auto camera = FirmwareUpgrade::selectedCamera();
    finishWith(camera ? FirmwareUpgrade(*camera, redetecting).run() : FirmwareUpgrade::Result::noCamera);
}

// Counts down as ticks go up: five ticks before kLastTick it shows 5, at kLastTick 0.
std::string FWUpgradeViewController::countdownText(int tick) {
    return Str::text("Upgrading...") + " (" + std::to_string(Redetection::kLastTick - tick) + " " +
           Str::text("Seconds") + ")";
}

void FWUpgradeViewController::finishWith(FirmwareUpgrade::Result result) {
    // Stored first, since finishUpgrade and logResult read the member and take no argument.
    upgradeResult = static_cast<int>(result);
    finishUpgrade();
}

void FWUpgradeViewController::logResult() const {
    const int code = upgradeResult;
    Log::line("upgradeResult = " + std::to_string(code));
    Log::line("upgrade UID = " + currentUID().get() + ", upgradeResult = " + std::to_string(code));
}

void FWUpgradeViewController::finishUpgrade() {
    logResult();
    // Zero and above leave the dialog alone; negative results are the failures shown in place.
    if (upgradeResult >= 0) return;
    // Must precede the return of the OK button: in this state a press closes the dialog, while in
    // kDialogReady it would start another upgrade.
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

// Queues a change to the widgets on the main queue. The weak pointer means a waiting change does
// not hold a closed dialog in memory; if the controller is gone or its view is not loaded, the
// change is dropped.
void FWUpgradeViewController::onMain(std::function<void(FWUpgradeViewController&)> change) {
    std::weak_ptr<NSObject> weak = shared_from_this();
    DispatchQueue::main().async([weak, change = std::move(change)] {
        auto self = std::static_pointer_cast<FWUpgradeViewController>(weak.lock());
        if (self && self->isViewLoaded()) change(*self);
    });
}
