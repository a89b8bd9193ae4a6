/*
 * Shows the settings of the camera picked in the combo box and carries changes back to it.
 * reloadSettingPage fills the combo box, comboBoxSelectionDidChange queues loadSettingPage, and
 * that sets the flags, command table and rows that the three tables draw from. Changes from cells,
 * radios and dialogs go to the camera first or through SettingChange, and the page is then
 * reloaded from the record. Work put on the main queue holds a weak pointer and checks it before
 * using the page. loadView must run before the outlets are used, and loadSettingPage before the
 * camera members are.
 */
#include "Stelvane_Body/Settings/SettingsViewController.h"

#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSComboBox.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSPopUpButton.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSTabView.h"
#include "Platform/AppKit/NSTableCellView.h"
#include "Platform/AppKit/NSTableColumn.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/NSWindowController.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRModels.h"
#include "CameraProtocol/TimeLapseCodec.h"
#include "Stelvane_Body/Settings/ButtonCell.h"
#include "Stelvane_Body/Settings/CameraSettingWrites.h"
#include "Stelvane_Body/Settings/PopUpButtonCell.h"
#include "Stelvane_Body/Settings/SettingChange.h"
#include "Stelvane_Body/Settings/SettingsRowView.h"
#include "Stelvane_Body/Settings/StealthModeViewController.h"
#include "Stelvane_Body/Settings/TimeLapseViewController.h"
#include "Stelvane_Body/Settings/TimeLapseWarningViewController.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/MsgDialogViewController.h"
#include "Stelvane_Body/Shell/MsgDialogWindowController.h"
#include "Stelvane_Body/Shell/ReminderViewController.h"
#include "Stelvane_Body/Tools/UnlockState.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace Str = LocalizedString::Str;

namespace {

constexpr const char* kTitleCell = "titleCell";
constexpr const char* kTitleColumn = "title";
constexpr const char* kValueColumn = "value";
constexpr int kTitleColumnWidth = 230;
constexpr int kRowHeight = 30;
constexpr int kButtonWidth = 160;
constexpr int kDeviceTableHeight = 310;
// The shorter table makes room for the recording mode row: 285 + 25 = 310, the height the table
// has alone on other models.
constexpr int kDeviceTableHeightKV7429 = 285;
constexpr int kRecordingModeHeightKV7429 = 25;
// Tab index of the video page; it has to match the order of the addTabViewItem calls in loadView.
constexpr long kVideoTab = 1;
constexpr double kPopUpFontSize = 14;

// The pop-ups' text is measured in Arial at 14 points.
double popUpTextWidth(const std::string& text) {
    // Built on the first call, not at program start, because Qt font metrics need the
    // QGuiApplication to exist.
    static const QFontMetricsF metrics(QFont("Arial", static_cast<int>(kPopUpFontSize)));
    return metrics.horizontalAdvance(QString::fromStdString(text));
}

// Rows named here get a button cell, others a pop-up. buttonCellDidClick must handle the same
// identifiers, or a button would do nothing.
bool isButtonRow(const std::string& identifier) {
    return identifier == "QXR_SYNCTIME" || identifier == "QXR_STEALTH" || identifier == "QXR_TIME_LAPSE";
}

// The fields of a record the page reads, taken under the registry's guard.
struct RecordFields {
    // Points at the same settings object the record holds, so its values still have to be read and
    // changed under a guard.
    std::shared_ptr<sDeviceParam> settings;
    std::optional<std::string> model;
    std::optional<std::string> firmware;
    std::optional<std::string> uid;
    std::optional<std::string> label;
    // A record with no lock status counts as unlocked.
    bool locked = false;
    std::optional<bool> encrypted;
    bool oldFirmware = false;
    int cut = 0;
};

// Takes the fields in one guarded read, so they belong together. The initializer list is
// positional: its order must follow the members of RecordFields.
RecordFields fieldsOf(const DiskDriver_Parameter& record) {
    return readFields(record, [](const DiskDriver_Parameter& r) {
        return RecordFields{r.DeviceParam, r.ModelName,       r.FWVersion,     r.UID, r.UserLabel,
                            r.isLockStatus.value_or(false), r.isDeviceEncryption, r.isOldFirmware, r.cut};
    });
}

QRadioButton* radio(QWidget* box, QHBoxLayout* row) {
    auto* button = new QRadioButton(box);
    row->addWidget(button);
    return button;
}

}  // namespace

SettingsViewController::SettingsViewController()
    : sendEvent([](const std::string& name, const std::map<std::string, std::string>& parameters) {
          Google4Analytics::sendEvent(name, parameters);
      }),
      rules_(popUpTextWidth) {}

// The observer block captures a plain this, so a registration that viewWillDisappear did not
// remove must not outlive the page.
SettingsViewController::~SettingsViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

