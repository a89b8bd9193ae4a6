/*
 * Shows one camera as a row of the status page and handles the taps on its buttons. The row is
 * refreshed along two paths: drawing runs refreshStatus, which applies a fresh StatusCellState to
 * texts and visibility, and a one-second timer asks the page for battery and storage. Both end in
 * placeViews, which computes the positions by hand, because sizes depend on what is visible. Most
 * taps are passed to the page through the weak delegate; switching to webcam mode is done here,
 * with the timer stopped and the volume unmounted before the command is sent.
 */
#include "Stelvane_Body/Status/StatusTableViewCell.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/Foundation/NSByteCountFormatter.h"
#include "Platform/Foundation/NSDateComponentsFormatter.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSTimer.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/Shell.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "CameraProtocol/TimeLapseCodec.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/ReminderViewController.h"
#include "Stelvane_Body/Status/BatteryIndicator.h"
#include "Stelvane_Body/Status/EditViewController.h"
#include "Stelvane_Body/Status/MSDCRecoverMsgViewController.h"
#include "Stelvane_Body/Status/StatusCellState.h"
#include "Stelvane_Body/Status/StatusTableViewCellDelegate.h"
#include "Stelvane_Body/Status/WebcamTestViewController.h"
#include "Stelvane_Body/Device/DiskFormatDialogOpener.h"
#include "Stelvane_Body/Tools/MaintenanceDialogGlobals.h"
#include "Stelvane_Body/Update/FirmwareManager.h"
#include "Stelvane_Body/Update/ReleaseNotesViewController.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kTextGrey(26, 26, 26);
const QColor kTitleGrey(142, 142, 147);
constexpr int kPicture = 200;
constexpr int kBatteryWidth = 42;
constexpr double kBatteryAspect = 22.0 / 13.0;
constexpr int kIconButton = 30;
constexpr int kEdge = 12;
constexpr int kNameGap = 8;
constexpr double kUpgradeShare = 0.2;
constexpr double kRefreshSeconds = 1.0;

// Plain: its texts come from the camera, and markup in them is shown as typed.
QLabel* label(QFont font, const QColor& colour, const std::string& text = "") {
    auto* made = new QLabel(QString::fromStdString(text));
    made->setTextFormat(Qt::PlainText);
    made->setFont(font);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour);
    made->setPalette(palette);
    return made;
}

// The palette is copied, changed and set again, so the label's other colours stay as they were.
void setTextColour(QLabel& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

NSButton* imageButton(std::shared_ptr<const NSImage> image) {
    auto* button = new NSButton;
    button->setBordered(false);
    button->setFixedSize(kIconButton, kIconButton);
    button->setImage(std::move(image));
    return button;
}

QPushButton* textButton(const std::string& title) {
    auto* button = new QPushButton(QString::fromStdString(title));
    button->setFont(NSFont::systemFontOfSize(13));
    button->setFixedHeight(kIconButton);
    // Starts hidden; refreshStatus shows the button once the camera's state calls for it.
    button->hide();
    return button;
}

// Views side by side (or one under the other); hidden ones take no room.
QWidget* stack(Qt::Orientation orientation, int spacing, std::initializer_list<QWidget*> views,
               Qt::Alignment alignment) {
    // The layout belongs to the holder, so adding a view makes the holder its parent. Whoever
    // gives the holder a parent thereby places and owns the views as well.
    auto* holder = new QWidget;
    QBoxLayout* layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(holder))
                                                       : static_cast<QBoxLayout*>(new QVBoxLayout(holder));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* view : views) layout->addWidget(view, 0, alignment);
    // The stretch takes up spare width at the end and keeps the views packed to the left.
    if (orientation == Qt::Horizontal) layout->addStretch();
    return holder;
}

// Sized to what its views show now, also those just shown or given new texts.
void fitToContent(QWidget& view) {
    // Qt handles a newly shown view or a changed text through a layout request that is only
    // posted. Dropping the cached sizes of the nested layouts makes adjustSize measure the present
    // content instead of the earlier one.
    for (QLayout* layout : view.findChildren<QLayout*>()) layout->invalidate();
    if (view.layout()) view.layout()->invalidate();
    view.adjustSize();
}

