/*
 * Shows the connected cameras as table rows and, while none is usable, a box that asks for one.
 * refresh() joins the registry's records to the camera list and reloads the table, which then
 * calls back here for the row count and the cells. Each cell gets its camera and a weak link to
 * this page; its timer runs while the row is in the table and asks the page for battery and
 * storage, which are read from the driver on each call. Notifications lead to refresh() only
 * between viewWillAppear and viewWillDisappear. The row's camera actions go on to
 * cameraOperations_.
 */
#include "Stelvane_Body/Status/StatusViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSImage.h"
#include "Platform/AppKit/NSImageView.h"
#include "Platform/AppKit/NSScrollView.h"
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSTableRowView.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Platform/WebKit/WKWebView.h"
#include "Stelvane_Body/Device/DeviceInfoManager.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "Stelvane_Body/Device/Shell.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Status/StatusCameraOperations.h"
#include "Stelvane_Body/Status/StatusTableViewCell.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr const char* kManualPath = "/Manual/StelvaneBody/Trevallo/index.html";
constexpr const char* kManualQuery = "os=mac&page=3_2";
constexpr const char* kRegionalWebHost = "https://www.velmora.example";
constexpr const char* kLaunchPath = "/GA4/QXRTrevallo/Mac/Launch.html";
constexpr const char* kSecurityPreferences = "open x-apple.systempreferences:com.apple.preference.security";
constexpr double kStatusRowHeight = 200;
constexpr auto kLaunchTimeout = std::chrono::seconds(60);
constexpr auto kReservedSpacePause = std::chrono::milliseconds(50);
// The registry's changes, and release notes that arrive after the rows were
// made (which decide their version-history links).
constexpr const char* kRefreshingNotifications[] = {notification::statusDidGet, notification::releaseNotesDidGet};
// The divisor is a double on purpose: 227 / 255.0 is about 0.89, whereas 227 / 255 in integers
// would be 0 and paint the table black.
const NSColor kTableGrey = NSColor::colorWithRed(227 / 255.0, 227 / 255.0, 227 / 255.0, 1);

// Joins the configured site, the path and the query. If the result does not parse as a URL, the
// root of the regional host is used, so the reminder still has a link to show.
std::string manualLink() {
    const std::string link = AppConfiguration::shared().makerWebSite + kManualPath + "?" + kManualQuery;
    return URL::parse(link) ? link : std::string(kRegionalWebHost) + "/";
}

// Null when column 0 holds no view or one of another type, so callers test the result before they
// touch the timer.
StatusTableViewCell* cellOf(NSTableRowView& rowView) {
    return dynamic_cast<StatusTableViewCell*>(rowView.viewAtColumn(0));
}

// Empty parts are kept and there is at least one part: "12-34" gives "12" and "34", "5--7" gives
// "5", "" and "7", and text without a dash comes back whole.
std::vector<std::string> splitAtDashes(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dash; (dash = text.find('-', start)) != std::string::npos; start = dash + 1)
        parts.push_back(text.substr(start, dash - start));
    // What follows the last dash, or the whole text when the loop found none.
    parts.push_back(text.substr(start));
    return parts;
}

// One byte read with the command; none when the read failed, as it does at
// once while another command holds the camera.
std::optional<std::uint8_t> readByte(io_service_t service, std::uint8_t code) {
    std::uint8_t byte = 0;
    if (!readCommand(service, code, &byte, 1)) return std::nullopt;
    return byte;
}

}  // namespace

void StatusViewController::registerScene(NSStoryboard& storyboard) {
    storyboard.registerController<StatusViewController>(kIdentifier);
}

// The link is const and built once here, so a later change of the configured web site does not
// reach a page that already exists.
StatusViewController::StatusViewController()
    : sipSettingLink(manualLink()), cameraOperations_(std::make_shared<StatusCameraOperations>()) {}

// The observers capture a bare this, so they must be gone before the page is, even if it is
// destroyed without having disappeared first.
StatusViewController::~StatusViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