// Builds the widgets without texts; tab titles and labels stay empty until viewDidLoad sets them.
// Callbacks are connected here, so the handlers they reach must cope with no camera being loaded
// yet.
void SettingsViewController::loadView() {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    deviceLabel = new QLabel;
    deviceLabel->setFont(NSFont::systemFontOfSize(13));
    deviceComboBox = new NSComboBox;
    deviceComboBox->setMinimumWidth(240);
    lockBtn = new NSButton;
    lockBtn->setBordered(false);
    lockBtn->setFixedSize(28, 28);
    QObject::connect(lockBtn, &QPushButton::clicked, [this] { lockBtn_Click(); });
    top->addWidget(deviceLabel);
    top->addWidget(deviceComboBox);
    top->addWidget(lockBtn);
    top->addStretch();
    column->addLayout(top);

    tabView = new NSTabView;
    tabView->setDelegate(this);
    // Takes the outlet by reference, so one call both sets the member and returns the table for
    // the layout. rowsOf later tells the tables apart by these pointers.
    const auto table = [this](NSTableView*& outlet) {
        outlet = new NSTableView;
        outlet->addTableColumn(kTitleColumn).setWidth(kTitleColumnWidth);
        outlet->addTableColumn(kValueColumn);
        outlet->setRowHeight(kRowHeight);
        // The identifiers registered here are the ones tableViewViewForTableColumn asks for; a
        // name that differs would leave its cells blank.
        outlet->registerViewForIdentifier(kTitleCell, [] {
            auto* cell = new NSTableCellView;
            cell->textField()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cell->textField()->setFont(NSFont::systemFontOfSize(13));
            return cell;
        });
        outlet->registerViewForIdentifier(ButtonCell::kIdentifier, [] { return new ButtonCell; });
        outlet->registerViewForIdentifier(PopUpButtonCell::kIdentifier, [] { return new PopUpButtonCell; });
        outlet->setDataSource(this);
        outlet->setDelegate(this);
        return outlet;
    };
    auto* devicePage = new QWidget;
    auto* deviceColumn = new QVBoxLayout(devicePage);
    deviceColumn->setContentsMargins(0, 10, 0, 0);
    recordingModeRadioBox = new QFrame;
    auto* modeRow = new QHBoxLayout(recordingModeRadioBox);
    modeRow->setContentsMargins(kTitleColumnWidth - 120, 0, 0, 0);
    recordingModeText = new QLabel;
    modeRow->addWidget(recordingModeText);
    recordingModeGeneral = radio(recordingModeRadioBox, modeRow);
    recordingModeTimeLapse = radio(recordingModeRadioBox, modeRow);
    modeRow->addStretch();
    // Uses clicked, which Qt does not emit for setChecked. loadSettingPage can therefore show the
    // camera's mode without starting a write. The tag is 0 for normal and 1 for time-lapse.
    QObject::connect(recordingModeGeneral, &QRadioButton::clicked, [this] { recordingModeRadioButtonChange(0); });
    QObject::connect(recordingModeTimeLapse, &QRadioButton::clicked, [this] { recordingModeRadioButtonChange(1); });
    deviceColumn->addWidget(recordingModeRadioBox);
    deviceTableScroll_ = new QScrollArea;
    deviceTableScroll_->setWidgetResizable(true);
    deviceTableScroll_->setFrameShape(QFrame::NoFrame);
    deviceTableScroll_->setWidget(table(deviceTableView));
    deviceColumn->addWidget(deviceTableScroll_);
    deviceColumn->addStretch();
    // The order in which the pages are added fixes the tab indexes used by viewDidLoad and
    // kVideoTab: device 0, video 1, stamp 2.
    tabView->addTabViewItem("", devicePage);
    const auto page = [](QWidget* content) {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 10, 0, 0);
        layout->addWidget(content);
        layout->addStretch();
        return holder;
    };
    tabView->addTabViewItem("", page(table(videoTableView)));
    tabView->addTabViewItem("", page(table(stampTableView)));
    column->addWidget(tabView, 1);

    HWKeyResetBox = new QFrame;
    auto* box = new QVBoxLayout(HWKeyResetBox);
    auto* radios = new QHBoxLayout;
    HWKeyResetText = new QLabel;
    radios->addWidget(HWKeyResetText);
    HWKeyResetON = radio(HWKeyResetBox, radios);
    HWKeyResetOFF = radio(HWKeyResetBox, radios);
    radios->addStretch();
    // The tag is also the value sent to the camera: 0 for off, 1 for on.
    QObject::connect(HWKeyResetOFF, &QRadioButton::clicked, [this] { radioButtonChange(0); });
    QObject::connect(HWKeyResetON, &QRadioButton::clicked, [this] { radioButtonChange(1); });
    box->addLayout(radios);
    HWKeyResetMsg = new QLabel;
    HWKeyResetMsg->setWordWrap(true);
    HWKeyResetMsg->setFont(NSFont::systemFontOfSize(12));
    box->addWidget(HWKeyResetMsg);
    column->addWidget(HWKeyResetBox);
    setView(view);
}