void placeAtCentreY(QWidget& view, int x, int centreY) {
    // The size has to be settled first, as the top edge follows from the height: a view 20 high
    // centred on 146 starts at 136.
    view.adjustSize();
    view.move(x, centreY - view.height() / 2);
}

// The text, ending in an ellipsis where it would pass `width`; a cut text has
// the whole of it as its tool tip.
void showWithin(QLabel& label, const QString& text, int width) {
    // In a very narrow row the room for the text can come out negative; it is then taken as 0.
    const QString shown = label.fontMetrics().elidedText(text, Qt::ElideRight, std::max(width, 0));
    label.setText(shown);
    // Tool tips interpret markup, so the text is escaped to appear as typed. The empty string
    // removes a tool tip left from an earlier, narrower width.
    label.setToolTip(shown == text ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpacePre));
}

}  // namespace

bool hasReleaseNotesForFirstDevice() {
    const auto& cameras = deviceModelList();
    // Only the first camera of the list counts; an empty list or a first camera without a
    // StatusModel gives false, even if a later one has notes.
    if (cameras.empty() || !cameras.front()->statusInfo) return false;
    return FirmwareManager::shared().releaseNotes(cameras.front()->statusInfo->modelName()).has_value();
}

StatusTableViewCell::StatusTableViewCell() {
    makeViews();
    setupLayout();
}

// The timer is not a child of the row, so it is ended explicitly.
StatusTableViewCell::~StatusTableViewCell() { stopRefreshTimer(); }

// Creates the views without parents; setupLayout, which has to follow, gives them their owners.
void StatusTableViewCell::makeViews() {
    productImageView = new NSImageView;
    recodingLengthLabel = label(NSFont::systemFontOfSize(14, NSFont::Weight::bold), kTextGrey);
    recodingLengthLabel->hide();
    freeSpaceLabel = label(NSFont::systemFontOfSize(14), kTitleGrey);
    freeSpaceLabel->hide();
    auto info = NSImage::imageWithSystemSymbolName("info.circle", "");
    // Falls back to the named info image when the system symbol is not available.
    freeSpaceDescriptionButton = imageButton(info ? info : NSImage::imageNamed(NSImageNameInfo));
    freeSpaceDescriptionButton->setFixedSize(16, 16);
    batteryIndicator = new BatteryIndicator;
    batteryIndicator->hide();
    batteryCapacityLabel = label(NSFont::systemFontOfSize(20), kTextGrey);
    batteryCapacityLabel->hide();
    deviceNameLabel = label(NSFont::boldSystemFontOfSize(16), kTextGrey);
    productNameLabel = label(NSFont::boldSystemFontOfSize(14), kTextGrey);
    uidTitleLabel = label(NSFont::systemFontOfSize(14), kTitleGrey, LocalizedString::Str::text("Device") + ":");
    uidValueLabel = label(NSFont::systemFontOfSize(14), kTextGrey);
    fwVersionTitleLabel = label(NSFont::systemFontOfSize(14), kTitleGrey, LocalizedString::Str::text("Version") + ":");
    fwVersionValueLabel = label(NSFont::systemFontOfSize(14), kTextGrey);
    fwReleaseNoteButton =
        new QPushButton("(" + QString::fromStdString(LocalizedString::Str::text("Version History")) + ")");
    fwReleaseNoteButton->setFlat(true);
    QFont link = NSFont::systemFontOfSize(12);
    link.setUnderline(true);
    fwReleaseNoteButton->setFont(link);
    fwReleaseNoteButton->setStyleSheet("QPushButton { color: blue; border: none; padding: 0 2px; }");
    teamSyncTitleLabel = label(NSFont::systemFontOfSize(14), kTitleGrey, LocalizedString::Str::text("Team Sync") + ":");
    teamSyncValueLabel = label(NSFont::systemFontOfSize(14), kTextGrey);
    webcamTitleLabel = label(NSFont::systemFontOfSize(14), kTitleGrey,
                             LocalizedString::Webcam::Title::text("WEBCAM_CAMERA_NAME") + "/" +
                                 LocalizedString::Webcam::Title::text("WEBCAM_MIC_NAME") + ":");
    webcamValueLabel = label(NSFont::systemFontOfSize(14), kTextGrey);
    cardErrorMsgLabel = label(NSFont::systemFontOfSize(20),
                              NSColor::colorNamed("VelmoraRed").value_or(NSColor::systemRedColor()).qColor(),
                              LocalizedString::Msg::text("SD_CARD_ERROR"));
    editButton = imageButton(NSImage::imageNamed("pencilIcon"));
    buzzerButton = imageButton(NSImage::imageNamed("buzzerIcon"));
    folderButton = imageButton(NSImage::imageNamed("folderIcon"));
    webcamButton = imageButton(NSImage::imageNamed("webcamIcon"));
    webcamButton->setImageScaling(NSImageScaling::axesIndependently);
    webcamButton->setContentTintColor(NSColor::grayColor());
    upgradeButton = textButton(LocalizedString::Str::text("Firmware Upgrade"));
    formatButton = textButton(LocalizedString::Str::text("Format"));
    msdcRecoverButton = textButton(LocalizedString::Webcam::Btn::text("RECOVER_BTN"));
    webcamTestButton = textButton(LocalizedString::Webcam::Btn::text("TEST_WEBCAM_BTN"));
    // Has to stay last: the table in connectActions copies the button pointers as they are at that
    // moment, so a button created later would not be connected.
    connectActions();
}

