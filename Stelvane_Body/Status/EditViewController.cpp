/*
 * Fills a fixed-size panel from one camera's current parameters and turns the user's edits back
 * into delegate calls. The views are built in viewDidLoad and filled in viewWillAppear. Typing and
 * choosing a group change only the views; nothing reaches the delegate before OK. The parameters
 * are read again at that point, so each value is compared with what the camera's record holds
 * then, not with what the panel first showed.
 */
#include "Stelvane_Body/Status/EditViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSComboBox.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSTextField.h"
#include "Platform/AppKit/NSWindow.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Settings/SettingOptions.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Status/CameraStatusWrites.h"
#include "Stelvane_Body/Status/UserLabelRule.h"

#include <QCheckBox>
#include <QLabel>

#include <optional>

namespace {

constexpr QSize kViewSize(400, 180);
const NSColor kEditBackground = NSColor::colorWithRed(249 / 255.0, 249 / 255.0, 254 / 255.0, 1);
const QColor kCaptionColour = QColor::fromRgbF(0.2, 0.2, 0.2);
const QColor kValueColour(26, 26, 26);
constexpr int kComboWidth = 80;
constexpr QSize kDoneSize(80, 25);

// Qt labels draw with WindowText, text fields with Text and buttons with ButtonText, so setting
// all three lets one helper serve them.
void setTextColour(QWidget& view, const QColor& colour) {
    QPalette palette = view.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    view.setPalette(palette);
}

QLabel* caption(const std::string& text, QFont font) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setFont(font);
    setTextColour(*label, kCaptionColour);
    label->adjustSize();
    return label;
}

// The camera's settings as read now; absent without a settings record.
std::optional<sDeviceParam> settingsOf(const StatusModel& status) {
    // The result is a copy, so it does not follow later changes; callers that need fresh values
    // call again.
    return readFields(*status.parameters(), [](const DiskDriver_Parameter& r) -> std::optional<sDeviceParam> {
        if (!r.DeviceParam) return std::nullopt;
        return *r.DeviceParam;
    });
}

bool hasLeaderFlag(const std::optional<sDeviceParam>& settings) {
    // A flag of -1 counts as no flag, just like missing settings.
    return settings && settings->BLE_TRIGGER_HOST != -1;
}

bool isQXRHO(const StatusModel& status) { return status.modelFamily().find("QXRHO") != std::string::npos; }

// The left edge at `x` and the vertical centre at `centreY`, at the view's own height.
void place(QWidget& view, int x, int centreY, int width) {
    // Integer halves round down: a view 25 high centred at 64 starts at 52.
    const int height = view.sizeHint().height();
    view.setGeometry(x, centreY - height / 2, width, height);
}

}  // namespace

EditViewController::EditViewController(StatusModel status) : status(std::move(status)) {}

void EditViewController::loadView() {
    setTitle("");
    auto* view = new QWidget;
    view->setFixedSize(kViewSize);
    CALayer::layerFor(*view).setBackgroundColor(kEditBackground);
    setView(view);
}

void EditViewController::viewDidLoad() {
    makeViews();
    setupLayout();
}

void EditViewController::makeViews() {
    titleLabel = caption(LocalizedString::Str::text("Edit"), NSFont::boldSystemFontOfSize(18));
    deviceNameTitleLabel = caption(LocalizedString::Str::text("User label"), NSFont::systemFontOfSize(14));
    deviceNameLabel = new NSTextField;
    deviceNameLabel->setDelegate(this);
    deviceNameLabel->setFont(NSFont::systemFontOfSize(14));
    setTextColour(*deviceNameLabel, kValueColour);
    teamSyncTitleLabel = caption(LocalizedString::Str::text("Team Sync"), NSFont::systemFontOfSize(14));
    teamSyncComboBox = new NSComboBox;
    teamSyncComboBox->setDelegate(this);
    // The items' indexes serve as group numbers throughout: index 0 is team sync off.
    teamSyncComboBox->addItemsWithObjectValues(SettingOptions::teamSyncGroupOptions());
    teamSyncComboBox->setNumberOfVisibleItems(teamSyncComboBox->numberOfItems());
    teamSyncComboBox->setFont(NSFont::systemFontOfSize(14));
    setTextColour(*teamSyncComboBox, kValueColour);
    leaderButton = new QCheckBox(QString::fromStdString(LocalizedString::Str::text("Leader")));
    doneButton = NSButton::buttonWithTitle(LocalizedString::Str::text("OK"));
    doneButton->setKeyEquivalent("\r");
    doneButton->setHighlighted(true);
    QObject::connect(doneButton, &QPushButton::clicked, [this] { doneButtonDidTap(); });
}

// The views where their constraints put them in the fixed-size view.
void EditViewController::setupLayout() {
    // Parents are set before any placing, because setParent moves a widget to the new parent's
    // origin and would undo its position.
    for (QWidget* child : std::initializer_list<QWidget*>{titleLabel, deviceNameTitleLabel, deviceNameLabel,
                                                          teamSyncTitleLabel, teamSyncComboBox, leaderButton,
                                                          doneButton})
        child->setParent(view());
    const int width = kViewSize.width();
    place(*titleLabel, 10, 26, titleLabel->sizeHint().width());
    constexpr int labelY = 64;
    place(*deviceNameTitleLabel, 28, labelY, deviceNameTitleLabel->sizeHint().width());
    // right() is the last pixel inside the label, hence the 1 before the gap of 10: a label 70
    // wide at 28 ends at 97, and the field starts at 108.
    const int fieldX = deviceNameTitleLabel->geometry().right() + 1 + 10;
    place(*deviceNameLabel, fieldX, labelY, width - 20 - fieldX);
    constexpr int teamSyncY = labelY + 34;
    place(*teamSyncTitleLabel, 28, teamSyncY, teamSyncTitleLabel->sizeHint().width());
    place(*teamSyncComboBox, teamSyncTitleLabel->geometry().right() + 1 + 10, teamSyncY, kComboWidth);
    place(*leaderButton, 31, teamSyncY + 34, leaderButton->sizeHint().width());
    // Sits 10 from the right and bottom edges, which puts its corner at 310, 145.
    doneButton->setGeometry(width - 10 - kDoneSize.width(), kViewSize.height() - 10 - kDoneSize.height(),
                            kDoneSize.width(), kDoneSize.height());
}