void SettingsViewController::viewDidLoad() {
    deviceComboBox->setDelegate(this);
    deviceLabel->setText(QString::fromStdString(Str::text("Device")));
    tabView->setLabel(0, Str::text("Device Settings"));
    tabView->setLabel(1, Str::text("Video Settings"));
    tabView->setLabel(2, Str::text("Video Stamp"));
    setUpRecordingModeBox();
    HWKeyResetText->setText(QString::fromStdString(Str::text("Reset Using Function Buttons") + " :"));
    HWKeyResetMsg->setText(QString::fromStdString(LocalizedString::Msg::text(
        "Press the Power and Snapshot buttons at the same time for 5 seconds to format and reset the device.")));
    HWKeyResetON->setText(QString::fromStdString(Str::text("ON")));
    HWKeyResetOFF->setText(QString::fromStdString(Str::text("OFF")));
    resetControls();
}

void SettingsViewController::setUpRecordingModeBox() {
    recordingModeText->setText(QString::fromStdString(Str::text("Recording mode") + "\uFF1A"));
    recordingModeGeneral->setText(QString::fromStdString(Str::text("Normal")));
    recordingModeTimeLapse->setText(QString::fromStdString(Str::text("Time-Lapse")));
}

// Puts the page in its state without a camera, before the first reload: an empty, disabled combo
// box and no model-specific boxes.
void SettingsViewController::resetControls() {
    deviceComboBox->removeAllItems();
    deviceComboBox->setEnabled(false);
    deviceComboBox->setStringValue("");
    recordingModeRadioBox->hide();
    HWKeyResetBox->hide();
    lockBtn->hide();
}

void SettingsViewController::viewWillAppear() {
    Google4Analytics::sendScreenView("Settings", "SettingsViewController");
    reloadSettingPage();
    // Registered while the page is on screen only; viewWillDisappear removes it, so status notices
    // do not reload a hidden page.
    NotificationCenter::defaultCenter().addObserver(this, notification::statusDidGet,
                                                    [this](const Notification&) { fillOutDataSource(); });
}

void SettingsViewController::viewDidAppear() {
    // Reads and clears the request in one step, so one request switches the tab once even if the
    // page appears again.
    if (!resetSettingsTab.exchange(false)) return;
    DispatchQueue::main().async([weak = weak_from_this(), this] {
        if (weak.lock()) tabView->selectTabViewItemAtIndex(0);
    });
}

void SettingsViewController::viewWillDisappear() {
    NotificationCenter::defaultCenter().removeObserver(this, notification::statusDidGet);
}

void SettingsViewController::fillOutDataSource() { reloadSettingPage(); }

// Chooses the combo box text; an empty result keeps the camera out of the list. Old firmware shows
// its label as it is. Otherwise the model must have a known default label: a label that is empty
// or equal to that default is replaced by the uppercased UID, so "ab12" shows as "AB12", while a
// label of the user's own is kept.
std::string SettingsViewController::comboItem(const DiskDriver_Parameter& record) {
    const RecordFields fields = fieldsOf(record);
    if (fields.oldFirmware) return fields.label.value_or("");
    if (!fields.model) return "";
    const auto defaultLabel = QXRModels::defaultUserLabelByModel(*fields.model);
    if (!defaultLabel) return "";
    const std::string label = fields.label.value_or("");
    if (label.empty() || label == *defaultLabel) return UnicodeText::uppercased(fields.uid.value_or(""));
    return label;
}

// Rebuilds the combo box and reselects the stored camera. comboDevices maps each item back to its
// index in trDevice, since skipped entries make the two differ: if the second of three entries has
// no record, it holds {0, 2}, and item 1 means device 2. Each added item must be paired with one
// push_back.
void SettingsViewController::reloadSettingPage() {
    view();  // the outlets
    deviceComboBox->removeAllItems();
    comboDevices.clear();
    const int count = PlugInDeviceCnt().copy();
    Log::line("reloadSettingPage PlugInDeviceCnt = " + std::to_string(count));
    if (count == 0) return clearPage();  // no item can be selected
    const auto entries = trDevice().copy();
    // The count and the list are copied separately and can disagree, so the loop is bounded by
    // both.
    for (int i = 0; i < count && i < static_cast<int>(entries.size()); ++i) {
        const auto record = parametersForKey(entries[i].key());
        if (!record) continue;
        const std::string item = comboItem(*record);
        if (item.empty()) continue;  // a camera whose item cannot be named is not offered
        deviceComboBox->addItemWithObjectValue(item);
        comboDevices.push_back(i);
    }
    // A stored index beyond the end falls back to the last device: 5 with a count of 3 becomes 2.
    // The return on a zero count above matters here, as std::clamp requires the lower bound not to
    // exceed the upper.
    const int selected = std::clamp(selectedDeviceIndex.load(), 0, count - 1);
    selectedDeviceIndex = selected;
    deviceComboBox->setEnabled(true);
    const auto item = std::ranges::find(comboDevices, selected);
    if (item == comboDevices.end()) return loadSettingPage(-1);
    deviceComboBox->selectItemAtIndex(item - comboDevices.begin());
    // Called directly so that a reload takes the same path as a pick by the user.
    comboBoxSelectionDidChange(*deviceComboBox);
}