void StatusTableViewCell::connectActions() {
    const std::pair<QPushButton*, void (StatusTableViewCell::*)()> actions[] = {
        {editButton, &StatusTableViewCell::editButtonDidTap},
        {buzzerButton, &StatusTableViewCell::buzzerButtonDidTap},
        {folderButton, &StatusTableViewCell::folderButtonDidTap},
        {upgradeButton, &StatusTableViewCell::upgradeButtonDidTap},
        {fwReleaseNoteButton, &StatusTableViewCell::fwReleaseNoteButtonDidTap},
        {webcamButton, &StatusTableViewCell::webcamButtonDidTap},
        {msdcRecoverButton, &StatusTableViewCell::msdcRecoverButtonDidTap},
        {webcamTestButton, &StatusTableViewCell::webcamTestButtonDidTap},
        {formatButton, &StatusTableViewCell::formatButtonDidTap},
        {freeSpaceDescriptionButton, &StatusTableViewCell::freeSpaceDescriptionButtonDidTap},
    };
    for (const auto& entry : actions) {
        const auto action = entry.second;
        // The connection lasts as long as the button. The buttons become descendants of this row
        // in setupLayout and are deleted with it, which keeps the captured pointer valid for their
        // clicks.
        QObject::connect(entry.first, &QPushButton::clicked, [this, action] { (this->*action)(); });
    }
}

// Gives each view its parent, either the row itself or a stack. The row has no layout of its own:
// the direct children are positioned by placeViews, and only the contents of the stacks are
// arranged by Qt.
void StatusTableViewCell::setupLayout() {
    for (QWidget* view : {static_cast<QWidget*>(productImageView), static_cast<QWidget*>(recodingLengthLabel),
                          static_cast<QWidget*>(freeSpaceLabel), static_cast<QWidget*>(freeSpaceDescriptionButton),
                          static_cast<QWidget*>(batteryIndicator), static_cast<QWidget*>(batteryCapacityLabel)})
        view->setParent(this);
    const auto centreY = Qt::AlignVCenter;
    uidStackView = stack(Qt::Horizontal, 2, {uidTitleLabel, uidValueLabel}, centreY);
    fwStackView = stack(Qt::Horizontal, 2, {fwVersionTitleLabel, fwVersionValueLabel, fwReleaseNoteButton}, centreY);
    teamSyncStackView = stack(Qt::Horizontal, 2, {teamSyncTitleLabel, teamSyncValueLabel}, centreY);
    webcamStackView = stack(Qt::Horizontal, 2, {webcamTitleLabel, webcamValueLabel}, centreY);
    // No alignment is given, so each line takes the full width of the column.
    QWidget* information = stack(Qt::Vertical, 4,
                                 {productNameLabel, uidStackView, fwStackView, teamSyncStackView, webcamStackView,
                                  cardErrorMsgLabel},
                                 {});
    // No member keeps this stack; placeViews finds it by this name among the direct children, so
    // name and parent must not change on one side only.
    information->setObjectName("informationStack");
    deviceNameLabel->setParent(this);
    information->setParent(this);
    buttonStackView = stack(Qt::Horizontal, 8, {editButton, buzzerButton, folderButton, webcamButton}, centreY);
    buttonStackView->setParent(this);
    funcBtnStackView =
        stack(Qt::Horizontal, 15, {upgradeButton, formatButton, webcamTestButton, msdcRecoverButton}, centreY);
    funcBtnStackView->setParent(this);
    // The button lies on top of the free-space label, over the blanks in its text, and has to be
    // above it to be seen and clicked.
    freeSpaceDescriptionButton->raise();
}