// The table and the empty-state box share grid cell (0, 0). The box is added later and so lies on
// top; showing or hiding it is enough to switch between the two, and the table itself stays
// visible underneath.
void StatusViewController::loadView() {
    auto* view = new QWidget;
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new NSScrollView;
    scroll->setHasVerticalScroller(true);
    scroll->setAutohidesScrollers(true);
    tableView = new NSTableView;
    tableView->addTableColumn("StatusColumn");
    tableView->registerViewForIdentifier(StatusTableViewCell::kIdentifier, [] { return new StatusTableViewCell; });
    scroll->setDocumentView(tableView);
    grid->addWidget(scroll, 0, 0);

    emptyQXRBox = new QFrame;
    emptyQXRBox->setFixedSize(560, 420);
    auto* box = new QVBoxLayout(emptyQXRBox);
    box->setContentsMargins(30, 26, 30, 26);
    box->setSpacing(14);
    emptyQXRImage = new NSImageView;
    emptyQXRImage->setImage(NSImage::imageNamed("img_qxr_homepage_qxrem"));
    emptyQXRImage->setFixedSize(200, 200);
    insertDeviceLabel = new QLabel;
    insertDeviceLabel->setFont(NSFont::boldSystemFontOfSize(18));
    insertDeviceLabel->setAlignment(Qt::AlignCenter);
    securityReminderLabel = new QLabel;
    securityReminderLabel->setWordWrap(true);
    securityReminderLabel->setAlignment(Qt::AlignCenter);
    securityReminderLabel->setFont(NSFont::systemFontOfSize(13));
    openSecurityPreferenceBtn = new QPushButton;
    QObject::connect(openSecurityPreferenceBtn, &QPushButton::clicked, [this] { OpenSecurityPreferenceBtn_Click(); });
    box->addWidget(emptyQXRImage, 0, Qt::AlignHCenter);
    box->addWidget(insertDeviceLabel);
    box->addWidget(securityReminderLabel);
    box->addWidget(openSecurityPreferenceBtn, 0, Qt::AlignHCenter);
    grid->addWidget(emptyQXRBox, 0, 0, Qt::AlignCenter);

    // A child of the view but in no layout cell, and hidden: it takes no space and serves only to
    // load the launch page in viewWillAppear.
    gtagWebView = new WKWebView(view);
    gtagWebView->hide();
    setView(view);
}

// Runs on the widgets that loadView made. The table gets its data source and delegate here, before
// the first refresh() in viewWillAppear asks it to reload.
void StatusViewController::viewDidLoad() {
    CALayer::layerFor(*view());
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    tableView->setBackgroundColor(kTableGrey);
    insertDeviceLabel->setText(
        QString::fromStdString(LocalizedString::Str::text("Please insert Velmora Stelvane Body device first.")));
    setupSecurityReminder();
    openSecurityPreferenceBtn->setText(QString::fromStdString(LocalizedString::Str::text("Open Security Preferences")));
    CALayer::layerFor(*emptyQXRBox).setBackgroundColor(NSColor::whiteColor());
}

// The label is rich text, so each piece is escaped before it is put between the tags. The reminder
// contains quotation marks, and the link's query has an ampersand: "os=mac&page=3_2" goes into the
// href as "os=mac&amp;page=3_2".
void StatusViewController::setupSecurityReminder() {
    const QString reminder = QString::fromStdString(LocalizedString::Msg::text(
                                                        "If the device still can't be detected, please confirm that "
                                                        "the system software from developer \"Velmora Information, "
                                                        "Inc.\" has been allowed."))
                                 .toHtmlEscaped();
    const QString link =
        QString::fromStdString(LocalizedString::Str::text("\nHow to Enable System Extensions...")).toHtmlEscaped();
    securityReminderLabel->setTextFormat(Qt::RichText);
    // The link text starts with a newline, which trimmed() removes; the br tag makes the line
    // break instead.
    securityReminderLabel->setText(reminder + "<br><a href=\"" + QString::fromStdString(sipSettingLink).toHtmlEscaped() +
                                   "\" style=\"color: blue; text-decoration: underline;\">" + link.trimmed() +
                                   "</a>");
    securityReminderLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Lets the label open the link itself instead of emitting linkActivated, to which nothing is
    // connected here.
    securityReminderLabel->setOpenExternalLinks(true);
}

void StatusViewController::viewWillAppear() {
    Google4Analytics::sendScreenView("Main", "StatusViewController");
    // Loaded at each appearance, not once per page; an address that does not parse just skips the
    // load.
    if (auto launch = URL::parse(AppConfiguration::shared().makerHelpSite + kLaunchPath)) {
        URLRequest request(std::move(*launch));
        request.timeoutInterval = kLaunchTimeout;
        gtagWebView->loadRequest(request);
    }
    for (const char* name : kRefreshingNotifications)
        NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification&) { refresh(); });
    // Catches up with changes posted while the page was away and not observing. It follows the
    // registration, so the page is already listening when it reads the registry.
    refresh();
}

