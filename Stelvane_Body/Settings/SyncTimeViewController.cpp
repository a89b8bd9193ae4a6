/*
 * Runs one camera clock sync when the dialog loads and shows how it ended. viewDidLoad sets the
 * waiting state and queues syncSelectedCamera on a background queue; the worker uses copies of the
 * camera's data and touches no widgets. It hands its outcome to showResult, which updates the
 * dialog on the main queue. Each path through the worker has to end there, because only showResult
 * brings up the OK button.
 */
#include "Stelvane_Body/Settings/SyncTimeViewController.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSProgressIndicator.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Settings/CameraClockSync.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/MessageDialogLayout.h"
#include "Stelvane_Body/Shell/QtText.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <optional>

namespace {

using LocalizedString::Str::text;

constexpr const char* kAction = "Sync time with PC";  // the event's, not translated

// What the worker needs of the selected camera's record, copied under its guard.
struct Camera {
    std::string uid;
    std::string modelName;
    std::string key;
    int cut = 0;
};

// Gives nothing if no camera is selected, or its record is missing or lacks a UID or model name.
// The fields are copied inside the read, so the worker keeps no reference into the registry.
std::optional<Camera> selectedCamera() {
    const auto selected = selectedDeviceEntry();
    if (!selected) return std::nullopt;
    const std::string key = selected->key();
    return SNBSD2DevicePar().read([&](const DeviceParameterMap& records) -> std::optional<Camera> {
        const auto found = records.find(key);
        if (found == records.end() || !found->second || !found->second->UID || !found->second->ModelName)
            return std::nullopt;
        return Camera{*found->second->UID, *found->second->ModelName, key, found->second->cut};
    });
}

}  // namespace

void SyncTimeViewController::loadView() {
    const auto layout = MessageDialogLayout::make({420, 160}, buttonCancel, buttonOK);
    SyncTimeImage = layout.icon;
    SyncTimeTitle = layout.title;
    SyncTimeMessage = layout.text;
    // The spinner takes the icon's place while the worker runs.
    SyncTimeProgress = new NSProgressIndicator(NSProgressIndicatorStyle::spinning);
    SyncTimeProgress->setFixedSize(32, 32);
    layout.grid->addWidget(SyncTimeProgress, 0, 0, 2, 1, Qt::AlignTop | Qt::AlignHCenter);
    // Keeps the column at least 52 wide, so the text stays in place when the 32 wide spinner gives
    // way to the icon.
    layout.grid->setColumnMinimumWidth(0, 52);
    buttonCancel->hide();
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { buttonOK_Click(); });
    setView(layout.view);
}

void SyncTimeViewController::viewDidLoad() {
    SyncTimeTitle->setText(qs(text("Sync time with PC")));
    buttonOK->setText(qs(text("OK")));
    buttonOK->hide();
    SyncTimeImage->hide();
    SyncTimeMessage->setText(qs(LocalizedString::Msg::text("Please wait...")));
    SyncTimeProgress->show();
    SyncTimeProgress->startAnimation();
    // If the controller is gone before the job starts, nothing runs. Otherwise self keeps it alive
    // until the worker returns.
    DispatchQueue::global(QoS::background).async([weak = weak_from_this(), this] {
        if (const auto self = weak.lock()) syncSelectedCamera();
    });
}

void SyncTimeViewController::viewWillAppear() {
    Google4Analytics::sendScreenView("Sync Time", "SyncTimeViewController");
}

void SyncTimeViewController::viewDidAppear() { window()->setTitle(""); }

void SyncTimeViewController::buttonOK_Click() {
    window()->close();
    NSApplication::shared().abortModal();
}

void SyncTimeViewController::syncSelectedCamera() {
    const auto camera = selectedCamera();
    // No usage event is sent here, as there is no model name to label it with.
    if (!camera) return showResult(false, "");
    const Google4Analytics::Parameters params{{"action", kAction}, {"label", camera->modelName}};
    // Model KV7429 with cut 2 looks up "KV7429Cmd_2"; a name without a dictionary gives an empty
    // one.
    const CommandDictionary cmdDic =
        QXRCommand::commandDictionary(camera->modelName + "Cmd_" + std::to_string(camera->cut)).value_or(CommandDictionary{});
    if (!CameraClockSync::syncCameraClock(camera->uid, cmdDic, camera->key)) {
        Google4Analytics::sendEvent("Settings_Failed", params);
        return showResult(false, "");
    }
    const std::string clock = CameraClockSync::readCameraClock(camera->uid, cmdDic);
    Google4Analytics::sendEvent("Settings", params);
    // A clock that cannot be read back still counts as success; the dialog then shows the title
    // without a time.
    showResult(true, clock.empty() ? "" : text("Sync time with PC") + "\n" + clock);
}

void SyncTimeViewController::showResult(bool success, std::string message) {
    // The message is moved into the closure because this call returns before the closure runs.
    DispatchQueue::main().async([weak = weak_from_this(), this, success, message = std::move(message)] {
        if (!weak.lock()) return;
        SyncTimeTitle->setText(qs(success ? text("Success") : text("Fail")));
        buttonOK->show();
        SyncTimeImage->setImage(NSImage::imageNamed(success ? "successIcon" : "failIcon"));
        SyncTimeImage->show();
        SyncTimeProgress->stopAnimation();
        SyncTimeProgress->hide();
        SyncTimeMessage->setText(qs(message));
    });
}