// Where the constraints put each view in a row of this width.
void StatusTableViewCell::placeViews() {
    const int w = width();
    const int h = height();
    productImageView->setGeometry(0, 0, kPicture, kPicture);
    const int timeY = 146;
    // These three go from left to right, each starting where the one before ends, so their order
    // is fixed. right() is the last pixel inside a view: a label at 26 with width 60 gives 85, and
    // the next view starts at 86.
    placeAtCentreY(*recodingLengthLabel, 26, timeY);
    placeAtCentreY(*freeSpaceLabel, recodingLengthLabel->geometry().right() + 1, timeY);
    // Moved 22 back into the label, over the blanks before the closing bracket. If the label ends
    // at pixel 199, the button starts at 178 and, being 16 wide, covers up to 193, which leaves
    // the bracket visible.
    placeAtCentreY(*freeSpaceDescriptionButton, freeSpaceLabel->geometry().right() + 1 - 22, timeY);
    // 42 divided by 22/13 is about 24.8, rounded to 25. The indicator is centred on 146 + 32 =
    // 178, so its top is at 166.
    const int batteryHeight = static_cast<int>(std::lround(kBatteryWidth / kBatteryAspect));
    batteryIndicator->setGeometry(26, timeY + 32 - batteryHeight / 2, kBatteryWidth, batteryHeight);
    placeAtCentreY(*batteryCapacityLabel, 26 + kBatteryWidth + 10, timeY + 32);
    const int textX = kPicture + 22;
    // The buttons are measured before the name, because the name may only reach up to them. In a
    // row 800 wide with a button stack of 144, the stack starts at 644, the name ends at 636 and
    // has 636 - 222 = 414 pixels. With the stack hidden it may run to the edge margin.
    fitToContent(*buttonStackView);
    buttonStackView->move(w - kEdge - buttonStackView->width(), 22 - buttonStackView->height() / 2);
    const int nameEnd = buttonStackView->isHidden() ? w - kEdge : buttonStackView->x() - kNameGap;
    // Cut from the stored full name and not from the label's text, so a name shortened in a narrow
    // row comes back whole when the row widens.
    showWithin(*deviceNameLabel, deviceName_, nameEnd - textX);
    placeAtCentreY(*deviceNameLabel, textX, 22);
    auto* information = findChild<QWidget*>("informationStack", Qt::FindDirectChildrenOnly);
    fitToContent(*information);
    // The height comes from the lines now visible, the width from the row, so that the column
    // reaches the right margin.
    information->setGeometry(textX, 22 + 30, w - textX - kEdge, information->height());
    // Has to precede the measuring of their stack below. A row 800 wide gives each button at least
    // 160.
    for (QPushButton* button : {upgradeButton, formatButton, webcamTestButton, msdcRecoverButton})
        button->setMinimumWidth(static_cast<int>(w * kUpgradeShare));
    fitToContent(*funcBtnStackView);
    funcBtnStackView->move(w - kEdge - funcBtnStackView->width(), h - kEdge - funcBtnStackView->height());
}

void StatusTableViewCell::resizeEvent(QResizeEvent* event) {
    NSView::resizeEvent(event);
    placeViews();
}

void StatusTableViewCell::drawRect(const QRectF& dirtyRect) {
    NSView::drawRect(dirtyRect);
    // The row's state is read anew with each drawing, so a repaint is enough to bring in changes
    // of the camera.
    refreshStatus();
}

