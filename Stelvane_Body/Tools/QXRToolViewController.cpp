/*
 * Builds the tool page for the selected camera and starts its password, format and reset dialogs.
 * fillOutDataSource lists the cameras and restores the selection; comboBoxSelectionDidChange
 * stores the index and queues updateForSelectedDevice on the main queue, which loads the camera's
 * command set and shows what that set supports. isDeviceEncryption, stored on the way, later
 * decides in openAfterUnlock whether a password is asked for first.
 */
#include "Stelvane_Body/Tools/QXRToolViewController.h"

#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSComboBox.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "CameraProtocol/QXRModels.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/QtText.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Tools/PasswordEnterWindowController.h"
#include "Stelvane_Body/Tools/UnlockState.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <QtCore/QString>

#include <algorithm>

namespace {

namespace Str = LocalizedString::Str;
namespace Msg = LocalizedString::Msg;

// One width for the labels from sectionTitle, so the contents beside them line up from box to box.
constexpr int kToolTitleColumnWidth = 130;
constexpr int kToolButtonWidth = 96;
constexpr int kPageMinimumWidth = 700;

QLabel* sectionTitle() {
    auto* label = new QLabel;
    label->setFont(NSFont::boldSystemFontOfSize(14));
    label->setFixedWidth(kToolTitleColumnWidth);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* explanation() {
    auto* label = new QLabel;
    label->setWordWrap(true);
    return label;
}

NSButton* actionButton() {
    auto* button = new NSButton;
    button->setMinimumWidth(kToolButtonWidth);
    return button;
}

QFrame* sectionBox() {
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    return box;
}

// One explanation and its button, side by side.
QHBoxLayout* actionRow(QLabel* text, NSButton* button) {
    auto* row = new QHBoxLayout;
    // The stretch of 1 gives the spare width to the text, so the button stays at the right edge.
    row->addWidget(text, 1);
    row->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

// The line the combo box lists for a camera; none for a record it cannot name.
std::optional<std::string> listedName(const DiskDriver_Parameter& record) {
    const std::string label = record.UserLabel.value_or("");
    // Old firmware is listed by its label alone, even an empty one, before the model name is
    // looked at.
    if (record.isOldFirmware) return label;
    if (!record.ModelName) return std::nullopt;
    const auto defaultLabel = QXRModels::defaultUserLabelByModel(*record.ModelName);
    if (!defaultLabel) return std::nullopt;
    // An empty or factory label would not tell two cameras of one model apart, so the unique id
    // stands in: with UID "ab12" and the default label the list shows "AB12", while a label the
    // user chose is shown as it is.
    if (label.empty() || label == *defaultLabel) return UnicodeText::uppercased(record.UID.value_or(""));
    return label;
}

}  // namespace

QXRToolViewController::QXRToolViewController()
    : DevicePageViewController(Str::text("Password"), "QXR Tool", "QXRToolViewController") {}

// Creates the widgets without texts or handlers; viewDidLoad adds those. Adding the layouts to the
// view's own layout makes the widgets children of the view, which then owns them, so the member
// pointers are only references.
void QXRToolViewController::loadView() {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(30, 24, 30, 24);
    column->setSpacing(14);
    view->setMinimumWidth(kPageMinimumWidth);

    deviceLabel = sectionTitle();
    deviceComboBox = new NSComboBox;
    deviceComboBox->setMinimumWidth(260);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(deviceLabel);
    deviceRow->addWidget(deviceComboBox);
    deviceRow->addStretch();
    column->addLayout(deviceRow);

    // The three boxes sit in a container of their own so that showPasswordSection can fix their
    // total height without moving the device row.
    stackView = new QWidget;
    auto* stack = new QVBoxLayout(stackView);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(passwordBox = makePasswordBox());
    stack->addWidget(FormatBox = makeFormatBox());
    stack->addWidget(ResetBox = makeResetBox(), 1);
    column->addWidget(stackView);
    column->addStretch();
    setView(view);
}

QFrame* QXRToolViewController::makePasswordBox() {
    QFrame* box = sectionBox();
    auto* row = new QHBoxLayout(box);
    row->addWidget(PWDLabel = sectionTitle());
    row->addWidget(PWDMsg = explanation(), 1);
    // Loops over the addresses of the members, so that each new button is stored in its member as
    // well as added to the row.
    for (NSButton** button : {&SetPWDBtn, &ChangePWDBtn, &DisablePWDBtn}) row->addWidget(*button = actionButton());
    return box;
}

QFrame* QXRToolViewController::makeFormatBox() {
    QFrame* box = sectionBox();
    auto* row = new QHBoxLayout(box);
    row->addWidget(DiskFormatLabel = sectionTitle());
    row->addLayout(actionRow(DiskFormatMsg = explanation(), FormatBtn = actionButton()), 1);
    return box;
}

QFrame* QXRToolViewController::makeResetBox() {
    QFrame* box = sectionBox();
    auto* row = new QHBoxLayout(box);
    row->addWidget(ResetLabel = sectionTitle());
    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    // This stretch and the one at the end share the spare height, which keeps the rows vertically
    // centred, also when the upper one is hidden.
    rows->addStretch();
    ResetDefaultTitle = new QLabel;
    ResetDefaultTitle->setFont(NSFont::boldSystemFontOfSize(13));
    rows->addWidget(ResetDefaultTitle);
    rows->addLayout(actionRow(ResetDefaultMsg = explanation(), ResetDefaultBtn = actionButton()));
    // A real widget instead of layout spacing, because showResetDefaultRow has to hide the gap
    // together with the row above it.
    resetAboveSpacer = new QWidget;
    resetAboveSpacer->setFixedHeight(2 * kResetableOffset - 30);
    rows->addWidget(resetAboveSpacer);
    ResetAllTitle = new QLabel;
    ResetAllTitle->setFont(NSFont::boldSystemFontOfSize(13));
    rows->addWidget(ResetAllTitle);
    rows->addLayout(actionRow(ResetAllMsg = explanation(), ResetAllBtn = actionButton()));
    rows->addStretch();
    row->addLayout(rows, 1);
    return box;
}

void QXRToolViewController::viewDidLoad() {
    DevicePageViewController::viewDidLoad();
    deviceComboBox->setDelegate(this);
    // Starts with the controls disabled; updateForSelectedDevice enables them once a camera's
    // record has been read.
    clearDeviceControls();
    setTexts();
    QObject::connect(SetPWDBtn, &NSButton::clicked, [this] { SetPWDBtn_Click(); });
    QObject::connect(ChangePWDBtn, &NSButton::clicked, [this] { ChangePWDBtn_Click(); });
    QObject::connect(DisablePWDBtn, &NSButton::clicked, [this] { DisablePWDBtn_Click(); });
    QObject::connect(FormatBtn, &NSButton::clicked, [this] { FormatBtn_Click(); });
    QObject::connect(ResetDefaultBtn, &NSButton::clicked, [this] { ResetDefaultBtn_Click(); });
    QObject::connect(ResetAllBtn, &NSButton::clicked, [this] { ResetAllBtn_Click(); });
}

// Puts the page in its state without a camera: an empty list and disabled buttons. Used at load
// and when updateForSelectedDevice gets index -1.
void QXRToolViewController::clearDeviceControls() {
    deviceComboBox->removeAllItems();
    deviceComboBox->setEnabled(false);
    for (NSButton* button : {SetPWDBtn, ChangePWDBtn, DisablePWDBtn, FormatBtn, ResetDefaultBtn, ResetAllBtn})
        button->setEnabled(false);
    deviceComboBox->setStringValue("");
}

// Sets the texts that do not depend on the camera. PWDMsg is left out because showPasswordSection
// words it by the encryption state.
void QXRToolViewController::setTexts() {
    deviceLabel->setText(qs(Str::text("Device")));
    PWDLabel->setText(qs(Str::text("Password")));
    SetPWDBtn->setText(qs(Str::text("Set")));
    ChangePWDBtn->setText(qs(Str::text("Change")));
    DisablePWDBtn->setText(qs(Str::text("Disable")));
    DiskFormatLabel->setText(qs(Str::text("Format Disk")));
    DiskFormatMsg->setText(qs(Msg::text("All data will be permanently erased.")));
    FormatBtn->setText(qs(Str::text("Format")));
    ResetLabel->setText(qs(Str::text("Reset Device")));
    ResetDefaultTitle->setText(qs(Str::text("Reset All Settings")));
    ResetDefaultMsg->setText(qs(Msg::text("Settings will be reset to default.")));
    ResetDefaultBtn->setText(qs(Str::text("Reset")));
    ResetAllTitle->setText(qs(Str::text("Erase All Data and Settings")));
    ResetAllMsg->setText(qs(Msg::text("All data will be permanently erased.")));
    ResetAllBtn->setText(qs(Str::text("Erase") + " / " + Str::text("Reset")));
}

// Rebuilds the list from the shared device data, then selects an entry and passes it on to the
// same handler a user's choice goes through.
void QXRToolViewController::fillOutDataSource() {
    deviceComboBox->removeAllItems();
    const int count = PlugInDeviceCnt().copy();
    if (count == 0) {
        // Index -1 makes the update clear the controls; it is queued, so it runs after this method
        // has returned.
        DispatchQueue::main().async([this] { updateForSelectedDevice(-1); });
        return;
    }
    const auto entries = trDevice().copy();
    for (int i = 0; i < count; ++i) {
        // The count and the list are copied one after the other and may differ if a camera comes
        // or goes in between, so the index is checked against the list itself.
        if (i >= static_cast<int>(entries.size())) {
            Log::line("ERR2");
            continue;
        }
        const auto record = parametersForKey(entries[i].key());
        if (!record) continue;
        const auto name = readFields(*record, [](const DiskDriver_Parameter& fields) { return listedName(fields); });
        if (name) deviceComboBox->addItemWithObjectValue(*name);
    }
    // Keeps the earlier choice where it still fits: with 2 cameras a stored 3 becomes 1, and a
    // stored -1 becomes 0. The early return above guarantees count is at least 1 here, so the
    // upper bound is not below the lower.
    selectedDeviceIndex = std::clamp(selectedDeviceIndex.load(), 0, count - 1);
    deviceComboBox->selectItemAtIndex(selectedDeviceIndex);
    // Called directly, so the page is refreshed even when the selected index is the same as
    // before.
    comboBoxSelectionDidChange(*deviceComboBox);
}

void QXRToolViewController::comboBoxSelectionDidChange(NSComboBox& comboBox) {
    const long selected = comboBox.indexOfSelectedItem();
    const bool connected = PlugInDeviceCnt().copy() > 0;
    // Goes on only when the selection and the device count agree. With 2 cameras and index -1 both
    // sides are true and the change is ignored; with 0 cameras and index -1 they differ, and the
    // update goes on to clear the page.
    if (connected == (selected == -1)) return;
    selectedDeviceIndex = static_cast<int>(selected);
    // The index is read again when the queued step runs, so a selection that changed in the
    // meantime is the one shown.
    DispatchQueue::main().async([this] { updateForSelectedDevice(static_cast<int>(deviceComboBox->indexOfSelectedItem())); });
}

// Brings the page in line with one camera. An index outside the list, a missing record or a
// missing model name leaves the page as it is; only -1 clears it.
void QXRToolViewController::updateForSelectedDevice(int index) {
    if (index == -1) {
        clearDeviceControls();
        return;
    }
    const auto entries = trDevice().copy();
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    const auto record = parametersForKey(entries[index].key());
    if (!record) return;
    // Copies the whole record in one read, so the lines below work on one set of values even if
    // the record changes meanwhile.
    const DiskDriver_Parameter fields = readFields(*record, [](const DiskDriver_Parameter& read) { return read; });
    if (!fields.ModelName) return;

    // The key joins model and cut: model "M" with cut 2 looks up "MCmd_2". An unknown key stores
    // an empty set, in which the two contains checks below fail, so the password box and the
    // settings reset row are hidden.
    currentCmdDic().set(
        QXRCommand::commandDictionary(*fields.ModelName + "Cmd_" + std::to_string(fields.cut)).value_or(CommandDictionary{}));
    if (fields.FWVersion) Log::line(*fields.FWVersion);
    for (NSButton* button : {FormatBtn, ResetDefaultBtn, ResetAllBtn}) button->setEnabled(true);
    deviceComboBox->setEnabled(true);
    deviceComboBox->selectItemAtIndex(index);

    // Without a known encryption state the password box and the reset row keep their present
    // layout.
    if (!fields.isDeviceEncryption) return;
    // Must be stored before showPasswordSection, which reads it to choose the buttons.
    isDeviceEncryption = *fields.isDeviceEncryption;
    const CommandDictionary commands = currentCmdDic().get();
    showPasswordSection(commands.contains("QXR_LOCKABLE"));
    showResetDefaultRow(commands.contains("QXR_RESET"));
}

// Shows the password box only for a camera whose command set can lock. An unprotected camera gets
// the Set button, a protected one Change and Disable, so the two groups never appear together.
void QXRToolViewController::showPasswordSection(bool lockable) {
    stackView->setFixedHeight(lockable ? kStackHeightLockable : kStackHeightNotLockable);
    passwordBox->setVisible(lockable);
    // The buttons need no change here, since hiding the box hides its children too.
    if (!lockable) return;
    SetPWDBtn->setVisible(!isDeviceEncryption);
    SetPWDBtn->setEnabled(!isDeviceEncryption);
    ChangePWDBtn->setVisible(isDeviceEncryption);
    ChangePWDBtn->setEnabled(isDeviceEncryption);
    DisablePWDBtn->setVisible(isDeviceEncryption);
    DisablePWDBtn->setEnabled(isDeviceEncryption);
    PWDMsg->setText(qs(isDeviceEncryption ? Str::text("Change Password") + " / " + Str::text("Disable password")
                                          : Str::text("Set a password")));
}

void QXRToolViewController::showResetDefaultRow(bool resetable) {
    // The casts give the list a single element type; from mixed pointer types the compiler could
    // not deduce one.
    for (QWidget* part : {static_cast<QWidget*>(ResetDefaultTitle), static_cast<QWidget*>(ResetDefaultMsg),
                          static_cast<QWidget*>(ResetDefaultBtn), resetAboveSpacer})
        part->setVisible(resetable);
}

// Opens a maintenance dialog, for an encrypted camera only after the password has been accepted.
// Without encryption the password dialog is skipped.
void QXRToolViewController::openAfterUnlock(MaintenanceDialogKind kind) {
    if (isDeviceEncryption) {
        // Set before runModal, so that it already holds while the password dialog is open.
        openStorageAfterUnlock = false;
        PasswordEnterWindowController::runModal();
        // 1 is the value of PasswordUnlock::Result::accepted; with any other result the
        // maintenance dialog stays closed.
        if (unlockResult != 1) return;
    }
    // The state is reset before opening, so the dialog does not start with what an earlier run
    // left there.
    MaintenanceDialog::state(kind) = kDialogReady;
    MaintenanceDialog::open(kind);
}

// Opens the password dialog without an unlock first. State and mode are both stored before the
// open call, because the mode decides whether the dialog sets (0), changes (1) or removes (2) the
// password.
void QXRToolViewController::openPasswordSettingDialog(std::uint8_t mode) {
    passwordSettingState = kDialogReady;
    passwordSettingMode = mode;
    MaintenanceDialog::open(MaintenanceDialogKind::passwordSetting);
}
