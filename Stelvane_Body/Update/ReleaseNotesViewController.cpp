/*
 * Shows the release notes of one model as a table that is filled once, when the view loads.
 * Loading builds the views, reads the entries through FirmwareManager into versionInfo_ and then
 * reloads the table, which asks this controller for the row count and for a cell per row. Nothing
 * is fetched from the network here; the rows come from the local copy of the document.
 */
#include "Stelvane_Body/Update/ReleaseNotesViewController.h"

#include "Platform/AppKit/NSScrollView.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/Locale.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Update/DynamicTextField.h"
#include "Stelvane_Body/Update/FirmwareManager.h"
#include "Stelvane_Body/Update/ReleaseNotesTableViewCell.h"

#include <QVBoxLayout>

namespace {

constexpr int kNotesViewSize = 500;
constexpr double kRowGap = 20;
constexpr const char* kColumn = "ReleaseNoteColumn";

}  // namespace

// The table refers back to this controller as data source and delegate, so both links are cut
// before the controller goes. The pointer is null if the view was never loaded.
ReleaseNotesViewController::~ReleaseNotesViewController() {
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

void ReleaseNotesViewController::loadView() {
    setTitle(LocalizedString::Str::text("Version History"));
    auto* view = new QWidget;
    view->setFixedSize(kNotesViewSize, kNotesViewSize);
    setView(view);
}

// The order matters: the table must exist before it is reloaded, and the rows must be in place
// before it asks for them.
void ReleaseNotesViewController::viewDidLoad() {
    setupViews();
    versionInfo_ = readVersionInfo();
    tableView_->reloadData();
}

void ReleaseNotesViewController::setupViews() {
    scrollView_ = new NSScrollView;
    scrollView_->setAutohidesScrollers(true);
    scrollView_->setHasVerticalScroller(true);
    tableView_ = makeTableView();
    scrollView_->setDocumentView(tableView_);
    // The layout is installed on the view made by loadView, and its zero margins let the scroll
    // view fill the whole square.
    auto* edges = new QVBoxLayout(view());
    edges->setContentsMargins(0, 0, 0, 0);
    edges->addWidget(scrollView_);
}

NSTableView* ReleaseNotesViewController::makeTableView() {
    auto* table = new NSTableView;
    table->addTableColumn(kColumn);
    table->setBackgroundColor(NSColor::windowBackgroundColor());
    table->setIntercellSpacing(QSizeF(0, kRowGap));
    // Notes differ in length and wrap, so each row takes its height from its cell.
    table->setUsesAutomaticRowHeights(true);
    table->setDataSource(this);
    table->setDelegate(this);
    return table;
}

// Without readable notes the table is simply empty. Entries that fromEntry rejects are left out
// and the others keep their order, so a row number is a position in versionInfo_ and not in the
// document.
std::vector<ReleaseNote> ReleaseNotesViewController::readVersionInfo() const {
    std::vector<ReleaseNote> rows;
    const auto entries = FirmwareManager::shared().releaseNotes(model_);
    if (!entries) return rows;
    const std::string locale = Locale::current().identifier();
    const std::string versionWord = LocalizedString::Str::text("Version");
    for (const auto& entry : *entries) {
        if (auto row = ReleaseNote::fromEntry(entry, locale, versionWord)) rows.push_back(std::move(*row));
    }
    return rows;
}

void ReleaseNotesViewController::viewWillAppear() {
    // The window is asked for here because a view has none until it is placed in one; the null
    // test covers a view that still lacks it.
    if (NSWindow* shown = window()) shown->setResizable(false);
    Google4Analytics::sendScreenView("Release Notes", "ReleaseNotesViewController");
}

long ReleaseNotesViewController::numberOfRowsInTableView(NSTableView&) {
    return static_cast<long>(versionInfo_.size());
}

QWidget* ReleaseNotesViewController::tableViewViewForTableColumn(NSTableView&, NSTableColumn&, long row) {
    // Uses the checked access, so a row outside versionInfo_ throws instead of reading past the
    // end.
    const ReleaseNote& note = versionInfo_.at(static_cast<std::size_t>(row));
    auto* cell = new ReleaseNotesTableViewCell;
    cell->versionLabel->setText(QString::fromStdString(note.version));
    cell->dateLabel->setText(QString::fromStdString(note.date));
    cell->notesLabel->setText(QString::fromStdString(note.notes));
    return cell;
}