// Ignores a selection that contradicts the device count: no item while cameras are present, or an
// item while there are none. With no item and no cameras it goes on, and the index -1 ends in
// clearPage.
void SettingsViewController::comboBoxSelectionDidChange(NSComboBox& comboBox) {
    const int count = PlugInDeviceCnt().copy();
    const long item = comboBox.indexOfSelectedItem();
    if ((count > 0 && item == -1) || (count == 0 && item != -1)) return;
    // Turns an item position into a device index, or -1 when the position is outside comboDevices.
    const auto device = [this](long at) {
        return at >= 0 && at < static_cast<long>(comboDevices.size()) ? comboDevices[at] : -1;
    };
    selectedDeviceIndex = device(item);
    // The item is read again when the block runs, not captured, so several quick changes all load
    // the selection that stands at the end.
    DispatchQueue::main().async([weak = weak_from_this(), this, device] {
        if (weak.lock()) loadSettingPage(device(deviceComboBox->indexOfSelectedItem()));
    });
}

// Empties the rows at once but reloads the tables in a queued block; a table asking for rows in
// between already gets zero. The device index and loadedKey_ are left alone, so the same camera
// coming back is not treated as a new one.
void SettingsViewController::clearPage() {
    deviceComboBox->setStringValue("");
    deviceComboBox->setEnabled(false);
    lockBtn->hide();
    recordingModeRadioBox->hide();
    HWKeyResetBox->hide();
    deviceDataSource.clear();
    videoDataSource.clear();
    stampDataSource.clear();
    DispatchQueue::main().async([weak = weak_from_this(), this] {
        if (weak.lock()) reloadTables();
    });
}

void SettingsViewController::reloadTables() {
    for (NSTableView* table : {deviceTableView, videoTableView, stampTableView}) table->reloadData();
}

// Loads one camera, by its index in trDevice. Only -1 clears the page; another index out of range,
// or an entry without a record, leaves what is shown. The order matters: the settings feed the
// flags, the flags drive the layout and the tab, and the UID, lock flag and command table must be
// set before buildRows uses them.
void SettingsViewController::loadSettingPage(int index) {
    if (index == -1) return clearPage();
    const auto entries = trDevice().copy();
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    const std::string key = entries[index].key();
    const auto record = parametersForKey(key);
    if (!record) return;
    const RecordFields fields = fieldsOf(*record);
    // A camera the page could not address, or not show the commands of, is not shown.
    if (!fields.oldFirmware && (!fields.uid || !fields.model)) return clearPage();
    // The page state is dropped only when the key changes, so a reload of the same camera keeps
    // what its rows left there.
    if (key != loadedKey_) state.forgetCamera();
    loadedKey_ = key;
    // Must come before settingsValues, which reads through this member.
    deviceParam = fields.settings;
    const sDeviceParam values = settingsValues();
    // A null pointer tells the state that the record has no settings, which the default-filled
    // copy in values could not show.
    state.updateFlags(fields.model.value_or(""), fields.firmware.value_or(""), deviceParam ? &values : nullptr);
    layOutForModel();
    leaveRefusedTab();
    // Old firmware gets empty tables. This return is also what makes reading uid and model below
    // valid, since the check above lets such a camera through without them.
    if (fields.oldFirmware) {
        deviceDataSource.clear();
        videoDataSource.clear();
        stampDataSource.clear();
        DispatchQueue::main().async([weak = weak_from_this(), this] {
            if (!weak.lock()) return;
            reloadTables();
            HWKeyResetBox->hide();
        });
        return;
    }
    curUID = *fields.uid;
    lockFlag = fields.locked;
    // The table name joins the model, "Cmd_" and the cut: model M with cut 1 gives "MCmd_1".
    // Without such a table the dictionary is empty, and writeSetting then returns false for every
    // command.
    cmdDic = QXRCommand::commandDictionary(*fields.model + "Cmd_" + std::to_string(fields.cut)).value_or(CommandDictionary{});
    setLockButton(*record);
    // Only the button to be shown is checked; the other clears itself, as Qt radio buttons with
    // the same parent exclude each other.
    if (state.isKV7429) (state.isTimeLapseOn() ? recordingModeTimeLapse : recordingModeGeneral)->setChecked(true);
    buildRows(*record);
    setHardwareKeyBox(values);
    DispatchQueue::main().async([weak = weak_from_this(), this] {
        if (weak.lock()) reloadTables();
    });
}