void StatusViewController::viewWillDisappear() {
    for (const char* name : kRefreshingNotifications) NotificationCenter::defaultCenter().removeObserver(this, name);
}

void StatusViewController::refresh() {
    std::vector<StatusModel> records;
    // The lambda returns the entries by value, so the loop works on a copy and StatusModel::init
    // does not run inside read(). Entries for which init gives nothing are left out.
    for (const TrDeviceEntry& entry : trDevice().read([](const auto& entries) { return entries; })) {
        if (auto record = StatusModel::init(entry.key())) records.push_back(std::move(*record));
    }
    for (const auto& camera : deviceModelList()) {
        for (const StatusModel& record : records) {
            const auto uid = readFields(*record.parameters(), [](const auto& r) { return r.UID; });
            // Only the record's id is uppercased, and it may stand anywhere in SN: "ab12" matches
            // "XXAB12". An empty id is ruled out first because find("") succeeds at position 0 and
            // would match any camera.
            if (uid && !uid->empty() && camera->SN.find(UnicodeText::uppercased(*uid)) != std::string::npos) {
                // The first matching record wins. A camera that matches none keeps the statusInfo
                // it had.
                camera->statusInfo = record;
                break;
            }
        }
    }
    // Must follow the matching, since hasUsableDevice() looks at the statusInfo assigned above.
    // The row count uses the same test, so the box is hidden exactly when there are rows to show.
    emptyQXRBox->setHidden(hasUsableDevice());
    tableView->reloadData();
}

// The first camera decides for the whole page, whatever the state of the others. Webcam mode is
// enough without a record; otherwise statusInfo must have been set by refresh().
bool StatusViewController::hasUsableDevice() const {
    const auto& cameras = deviceModelList();
    if (cameras.empty()) return false;
    const QXRModel& first = *cameras.front();
    if (first.isWebcamMode) return true;
    return first.statusInfo &&
           readFields(*first.statusInfo->parameters(), [](const auto& r) { return r.DeviceParam != nullptr; });
}

// An exit status of 0 ends it silently; any other status brings up a modal alert.
void StatusViewController::OpenSecurityPreferenceBtn_Click() {
    if (Shell::run(kSecurityPreferences).status == 0) return;
    NSAlert alert;
    alert.setMessageText(LocalizedString::Str::text("Fail"));
    alert.addButtonWithTitle(LocalizedString::Str::text("OK"));
    alert.runModal();
}

// Two connected cameras still give 0 rows while the first is not usable, so no cell is made under
// the empty-state box.
long StatusViewController::numberOfRowsInTableView(NSTableView&) {
    return hasUsableDevice() ? static_cast<long>(deviceModelList().size()) : 0;
}

double StatusViewController::tableViewHeightOfRow(NSTableView&, long) { return kStatusRowHeight; }

QWidget* StatusViewController::tableViewViewForTableColumn(NSTableView& table, NSTableColumn&, long row) {
    auto* cell = dynamic_cast<StatusTableViewCell*>(table.makeViewWithIdentifier(StatusTableViewCell::kIdentifier));
    if (!cell) return nullptr;
    cell->deviceIndex = row;
    // at() throws for a row outside the list; row numbers stay valid because
    // numberOfRowsInTableView counts this same list.
    cell->deviceInfo = deviceModelList().at(static_cast<std::size_t>(row));
    // shared_from_this() needs the page to be owned by a shared_ptr. The cell keeps only a weak
    // pointer, so page and row do not keep each other alive.
    cell->delegate = std::dynamic_pointer_cast<StatusTableViewCellDelegate>(shared_from_this());
    cell->fwReleaseNoteButton->setHidden(!hasReleaseNotesForFirstDevice());
    // Asked for last, because the draw fills the row from the camera set above.
    cell->setNeedsDisplay(true);
    return cell;
}

void StatusViewController::tableViewDidAddRowView(NSTableView&, NSTableRowView& rowView, long) {
    if (StatusTableViewCell* cell = cellOf(rowView)) cell->startRefreshTimer();
}

void StatusViewController::tableViewDidRemoveRowView(NSTableView&, NSTableRowView& rowView, long) {
    if (StatusTableViewCell* cell = cellOf(rowView)) cell->stopRefreshTimer();
}

