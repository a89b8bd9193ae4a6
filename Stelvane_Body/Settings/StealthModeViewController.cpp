/*
 * Shows a few camera settings as pop-ups in a modal table and sends a new choice to the camera as
 * soon as it is picked. A static row list ties each title to its options, its field in the
 * settings and its command; buildRows combines that list with the current values into dataSource,
 * from which the table's cells are made. A pick returns through popUpButtonDidChange to
 * applyChange, which checks the camera, sends the command, stores the value, rewrites the
 * configuration file and rebuilds the rows. The opener has to set curUID, deviceParam and cmdDic
 * before the view appears.
 */
#include "Stelvane_Body/Settings/StealthModeViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSScrollView.h"
#include "Platform/AppKit/NSTableCellView.h"
#include "Platform/AppKit/NSTableColumn.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/EnumSettings.h"
#include "Stelvane_Body/Settings/CameraSettingWrites.h"
#include "Stelvane_Body/Settings/PopUpButtonCell.h"
#include "Stelvane_Body/Settings/SettingOptions.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/MessageDialogLayout.h"
#include "Stelvane_Body/Shell/MsgDialogViewController.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using LocalizedString::Str::text;

// The .0 matters: 236 / 255.0 is about 0.925, while integer division would give 0, which is black.
const NSColor kStealthBackground = NSColor::colorWithRed(236 / 255.0, 236 / 255.0, 236 / 255.0, 1);
constexpr const char* kStealthTitleColumn = "title";
constexpr const char* kStealthValueColumn = "value";
constexpr const char* kStealthTitleCell = "titleCell";
constexpr double kStealthTitleColumnWidth = 170;
constexpr double kStealthRowHeight = 36;

// One row: its title, options, the setting it shows, its command and the
// start of its usage event's action.
struct StealthRow {
    // A function instead of a string, so the text is looked up each time the rows are built, not
    // once at program start.
    const std::string& (*title)();
    const SettingOptions::List& (*options)();
    // A pointer to member lets buildRows read and applyChange write the right field without a
    // branch per setting.
    std::int64_t sDeviceParam::*field;
    const char* identifier;
    const char* action;
};

// The stealth row has to stay first: making its cell sets stealthIndex, which the cells of the
// other three rows read.
const StealthRow kRows[] = {
    {[]() -> const std::string& { return text("Stealth Mode"); }, SettingOptions::stealthOptions,
     &sDeviceParam::STEALTH, "QXR_STEALTH", "Stealth Mode "},
    {[]() -> const std::string& { return text("LED Indicator"); }, SettingOptions::ledOptions, &sDeviceParam::LED,
     "QXR_LED", "LED Indicator "},
    {[]() -> const std::string& { return text("Buzzer"); }, SettingOptions::buzzerOptions,
     &sDeviceParam::BUZZERSWITCH, "QXR_BUZZERSWITCH", "Buzzer "},
    {[]() -> const std::string& { return text("Vibrator"); }, SettingOptions::vibratorOptions,
     &sDeviceParam::VIBRATOR, "QXR_VIBRATOR", "Vibrator "},
};

// The result points into kRows, so it stays valid for the whole run; an unknown identifier gives
// null.
const StealthRow* rowNamed(const std::string& identifier) {
    const auto found = std::ranges::find(kRows, identifier, [](const StealthRow& row) { return std::string(row.identifier); });
    return found == std::end(kRows) ? nullptr : &*found;
}

// "ENABLE" for 1, "DISABLE" for 0, "" for any other value.
std::string stateWord(int index) {
    const auto state = fromRawValue<IsEnableStatement>(index);
    return state ? std::string(caseName(*state)) : "";
}

// Followed by stealth mode while it is on.
bool followsStealth(const std::string& identifier) {
    return identifier == "QXR_LED" || identifier == "QXR_BUZZERSWITCH" || identifier == "QXR_VIBRATOR";
}

}  // namespace

void StealthModeViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(400, 250);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(20, 24, 20, 16);
    stealthModeTableView = new NSTableView;
    // The value column gets no width here. tableViewViewForTableColumn tells the two columns apart
    // by these identifiers.
    stealthModeTableView->addTableColumn(kStealthTitleColumn).setWidth(kStealthTitleColumnWidth);
    stealthModeTableView->addTableColumn(kStealthValueColumn);
    stealthModeTableView->setRowHeight(kStealthRowHeight);
    stealthModeTableView->registerViewForIdentifier(kStealthTitleCell, [] {
        auto* cell = new NSTableCellView;
        cell->textField()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell->textField()->setFont(NSFont::systemFontOfSize(13));
        return cell;
    });
    stealthModeTableView->registerViewForIdentifier(PopUpButtonCell::kIdentifier, [] { return new PopUpButtonCell; });
    auto* scroll = new NSScrollView;
    scroll->setDocumentView(stealthModeTableView);
    scroll->setDrawsBackground(false);
    column->addWidget(scroll, 1);
    buttonOK = NSButton::buttonWithTitle(text("OK"), NSButton::kReturnKey);
    column->addLayout(MessageDialogLayout::buttonRow({buttonOK}));
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { buttonOK_Click(); });
    setView(view);
}

void StealthModeViewController::viewDidLoad() {
    CALayer::layerFor(*view()).setBackgroundColor(kStealthBackground);
    stealthModeTableView->setBackgroundColor(kStealthBackground);
    stealthModeTableView->setDataSource(this);
    stealthModeTableView->setDelegate(this);
}

void StealthModeViewController::viewWillAppear() {
    // The window is there only once the view is in it.
    window()->setTitle("");
    window()->setTitlebarAppearsTransparent(true);
    window()->setBackgroundColor(kStealthBackground);
    buildRows();
}

// Rebuilds dataSource from the stored settings. Without deviceParam the list stays empty and the
// table shows no rows.
void StealthModeViewController::buildRows() {
    dataSource.clear();
    if (deviceParam) {
        // The whole struct is copied inside one registry read, so the rows show values of the same
        // moment and the loop runs without holding the registry.
        const sDeviceParam values =
            SNBSD2DevicePar().read([&](const DeviceParameterMap&) { return *deviceParam; });
        for (const StealthRow& row : kRows) {
            const std::int64_t value = values.*row.field;
            const auto& options = row.options();
            // A value without a matching option gets no row. With two options, 0 and 1 are kept
            // while -1 and 2 are skipped, so selectedIndex is a valid position in the row's
            // options.
            if (value < 0 || value >= static_cast<std::int64_t>(options.size())) continue;
            // A skipped value shifts the later rows up, so a row carries its identifier and is not
            // matched to kRows by position.
            dataSource.push_back({row.title() + " :", options, static_cast<int>(value), row.identifier});
        }
    }
    // The reload runs later on the main queue, when the dialog may be gone; this is used only if
    // the weak pointer still locks.
    DispatchQueue::main().async([weak = weak_from_this(), this] {
        if (weak.lock()) stealthModeTableView->reloadData();
    });
}

long StealthModeViewController::numberOfRowsInTableView(NSTableView&) { return static_cast<long>(dataSource.size()); }

QWidget* StealthModeViewController::tableViewViewForTableColumn(NSTableView& tableView, NSTableColumn& column,
                                                               long row) {
    if (row < 0 || row >= static_cast<long>(dataSource.size())) return nullptr;
    const Settings& item = dataSource[static_cast<std::size_t>(row)];
    if (column.identifier() == kStealthTitleColumn) {
        auto* cell = dynamic_cast<NSTableCellView*>(tableView.makeViewWithIdentifier(kStealthTitleCell));
        if (cell) cell->textField()->setText(QString::fromStdString(item.settingTitle));
        return cell;
    }
    if (column.identifier() != kStealthValueColumn || item.settingTitle.empty()) return nullptr;
    auto* cell = dynamic_cast<PopUpButtonCell*>(tableView.makeViewWithIdentifier(PopUpButtonCell::kIdentifier));
    if (!cell) return nullptr;
    bool enabled = !lockFlag;
    int shown = item.selectedIndex;
    // Remembers the stealth value for the rows below, which are drawn according to it.
    if (item.identifier == "QXR_STEALTH") {
        stealthIndex = item.selectedIndex;
    } else if (followsStealth(item.identifier) && stealthIndex == 1) {
        // Only the cell is overridden. An LED value of 1 shows as 0 while stealth is 1, and as 1
        // again once stealth is back to 0, because item and the settings keep it.
        enabled = false;
        shown = 0;
    }
    // These properties are set on each call, so a cell that served another row before keeps
    // nothing of it.
    cell->imageButton->setVisible(false);
    cell->popUpButtonEnable = enabled;
    cell->popUpButtonIdentifier = item.identifier;
    cell->selectedIndex = shown;
    cell->items = item.comboxBoxValue;
    cell->updatePopUpButton();
    cell->delegate = this;
    cell->display();
    return cell;
}