void StatusTableViewCell::refreshStatus() {
    CALayer::layerFor(*this).setBackgroundColor(NSColor::whiteColor());
    std::optional<StatusCellState::Camera> camera;
    // Without a camera the optional stays empty, and the state then clears the texts and the
    // picture.
    if (deviceInfo) camera = StatusCellState::Camera::of(*deviceInfo);
    const StatusCellState state = StatusCellState::of(camera);
    // Hides whole stacks in webcam mode; the flags of single buttons, set further down, have no
    // visible effect while their stack is hidden.
    for (QWidget* view : {buttonStackView, fwStackView, teamSyncStackView, static_cast<QWidget*>(batteryIndicator),
                          static_cast<QWidget*>(batteryCapacityLabel), static_cast<QWidget*>(recodingLengthLabel),
                          static_cast<QWidget*>(freeSpaceLabel), static_cast<QWidget*>(freeSpaceDescriptionButton)})
        view->setHidden(state.statusHidden);
    cardErrorMsgLabel->setHidden(state.cardErrorHidden);
    formatButton->setHidden(state.cardErrorHidden);
    for (QWidget* view : {webcamStackView, static_cast<QWidget*>(msdcRecoverButton),
                          static_cast<QWidget*>(webcamTestButton)})
        view->setHidden(state.webcamLineHidden);
    std::shared_ptr<const NSImage> picture;
    // Stops at the first family with a picture. If none has one, the pointer ends up null and the
    // old picture is removed.
    for (const std::string& family : state.pictureFamilies)
        if ((picture = statusProductImage(family))) break;
    // This runs while drawing, and setting an image can ask for another drawing, so an unchanged
    // picture is left alone. The folder image below is treated the same way.
    if (productImageView->image() != picture) productImageView->setImage(picture);
    // Only stored here; placeViews puts it into the label once the room beside the buttons is
    // known.
    deviceName_ = QString::fromStdString(state.deviceName);
    productNameLabel->setText(QString::fromStdString(state.productName));
    uidValueLabel->setText(QString::fromStdString(state.uid));
    webcamValueLabel->setText(QString::fromStdString(state.webcamName));
    if (const auto& parts = state.status) {
        if (auto image = NSImage::imageNamed(parts->folderImage); image != folderButton->image())
            folderButton->setImage(std::move(image));
        editButton->setHidden(parts->editHidden);
        webcamButton->setHidden(parts->webcamButtonHidden);
        folderButton->setHidden(parts->folderHidden);
        teamSyncTitleLabel->setHidden(parts->teamSyncHidden);
        teamSyncValueLabel->setHidden(parts->teamSyncHidden);
        teamSyncValueLabel->setText(QString::fromStdString(parts->teamSyncText));
        fwVersionValueLabel->setText(QString::fromStdString(parts->firmwareText));
        setTextColour(*fwVersionValueLabel, parts->firmwareIsLatest ? kTextGrey : NSColor::systemRedColor().qColor());
        upgradeButton->setHidden(parts->upgradeHidden);
    }
    // Comes last, since the positions depend on the texts and hidden flags set above.
    placeViews();
}

void StatusTableViewCell::startRefreshTimer() {
    // In webcam mode the battery and storage views are hidden, so no timer is started to fill
    // them.
    if (deviceInfo && deviceInfo->isWebcamMode) return;
    // Ends a timer that is already running, so that repeated starts still leave a single one.
    stopRefreshTimer();
    timer = NSTimer::scheduledTimerWithTimeInterval(kRefreshSeconds, true,
                                                    [row = QPointer<StatusTableViewCell>(this)](NSTimer&) {
                                                        // The row may be deleted while the timer still
                                                        // exists; the guarded pointer is null then and the
                                                        // tick does nothing.
                                                        if (row) row->refreshStorageAndBattery();
                                                    });
}

void StatusTableViewCell::stopRefreshTimer() {
    if (timer) timer->invalidate();
    timer.reset();
}

void StatusTableViewCell::refreshStorageAndBattery() {
    if (!deviceInfo || !deviceInfo->statusInfo) return;
    // Holds the page for the length of the refresh, so both questions below reach the same living
    // page.
    const auto page = delegate.lock();
    if (!page) return;
    showBattery(*page);
    showStorage(*page);
    placeViews();
}

void StatusTableViewCell::showBattery(StatusTableViewCellDelegate& page) {
    const auto battery = page.batteryState(*deviceInfo->statusInfo);
    // No answer leaves the last reading on display instead of clearing it; showStorage does the
    // same.
    if (!battery) return;
    batteryIndicator->show();
    batteryIndicator->isCharging = battery->first;
    batteryIndicator->chargingImageView->setHidden(!battery->first);
    batteryIndicator->setCapacity(battery->second);
    batteryCapacityLabel->show();
    batteryCapacityLabel->setText(QString::fromStdString(battery->second.labelText()));
}