// Looks up the driver service anew on each call. A percentage is preferred, and the coarser level
// is read only when the camera has no QXR_BATTERYCAPACITY command; with neither command there is
// no answer.
std::optional<std::pair<bool, BatteryCapacity>> StatusViewController::batteryState(const StatusModel& camera) {
    const DriverService service = DriverService::find(camera.serial());
    if (!service) {
        Log::line("service not found");
        return std::nullopt;
    }
    const CommandDictionary& commands = camera.commands();
    const auto code = [&](const char* name) { return commandCode(commands, name); };
    if (commands.empty()) {
        Log::line("cmd not found");
        return std::nullopt;
    }
    // A read that failed answers nothing, so that the row keeps what it showed.
    const auto charging = code("QXR_ISCHARGING");
    // A camera without the charging command gets 1 in place of a read and so counts as charging.
    // That differs from a failed read, which leaves chargingByte empty and ends the call.
    const auto chargingByte = charging ? readByte(service.get(), *charging) : std::optional<std::uint8_t>(1);
    if (!chargingByte) return std::nullopt;
    const bool isCharging = *chargingByte == 1;
    if (const auto capacity = code("QXR_BATTERYCAPACITY")) {
        const auto percentage = readByte(service.get(), *capacity);
        if (!percentage) return std::nullopt;
        // The byte is taken as signed: 80 stays 80, while 200 becomes -56.
        return std::pair{isCharging, BatteryCapacity::capacity(static_cast<std::int8_t>(*percentage))};
    }
    if (const auto level = code("QXR_BATTERYLEVEL")) {
        const auto read = readByte(service.get(), *level);
        if (!read) return std::nullopt;
        // A byte that batteryLevel() does not know is shown as full.
        return std::pair{isCharging, BatteryCapacity::level(batteryLevel(*read).value_or(BatteryLevel::full))};
    }
    Log::line("cmd not found");
    return std::nullopt;
}

std::optional<RemainingRecordingTime::StorageState> StatusViewController::storageState(const StatusModel& camera) {
    return RemainingRecordingTime::storageState(camera,
                                                [this](const StatusModel& asked) { return reservedSpaceAndSize(asked); });
}

// The two kinds of nothing must stay apart: a missing command, a missing service or an empty text
// gives an empty vector, while a failed read gives nullopt.
std::optional<std::vector<std::string>> StatusViewController::reservedSpaceAndSize(const StatusModel& camera) {
    const auto found = camera.commands().find("QXR_GET_RESERVEDSPACEANDSIZE");
    if (found == camera.commands().end()) return std::vector<std::string>{};
    const DriverService service = DriverService::find(camera.serial());
    if (!service) return std::vector<std::string>{};
    bool success = false;
    const auto text = NvUSBcmd::readString(service.get(), found->second, 200, success);
    // Comes before success is looked at, so a failed read is followed by the 50 ms pause too.
    Clock::shared().sleepFor(kReservedSpacePause);
    // Tested before the text, or a failed read that left no text would pass for a camera that has
    // nothing to say.
    if (!success) return std::nullopt;
    if (!text || text->empty()) return std::vector<std::string>{};
    Log::line("service = " + std::to_string(service.get()) + ", cmd = " + std::to_string(found->second) +
              ", Get String = " + *text);
    return splitAtDashes(*text);
}

// The queued block owns the controller but holds the page weakly: if the page is gone by its turn,
// nothing is presented and the controller is released with the block.
void StatusViewController::presentModally(std::shared_ptr<NSViewController> controller) {
    DispatchQueue::main().async([weak = weak_from_this(), controller = std::move(controller)] {
        if (auto page = std::dynamic_pointer_cast<NSViewController>(weak.lock()))
            page->presentViewControllerAsModalWindow(controller);
    });
}

void StatusViewController::presentAsModalWindow(std::shared_ptr<NSViewController> controller) {
    presentViewControllerAsModalWindow(std::move(controller));
}

// Handed out weakly, so a label editor that outlives the page does not keep the operations alive
// through this pointer.
std::weak_ptr<EditViewControllerDelegate> StatusViewController::editViewControllerDelegate() { return cameraOperations_; }

void StatusViewController::findDevice(const StatusModel& camera) { cameraOperations_->findDevice(camera); }

void StatusViewController::openFolder(const StatusModel& camera) { cameraOperations_->openFolder(camera, *this); }

void StatusViewController::upgradeFirmware(const StatusModel& camera) { cameraOperations_->upgradeFirmware(camera); }