// Shares a fixed height between the radio row and the device table, so the page keeps its size
// whichever model is shown.
void SettingsViewController::layOutForModel() {
    recordingModeRadioBox->setVisible(state.isKV7429);
    recordingModeHeightConstraint = state.isKV7429 ? kRecordingModeHeightKV7429 : 0;
    deviceTableViewHeightConstraint = state.isKV7429 ? kDeviceTableHeightKV7429 : kDeviceTableHeight;
    recordingModeRadioBox->setFixedHeight(recordingModeHeightConstraint);
    deviceTableScroll_->setFixedHeight(deviceTableViewHeightConstraint);
}

// Returns a copy made under the guard, so callers can read several values that belong to the same
// moment. Without a settings object the result is a default sDeviceParam.
sDeviceParam SettingsViewController::settingsValues() const {
    if (!deviceParam) return {};
    return SNBSD2DevicePar().read([this](const DeviceParameterMap&) { return *deviceParam; });
}

// Reads lockFlag, so that must already belong to this camera. The button appears only for cameras
// known to be encrypted, and can be clicked only while the camera is locked; an unknown encryption
// state hides it.
void SettingsViewController::setLockButton(const DiskDriver_Parameter& record) {
    // Set for every camera: a locked camera shown earlier must not leave them disabled.
    HWKeyResetON->setEnabled(!lockFlag);
    HWKeyResetOFF->setEnabled(!lockFlag);
    if (!fieldsOf(record).encrypted.value_or(false)) return lockBtn->hide();
    lockBtn->show();
    lockBtn->setEnabled(lockFlag);
    lockBtn->setImage(NSImage::imageNamed(lockFlag ? "lockIconStatus" : "unlockIconStatus"));
}

// A negative value hides the box. Otherwise the value is remembered, so radioButtonChange can
// ignore a click on the choice already in force.
void SettingsViewController::setHardwareKeyBox(const sDeviceParam& values) {
    if (values.HWKEY_RESET < 0) return HWKeyResetBox->hide();
    HWKeyResetBox->show();
    preButtonResetSelect = static_cast<int>(values.HWKEY_RESET);
    if (values.HWKEY_RESET == 1) HWKeyResetON->setChecked(true);
    if (values.HWKEY_RESET == 0) HWKeyResetOFF->setChecked(true);
}

// Makes the rows from the current flags, commands and values, and replaces all three sources
// together. It does not redraw; loadSettingPage queues reloadTables afterwards.
void SettingsViewController::buildRows(const DiskDriver_Parameter& record) {
    const RecordFields fields = fieldsOf(record);
    const sDeviceParam values = settingsValues();
    auto tables = rules_.build(state, {fields.model.value_or(""), fields.firmware.value_or(""), cmdDic, values, lockFlag});
    // The correction goes into the record's own object, as the rows were built from a copy. The
    // write to the camera below reads the same optional, so writeBufferLength may be true only
    // when a corrected length is set.
    if (tables.correctedBufferLength && deviceParam)
        SNBSD2DevicePar().change([&](DeviceParameterMap&) { deviceParam->BUFFERLENGTH = *tables.correctedBufferLength; });
    // The camera is told too; the page shows the corrected length either way.
    if (tables.writeBufferLength) writeSetting("QXR_BUFFERLENGTH", *tables.correctedBufferLength);
    deviceDataSource = std::move(tables.device);
    videoDataSource = std::move(tables.video);
    stampDataSource = std::move(tables.stamp);
}

// Returns false both when the camera has no such command and when sending fails. The lookup test
// must stay first, since the iterator is read only after it.
bool SettingsViewController::writeSetting(const char* command, long long value) {
    const auto code = cmdDic.find(command);
    return code != cmdDic.end() && CameraSettingWrites::sendSettingValue(curUID, code->second, value);
}

// Callers receive a reference, so an unknown table gets a static empty list instead of a temporary
// that would be gone on return.
const SettingsViewController::Rows& SettingsViewController::rowsOf(const NSTableView& tableView) const {
    static const Rows none;
    if (&tableView == deviceTableView) return deviceDataSource;
    if (&tableView == videoTableView) return videoDataSource;
    if (&tableView == stampTableView) return stampDataSource;
    return none;
}

long SettingsViewController::numberOfRowsInTableView(NSTableView& tableView) {
    return static_cast<long>(rowsOf(tableView).size());
}

NSTableRowView* SettingsViewController::tableViewRowViewForRow(NSTableView& tableView, long row) {
    const Rows& rows = rowsOf(tableView);
    if (rows.empty() || row < 0 || row >= static_cast<long>(rows.size())) return nullptr;
    auto* reused = dynamic_cast<SettingsRowView*>(tableView.makeViewWithIdentifier(SettingsRowView::kIdentifier));
    // The flag is set on reused views as well; otherwise a view that once drew a separator would
    // keep its line on an ordinary row.
    auto* view = reused ? reused : new SettingsRowView;
    view->isSeparator = rows[row].settings.isSeparator();
    view->setObjectName(SettingsRowView::kIdentifier);
    return view;
}