void StealthModeViewController::popUpButtonDidChange(int index, const std::string& identifier, const std::string&) {
    applyChange(index, identifier);
}

// Sends first and stores after: the field changes only when the camera took the value. After a
// failed send the old value is still stored, and the rebuild at the end puts the pop-up back to
// it.
void StealthModeViewController::applyChange(int index, const std::string& identifier) {
    const auto camera = shownCamera();
    if (!camera) {
        // The camera has left, or another one took its place in the list:
        // nothing is written anywhere, and the pop-up goes back.
        showFailDialog();
        buildRows();
        stealthModeTableView->reloadData();
        return;
    }
    const std::string& key = camera->key;
    const std::shared_ptr<DiskDriver_Parameter>& record = camera->record;
    const std::shared_ptr<sDeviceParam>& settings = camera->settings;
    const StealthRow* row = rowNamed(identifier);
    // A lambda, since row can be null: it is dereferenced only after the first branch below has
    // ruled that out.
    const auto current = [&] { return readFields(*record, [&](const DiskDriver_Parameter&) { return *settings.*row->field; }); };
    const auto command = cmdDic.find(identifier);
    if (!row) {
        showFailure("", "");
    } else if (index == current()) {
        // Nothing to send; the configuration file is still rewritten below.
    } else if (command == cmdDic.end()) {
        showFailure("", "");
    } else {
        const std::string model = readFields(*record, [](const DiskDriver_Parameter& r) { return r.ModelName.value_or(""); });
        // The row's action ends in a space, so index 1 on the LED row gives "LED Indicator
        // ENABLE".
        const std::string action = row->action + stateWord(index);
        // The write is addressed by curUID, which shownCamera has just matched against the
        // selected record.
        if (CameraSettingWrites::sendSettingValue(curUID, command->second, index)) {
            Google4Analytics::sendEvent("Settings", {{"action", action}, {"label", model}});
            changeFields(*record, [&](DiskDriver_Parameter&) { *settings.*row->field = index; });
        } else {
            showFailure(action, model);
        }
    }
    // The record is looked up again because the registry may have changed during the send. This
    // part also runs after a failed or unchanged pick; if the key is gone, no file is written.
    if (const auto again = parametersForKey(key)) {
        // Makes sure the record holds the very instance changed above before its file is written.
        changeFields(*again, [&](DiskDriver_Parameter& r) { r.DeviceParam = settings; });
        again->writeDeviceConfigFile();
    }
    buildRows();
    // buildRows has replaced dataSource but only queued its reload, so the table is reloaded here
    // at once to match it.
    stealthModeTableView->reloadData();
}

// Gives nothing when no camera is selected, its record or settings are missing, or the selection
// has moved to a camera with another UID.
std::optional<StealthModeViewController::ShownCamera> StealthModeViewController::shownCamera() const {
    const auto selected = selectedDeviceEntry();
    if (!selected) return std::nullopt;
    const std::string key = selected->key();
    const auto record = parametersForKey(key);
    if (!record) return std::nullopt;
    // UID and settings are taken in one read, so they belong to the same state of the record.
    const auto [uid, settings] = readFields(*record, [](const DiskDriver_Parameter& r) {
        return std::pair(r.UID.value_or(""), r.DeviceParam);
    });
    if (!settings || uid != curUID) return std::nullopt;
    return ShownCamera{key, record, settings};
}

// Reports the failure as a usage event as well. A camera that has left goes straight to
// showFailDialog and sends no event.
void StealthModeViewController::showFailure(const std::string& action, const std::string& label) {
    Google4Analytics::sendEvent("Settings_Failed", {{"action", action}, {"label", label}});
    showFailDialog();
}

void StealthModeViewController::showFailDialog() {
    // These variables are shared with the message dialog and have to be set before its window is
    // opened.
    msgDialogSuccess = false;
    msgDialogTitle = text("Fail");
    msgDialogText = "";
    MsgDialogWindowController::showFromMainStoryboard();
}

void StealthModeViewController::buttonOK_Click() {
    window()->close();
    // Ends the modal session the opener is waiting in; closing the window alone would leave it
    // running.
    NSApplication::shared().abortModal();
}