void StatusTableViewCell::showStorage(StatusTableViewCellDelegate& page) {
    const auto storage = page.storageState(*deviceInfo->statusInfo);
    if (!storage) return;
    NSByteCountFormatter byteCount;
    byteCount.countStyle = NSByteCountFormatter::CountStyle::File;
    const std::string bytes = byteCount.stringFromByteCount(storage->first);
    NSDateComponentsFormatter duration;
    // Only hours and minutes are shown: 5400 seconds come out as one hour and 30 minutes.
    duration.allowedUnits =
        NSDateComponentsFormatter::NSCalendarUnitHour | NSDateComponentsFormatter::NSCalendarUnitMinute;
    duration.unitsStyle = NSDateComponentsFormatter::UnitsStyle::Abbreviated;
    for (QWidget* view : {static_cast<QWidget*>(recodingLengthLabel), static_cast<QWidget*>(freeSpaceLabel),
                          static_cast<QWidget*>(freeSpaceDescriptionButton)})
        view->show();
    // If the duration cannot be formatted, the label keeps its text, in time-lapse too. Otherwise
    // time-lapse puts the name of the mode in place of the time.
    if (const auto text = duration.stringFromTimeInterval(storage->second)) {
        recodingLengthLabel->setText(
            QString::fromStdString(isTimeLapseOn() ? LocalizedString::Str::text("Time-Lapse") : *text));
    }
    // The blanks make room for the info button that placeViews sets 22 pixels before the end of
    // this label. The two have to be changed together.
    freeSpaceLabel->setText(QString::fromStdString("(" + bytes + "     )"));
}

bool StatusTableViewCell::isTimeLapseOn() const {
    if (!deviceInfo) return false;
    const auto record = deviceInfo->parameters();
    if (!record) return false;
    const auto word = readFields(*record, [](const DiskDriver_Parameter& r) -> std::optional<std::int64_t> {
        if (!r.DeviceParam) return std::nullopt;
        return r.DeviceParam->TIME_LAPSE;
    });
    // A missing word and -1 both count as off, and -1 is sorted out before decoding, so it is not
    // taken for a packed setting. A decoded interval of 0 is off as well.
    return word && *word != -1 && decodeTimeLapseSetting(*word).timeLapseInterval != 0;
}

void StatusTableViewCell::editButtonDidTap() {
    const auto page = delegate.lock();
    if (!deviceInfo || !deviceInfo->statusInfo || !page) return;
    auto editor = std::make_shared<EditViewController>(*deviceInfo->statusInfo);
    // Set before the editor is presented, so that a change made in it has somewhere to go.
    editor->delegate = page->editViewControllerDelegate();
    page->presentAsModalWindow(std::move(editor));
}

void StatusTableViewCell::buzzerButtonDidTap() {
    const auto page = delegate.lock();
    if (deviceInfo && deviceInfo->statusInfo && page) page->findDevice(*deviceInfo->statusInfo);
}

// Shared by the folder and the upgrade button, which differ only in the page method they pass in.
// Nothing happens, and the selection stays, when the row has no camera with a StatusModel.
void StatusTableViewCell::selectAndAsk(void (StatusTableViewCellDelegate::*operation)(const StatusModel&)) {
    if (!deviceInfo || !deviceInfo->statusInfo) return;
    // Selected before the page is asked, so that whatever the operation opens finds this row's
    // index in the global.
    selectedDeviceIndex = static_cast<int>(deviceIndex);
    // A copy: the unlock's modal run may see the camera re-enumerate and the page replace the row's.
    const StatusModel camera = *deviceInfo->statusInfo;
    if (const auto page = delegate.lock()) ((*page).*operation)(camera);
}

void StatusTableViewCell::folderButtonDidTap() { selectAndAsk(&StatusTableViewCellDelegate::openFolder); }

void StatusTableViewCell::upgradeButtonDidTap() { selectAndAsk(&StatusTableViewCellDelegate::upgradeFirmware); }

void StatusTableViewCell::fwReleaseNoteButtonDidTap() {
    const auto page = delegate.lock();
    if (!deviceInfo || !deviceInfo->statusInfo || !page) return;
    page->presentAsModalWindow(std::make_shared<ReleaseNotesViewController>(deviceInfo->statusInfo->modelName()));
}