void EditViewController::viewWillAppear() {
    window()->setResizable(false);
    Google4Analytics::sendScreenView("Edit User Label", "EditViewController");
    deviceNameLabel->setStringValue(
        readFields(*status.parameters(), [](const DiskDriver_Parameter& r) { return r.UserLabel.value_or(""); }));
    showLeader();
    showTeamSync();
    window()->makeFirstResponder(doneButton);
}

void EditViewController::showLeader() {
    const auto settings = settingsOf(status);
    const bool leader = hasLeaderFlag(settings);
    leaderButton->setEnabled(leader);
    // The flag's presence is tested first: settings may be empty, and a -1 would otherwise tick
    // the box.
    leaderButton->setChecked(leader && settings->BLE_TRIGGER_HOST != 0);
    // On a QXRHO the box stays hidden but still carries the value: choosing a group ticks it in
    // comboBoxSelectionDidChange.
    leaderButton->setHidden(!leader || isQXRHO(status));
}

void EditViewController::showTeamSync() {
    const auto settings = settingsOf(status);
    const bool teamSync = settings && settings->TEAMSYNC != -1;
    teamSyncTitleLabel->setEnabled(teamSync);
    teamSyncComboBox->setEnabled(teamSync);
    const auto group = teamSync ? settings->TEAMSYNC_GROUP : -1;
    // A group outside the list is passed as -1, and handOverTeamSync hands nothing over while the
    // selected index is negative.
    teamSyncComboBox->selectItemAtIndex(group >= 0 && group < teamSyncComboBox->numberOfItems() ? group : -1);
}

void EditViewController::controlTextDidChange(NSTextField& field) {
    // The limit depends on the model and on whether the label will be sent in hex form, the same
    // test labelWrite uses.
    const auto limit = UserLabelRule::limit(status.modelName(), CameraStatusWrites::takesHexFormLabel(status.commands()));
    const auto checked = UserLabelRule::check(field.stringValue(), limit);
    // The field is rewritten only when the check altered the text, so ordinary typing leaves it
    // untouched.
    if (checked.text != field.stringValue()) field.setStringValue(checked.text);
    // Without a verdict, the border and the OK button keep their previous state.
    if (!checked.look) return;
    const bool accepted = *checked.look == UserLabelRule::Look::accepted;
    CALayer& border = CALayer::layerFor(field);
    border.setBorderWidth(accepted ? 1 : 2);
    border.setBorderColor(accepted ? NSColor::blackColor() : NSColor::colorWithRed(1, 0, 0, 1));
    doneButton->setEnabled(accepted);
}

void EditViewController::comboBoxSelectionDidChange(NSComboBox& comboBox) {
    // With team sync off there is no leader, so the box is cleared and locked until a group is
    // chosen.
    if (comboBox.indexOfSelectedItem() == 0) {
        leaderButton->setChecked(false);
        leaderButton->setEnabled(false);
        return;
    }
    leaderButton->setEnabled(hasLeaderFlag(settingsOf(status)));
    if (isQXRHO(status)) leaderButton->setChecked(true);
}

void EditViewController::doneButtonDidTap() {
    // Locked once, so the receiver stays alive through all three hand-overs; without one the
    // editor still closes, unless the label is refused.
    const auto receiver = delegate.lock();
    // A refused label stops everything: neither group nor leader is handed over, and the editor
    // stays open.
    if (!handOverLabel(receiver.get())) return;
    handOverTeamSync(receiver.get());
    // Read after the group's writes, which may have reset the flag.
    const auto settings = settingsOf(status);
    // Equal values send nothing, so a flag that the group's writes already brought to the box's
    // state is not written again.
    if (hasLeaderFlag(settings) && leaderButton->isChecked() != (settings->BLE_TRIGGER_HOST != 0) && receiver)
        receiver->didChangeLeader(status, leaderButton->isChecked());
    dismissViewController(*this);
}

bool EditViewController::handOverLabel(EditViewControllerDelegate* receiver) {
    const std::string label = deviceNameLabel->stringValue();
    const std::string old =
        readFields(*status.parameters(), [](const DiskDriver_Parameter& r) { return r.UserLabel.value_or(""); });
    // An unchanged label skips the character check, so one already on the camera does not hold
    // back the group and leader.
    if (label == old) return true;
    window()->makeFirstResponder(nullptr);
    const auto forbidden = UserLabelRule::hasForbiddenCharacter(label);
    // No answer from the check counts as a refusal, the same as a forbidden character.
    if (!forbidden || *forbidden) return false;
    if (receiver) receiver->didChangeUserLabel(status, label);
    return true;
}

void EditViewController::handOverTeamSync(EditViewControllerDelegate* receiver) {
    const long group = teamSyncComboBox->indexOfSelectedItem();
    if (group < 0 || !receiver) return;
    const auto settings = settingsOf(status);
    // Without settings the old group is taken as 0, so only a choice other than off is handed
    // over.
    if (settings ? group != settings->TEAMSYNC_GROUP : group != 0)
        receiver->didChangeTeamSyncGroup(status, static_cast<int>(group));
}