// Returns the title, button or pop-up view for one cell. A null result leaves the cell blank,
// which is what rows with made == false rely on.
QWidget* SettingsViewController::tableViewViewForTableColumn(NSTableView& tableView, NSTableColumn& column, long row) {
    const Rows& rows = rowsOf(tableView);
    if (row < 0 || row >= static_cast<long>(rows.size())) return nullptr;
    const SettingsRowRules::Row& item = rows[row];
    if (!item.cell.made) return nullptr;
    if (column.identifier() == kTitleColumn) {
        auto* cell = dynamic_cast<NSTableCellView*>(tableView.makeViewWithIdentifier(kTitleCell));
        if (cell) cell->textField()->setText(QString::fromStdString(item.settings.settingTitle));
        return cell;
    }
    if (isButtonRow(item.identifier())) {
        auto* cell = dynamic_cast<ButtonCell*>(tableView.makeViewWithIdentifier(ButtonCell::kIdentifier));
        if (!cell) return nullptr;
        // All fields are set on each call, so a view that served another row before keeps nothing
        // of it.
        cell->buttonEnabled = item.cell.enabled;
        cell->btnIdentifier = item.identifier();
        // Button rows take their title from the first option, so comboxBoxValue must not be empty
        // for them.
        cell->btnTitle = item.settings.comboxBoxValue.front();
        cell->setButtonWidth(kButtonWidth);
        cell->delegate = this;
        cell->display();
        return cell;
    }
    auto* cell = dynamic_cast<PopUpButtonCell*>(tableView.makeViewWithIdentifier(PopUpButtonCell::kIdentifier));
    if (!cell) return nullptr;
    cell->imageButton->setVisible(item.cell.imageButtonVisible);
    cell->popUpButtonEnable = item.cell.enabled;
    cell->setPopUpButtonWidth(static_cast<int>(item.settings.contentWidth));
    cell->popUpButtonIdentifier = item.identifier();
    // An index into the items set on the next line; the row rules supply both, so they have to
    // agree.
    cell->selectedIndex = item.cell.shownIndex;
    cell->items = item.settings.comboxBoxValue;
    cell->updatePopUpButton();
    cell->delegate = this;
    cell->display();
    return cell;
}

bool SettingsViewController::refusesVideoSettings() const { return state.isKV7429 && state.isTimeLapseOn(); }

// tabViewShouldSelectTabViewItem only stops a new selection. This moves the page off the video tab
// when it is already open and the camera being loaded refuses it.
void SettingsViewController::leaveRefusedTab() {
    if (refusesVideoSettings() && tabView->indexOfSelectedTabViewItem() == kVideoTab) tabView->selectTabViewItemAtIndex(0);
}

// Allows no tab change without a camera. On a camera that refuses video settings, choosing the
// video tab shows a reminder and keeps the current tab. The size test comes before the index into
// the items.
bool SettingsViewController::tabViewShouldSelectTabViewItem(NSTabView& view, NSTabViewItem* item) {
    if (PlugInDeviceCnt().copy() < 1) return false;
    if (!item) return true;
    if (refusesVideoSettings() && static_cast<long>(view.tabViewItems().size()) > kVideoTab &&
        item == view.tabViewItems()[kVideoTab].get()) {
        presentViewControllerAsModalWindow(std::make_shared<ReminderViewController>(
            Str::text("Time-lapse does not support video settings."), Str::text("OK")));
        return false;
    }
    return true;
}

// Looks the camera up afresh, since it may have gone after the page was drawn. A result always
// carries a record, so callers need not test that pointer.
std::optional<SettingsViewController::Selected> SettingsViewController::selectedCamera() {
    const auto entry = selectedDeviceEntry();
    if (!entry) return std::nullopt;
    Selected selected{entry->key(), nullptr};
    selected.record = parametersForKey(selected.key);
    if (!selected.record) return std::nullopt;
    return selected;
}

// Gathers what SettingChange needs for the selected camera and leaves the change itself to it.
// Nothing happens when the camera or its settings object is gone.
void SettingsViewController::popUpButtonDidChange(int index, const std::string& identifier, const std::string& title) {
    const auto selected = selectedCamera();
    if (!selected) return;
    const RecordFields fields = fieldsOf(*selected->record);
    const std::shared_ptr<sDeviceParam> settings = fields.settings;
    if (!settings) return;
    const auto record = selected->record;
    // Filled by position, so the entries must keep the order of the members. The lambdas hold the
    // settings by shared pointer: a reload can replace deviceParam, and they must still reach the
    // object this change began with.
    SettingChange::Ports ports{
        CameraSettingWrites::sendSettingValue,
        CameraSettingWrites::sendTimeZone,
        sendEvent,
        [this] { showFailureDialog(); },
        [this, key = selected->key, settings] { afterChange(key, settings); },
    };
    SettingChange::Camera camera{
        curUID,
        fields.model.value_or(""),
        cmdDic,
        [settings] { return SNBSD2DevicePar().read([&](const DeviceParameterMap&) { return *settings; }); },
        [record, settings](const std::function<void(sDeviceParam&)>& change) {
            // The change runs inside changeFields, so the settings are altered while the record is
            // guarded, even though the record itself is not used.
            changeFields(*record, [&](DiskDriver_Parameter&) { change(*settings); });
        },
    };
    SettingChange(std::move(ports), std::move(camera), state).popUpButtonDidChange(index, identifier, title);
}