// Looks up the driver service, the command and the device path before changing anything. If one is
// missing, the tap ends with the volume still mounted and the timer still running. After that the
// order is fixed: stop the timer, unmount, send the command.
void StatusTableViewCell::webcamButtonDidTap() {
    if (!deviceInfo || !deviceInfo->statusInfo) return;
    // The copy keeps the serial and the command set, into which the iterator below points, in
    // place until the command is written.
    const StatusModel camera = *deviceInfo->statusInfo;
    const DriverService service = DriverService::find(camera.serial());
    if (!service) return;
    const auto command = camera.commands().find("QXR_WEBCAMMODE");
    if (command == camera.commands().end()) return;
    const auto device = deviceInfoManager().devicePath(camera.serial(), 0);
    if (!device) return;
    // The ticks should not go on asking for the storage of a volume that is about to go away.
    stopRefreshTimer();
    // Stays set after a successful switch; in this class only abandonModeChange clears it.
    deviceInfo->isModeChanging = true;
    const Shell::Result unmount = Shell::run("diskutil", {"umount", *device});
    Log::line(unmount.output);
    // The camera would leave as a disk still in use.
    if (unmount.status != 0) {
        Log::line("webcam mode not switched: " + *device + " could not be unmounted (status " +
                  std::to_string(unmount.status) + ")");
        return abandonModeChange();
    }
    const bool switched = NvUSBcmd::writeBytes(service.get(), command->second, {1});
    Log::line(std::string("webcam mode command sent: ") + (switched ? "true" : "false"));
    // On success neither the timer nor the mount is restored, because the camera stops being a
    // disk.
    if (switched) return;
    // The camera stays a disk: its volume is given back, and the row waiting for it goes on ticking.
    Log::line(Shell::run("diskutil", {"mount", *device}).output);
    abandonModeChange();
}

// Undoes the first two steps of the switch, for a failed unmount as well as a failed command.
// Mounting the volume again is left to the caller, since only the second case needs it. deviceInfo
// must be set.
void StatusTableViewCell::abandonModeChange() {
    deviceInfo->isModeChanging = false;
    startRefreshTimer();
}

// Panel has to be constructible without arguments and have a title, which is taken from the button
// so that both read the same. Without a page the panel is dropped.
template <class Panel>
void StatusTableViewCell::presentPanel(const QPushButton& button) {
    auto panel = std::make_shared<Panel>();
    panel->setTitle(button.text().toStdString());
    if (const auto page = delegate.lock()) page->presentModally(std::move(panel));
}

void StatusTableViewCell::msdcRecoverButtonDidTap() { presentPanel<MSDCRecoverMsgViewController>(*msdcRecoverButton); }

void StatusTableViewCell::webcamTestButtonDidTap() { presentPanel<WebcamTestViewController>(*webcamTestButton); }

void StatusTableViewCell::formatButtonDidTap() {
    selectedDeviceIndex = static_cast<int>(deviceIndex);
    // Works from the parameter record and not from the StatusModel, so formatting does not depend
    // on statusInfo as the other camera actions do.
    const auto record = deviceInfo ? deviceInfo->parameters() : nullptr;
    if (!record) return;
    const auto set = readFields(*record, [](const DiskDriver_Parameter& r) -> std::optional<std::string> {
        if (!r.ModelName) return std::nullopt;
        // Builds the name of the command set: model KV7426 with a cut of 2 gives "KV7426Cmd_2".
        // Without a model name there is no key, and the dialog is not opened.
        return *r.ModelName + "Cmd_" + std::to_string(r.cut);
    });
    if (!set) return;
    // A name without a known command set still opens the dialog, with an empty dictionary.
    DiskFormatDialogOpener::shared().open(static_cast<int>(deviceIndex),
                                          QXRCommand::commandDictionary(*set).value_or(CommandDictionary{}), std::nullopt);
}

// Explains the free-space figure in general terms, so only the page is needed and no camera is
// checked.
void StatusTableViewCell::freeSpaceDescriptionButtonDidTap() {
    const auto page = delegate.lock();
    if (!page) return;
    page->presentAsModalWindow(std::make_shared<ReminderViewController>(
        LocalizedString::Str::text("Including system reserved space"), LocalizedString::Str::text("OK")));
}