// Runs after a change whether or not it succeeded. The record is looked up again by key because
// the reload may have moved the selection or the camera may have gone. The settings object is put
// back on the record before saving, so the file holds the values this change worked on.
void SettingsViewController::afterChange(const std::string& key, const std::shared_ptr<sDeviceParam>& settings) {
    reloadSettingPage();
    const auto record = parametersForKey(key);
    if (!record) return;
    changeFields(*record, [&](DiskDriver_Parameter& r) { r.DeviceParam = settings; });
    record->writeDeviceConfigFile();
}

void SettingsViewController::showFailureDialog() {
    // The texts are set before the window is shown, so they are in place when it opens. If the
    // storyboard lacks the controller, no dialog appears.
    msgDialogSuccess = false;
    msgDialogTitle = Str::text("Fail");
    msgDialogText = "";
    if (NSStoryboard::storyboardWithName("Main").containsController(MsgDialogWindowController::kIdentifier))
        MsgDialogWindowController::showFromMainStoryboard();
}

void SettingsViewController::popUpButtonImageTapped(const std::string& identifier) {
    if (identifier != "QXR_AUTOMODE") return;
    presentViewControllerAsModalWindow(std::make_shared<ReminderViewController>(
        Str::text("Only 1440P 30FPS is supported\nAuto Mode automatically activates image stabilization or HDR based "
                  "on scene motion."),
        Str::text("OK")));
}

void SettingsViewController::lockBtn_Click() {
    // Set before the dialog because runDialog returns only after the modal session has ended.
    openStorageAfterUnlock = true;
    runDialog(kUnlockDialog);
}

void SettingsViewController::buttonCellDidClick(const std::string& identifier) {
    if (identifier == "QXR_SYNCTIME") openSyncTimeDialog();
    else if (identifier == "QXR_STEALTH") openStealthModeDialog();
    else if (identifier == "QXR_TIME_LAPSE") openTimeLapseDialog();
}

// Handles the reset radios; tag is the new value, 0 or 1. The camera is written first, and the
// record and preButtonResetSelect follow only if that worked.
void SettingsViewController::radioButtonChange(int tag) {
    if (tag == preButtonResetSelect) return;
    const auto selected = selectedCamera();
    if (!selected) return;
    const RecordFields fields = fieldsOf(*selected->record);
    if (!fields.settings) return;
    std::string action;
    std::string label;
    // Stays false when the command is missing, so that case takes the failure branch too, with an
    // empty action and label. With the command present, tag 1 gives the action "Reset Using
    // Function Buttons ENABLE".
    bool written = false;
    if (cmdDic.contains("QXR_HWKEY_RESET")) {
        action = "Reset Using Function Buttons " + std::string(tag == 0 ? "DISABLE" : tag == 1 ? "ENABLE" : "");
        label = fields.model.value_or("");
        written = writeSetting("QXR_HWKEY_RESET", tag);
    }
    if (written) {
        sendEvent("Settings", {{"action", action}, {"label", label}});
        changeFields(*selected->record, [&](DiskDriver_Parameter&) { fields.settings->HWKEY_RESET = tag; });
        preButtonResetSelect = tag;
    } else {
        sendEvent("Settings_Failed", {{"action", action}, {"label", label}});
        showFailureDialog();
    }
    // Needed after a failure as well: the click has already moved the radio, and the reload sets
    // it back to the stored value.
    afterChange(selected->key, fields.settings);
}

// Acts only on a real change of mode. Switching time-lapse on opens the warning and writes nothing
// yet; switching it off writes at once. A click on the mode already in force falls through both
// tests.
void SettingsViewController::recordingModeRadioButtonChange(int tag) {
    if (tag == 1 && !state.isTimeLapseOn()) return openTimeLapseWarning();
    if (tag != 0 || !state.isTimeLapseOn()) return;
    // Must precede writeTimeLapseState, which packs the interval and checks whether time-lapse is
    // on.
    if (state.timeLapseSettingModel) state.timeLapseSettingModel->timeLapseInterval = 0;
    writeTimeLapseState();
    timeLapseSettingDidChange();
}

// Sends the whole schedule as one 32-bit word, so changing only the interval still sends hours and
// days again. Does nothing when the camera lacks the command or no schedule is held.
void SettingsViewController::writeTimeLapseState() {
    if (!cmdDic.contains("QXR_TIME_LAPSE") || !state.timeLapseSettingModel) return;
    const TimeLapseSettingModel& schedule = *state.timeLapseSettingModel;
    const std::uint32_t word =
        encodeTimeLapseSetting(schedule.startHour, schedule.endHour, schedule.days, schedule.timeLapseInterval);
    const auto selected = selectedCamera();
    if (!selected) return;
    const RecordFields fields = fieldsOf(*selected->record);
    const std::string label = fields.model.value_or("");
    const std::string action = "Time Lapse " + std::to_string(word);
    // Applies a change to the record's settings under the guard, and skips it when the record has
    // none.
    const auto change = [&](auto&& f) {
        if (fields.settings) changeFields(*selected->record, [&](DiskDriver_Parameter&) { f(*fields.settings); });
    };
    // Turning time-lapse on also sets power management to 0, ahead of the schedule; turning it off
    // leaves that setting as it is.
    if (state.isTimeLapseOn() && cmdDic.contains("QXR_POWER_MANAGEMENT")) {
        change([](sDeviceParam& settings) { settings.POWER_MANAGEMENT = 0; });
        writeSetting("QXR_POWER_MANAGEMENT", 0);
    }
    // If the camera does not take the word, TIME_LAPSE in the record keeps its earlier value and
    // no event is sent.
    if (!writeSetting("QXR_TIME_LAPSE", word)) return;
    sendEvent("Settings", {{"action", action}, {"label", label}});
    change([word](sDeviceParam& settings) { settings.TIME_LAPSE = word; });
}

// The reload is queued, so the handler that called this finishes its current step before the rows
// are replaced.
void SettingsViewController::timeLapseSettingDidChange() {
    DispatchQueue::main().async([weak = weak_from_this(), this] {
        if (weak.lock()) reloadSettingPage();
    });
}

// The interval is set to 1 first because the write reads it. The reload is queued ahead of the
// dialog, since openTimeLapseDialog returns only once that dialog has closed.
void SettingsViewController::timeLapseWarningAccepted() {
    if (state.timeLapseSettingModel) state.timeLapseSettingModel->timeLapseInterval = 1;
    writeTimeLapseState();
    timeLapseSettingDidChange();
    openTimeLapseDialog();
}

// The click already moved the radio to time-lapse, though nothing was written; the reload checks
// the button that matches the state.
void SettingsViewController::timeLapseWarningCancelled() { timeLapseSettingDidChange(); }

// Runs a storyboard window modally and returns when it closes. True means the dialog was shown,
// not that the user accepted it; false means its controller or window was not available. prepare
// has to run before the modal loop, and may be given a null or unexpected controller, so the
// callers cast and test.
bool SettingsViewController::runDialog(const std::string& identifier,
                                       const std::function<void(NSViewController*)>& prepare) {
    auto& storyboard = NSStoryboard::storyboardWithName("Main");
    if (!storyboard.containsController(identifier)) return false;
    const auto controller = storyboard.instantiateController<NSWindowController>(identifier);
    if (!controller || !controller->window()) return false;
    if (prepare) prepare(controller->contentViewController());
    NSApplication::shared().runModalForWindow(*controller->window());
    return true;
}

void SettingsViewController::openSyncTimeDialog() {
    // Reloads after the dialog was shown, however it was closed, as the result does not tell
    // whether anything changed.
    if (runDialog(kSyncTimeDialog)) reloadSettingPage();
}

void SettingsViewController::openStealthModeDialog() {
    runDialog(kStealthModeDialog, [this](NSViewController* content) {
        // If the content is another controller type, the dialog still opens but receives none of
        // the camera's values.
        if (auto* dialog = dynamic_cast<StealthModeViewController*>(content)) {
            dialog->curUID = curUID;
            dialog->deviceParam = deviceParam;
            dialog->cmdDic = cmdDic;
        }
    });
}

void SettingsViewController::openTimeLapseDialog() {
    runDialog(kTimeLapseDialog, [this](NSViewController* content) {
        if (auto* dialog = dynamic_cast<TimeLapseViewController*>(content)) {
            dialog->curUID = curUID;
            dialog->deviceParam = deviceParam;
            dialog->cmdDic = cmdDic;
            // shared_from_this returns a pointer to the base class, so it is cast back to the
            // page's type.
            dialog->delegate = std::dynamic_pointer_cast<SettingsViewController>(shared_from_this());
        }
    });
}

void SettingsViewController::openTimeLapseWarning() {
    runDialog(kTimeLapseWarning, [this](NSViewController* content) {
        auto* warning = dynamic_cast<TimeLapseWarningViewController*>(content);
        if (!warning) return;
        // The closures hold the page weakly, so the warning does not keep it alive, and a click
        // after the page is gone does nothing.
        const std::weak_ptr<NSObject> weak = weak_from_this();
        warning->clickOKClosure = [weak, this] {
            if (weak.lock()) timeLapseWarningAccepted();
        };
        warning->clickCancleClosure = [weak, this] {
            if (weak.lock()) timeLapseWarningCancelled();
        };
    });
}
