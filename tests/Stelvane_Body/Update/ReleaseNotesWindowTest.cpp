/*
 * Opens the release-notes window as an application-modal window and checks its rows, layout, text
 * format, usage reports and keys. Most content takes the real path: a test publishes a document on
 * the fake cloud, the shared manager's refresh stores it as the local copy, and a newly opened
 * window lists the entries that suit the current locale. Document and locale must therefore be set
 * before the window is opened. The copy and the locale are shared by the whole process, so the
 * fixture clears the copy before a test and resets the locale after it. The wrapping text field is
 * also measured on its own.
 */
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSScrollView.h"
#include "Platform/AppKit/NSTableRowView.h"
#include "Platform/AppKit/NSTableView.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Update/DynamicTextField.h"
#include "Stelvane_Body/Update/FirmwareManager.h"
#include "Stelvane_Body/Update/ReleaseNotesTableViewCell.h"
#include "Stelvane_Body/Update/ReleaseNotesViewController.h"
#include "tests/Stelvane_Body/Update/UpdateTestEnvironment.h"
#include "tests/fixtures/FakeAnalytics.h"
#include "tests/fixtures/KeyPresses.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <QScrollBar>

#include <filesystem>

using JSON = nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kModel = "KV7488";
constexpr const char* kDocumentPath = "/objects/ReleaseNote.json";

// What a row of the window shows.
struct Row {
    std::string version;
    std::string date;
    std::string notes;
    bool operator==(const Row&) const = default;
};

// GoogleTest prints rows through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.version << " | " << row.date << " | " << row.notes << "}";
}

// The version and the note are taken as JSON, not as strings, so that tests can also build entries
// with the wrong types.
JSON entry(JSON version, const std::string& date, JSON note) {
    return {{"version", std::move(version)}, {"date", date}, {"note", std::move(note)}};
}

JSON documentFor(const std::string& model, JSON entries) { return {{"StelvaneBody", {{model, std::move(entries)}}}}; }

// The window as the status row opens it, presented by a page of its own, on
// the release notes the application's refresh fetched from the cloud.
class ReleaseNotesWindowTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        UpdateTestEnvironment::shared();
        QtAppTest::SetUpTestSuite();
    }

    void SetUp() override {
        cloud().answerLink("releasenote", cloud().url(kDocumentPath));
        // The manager's folder outlives a test, so a copy left by the previous one would otherwise
        // supply its rows to this one.
        fs::remove(copy());
    }

    void TearDown() override {
        close();
        Locale::setCurrentIdentifier(std::nullopt);
    }

    static FakeCloud& cloud() { return UpdateTestEnvironment::shared().cloud(); }
    static fs::path copy() { return FirmwareManager::shared().resourceURL() / "ReleaseNote.json"; }

    static std::string md5(const std::string& bytes) {
        TemporaryFolder folder;
        folder.write("bytes", bytes);
        return FirmwareManager::calculateChecksum(folder.path() / "bytes").value();
    }

    // The cloud announces `document` as the release notes; the refresh the
    // status model starts fetches it. Whether the copy took it.
    static bool publish(const std::string& document) {
        // The checksum is computed from whatever is served, so even an error page matches its
        // announcement. When such a page is refused, it is for its content and not for its digest.
        cloud().answerVersion("releasenote",
                              {{"path", "StelvaneBody/ReleaseNote.json"}, {"target", "releasenote"}, {"checksum", md5(document)}});
        cloud().serveFile(kDocumentPath, FakeCloud::Answer::text(document));
        return refresh();
    }
    static bool refresh() {
        bool current = false;
        // The refresh runs on a worker queue, and sync returns after it has finished, so the
        // result is set by the time it is read.
        DispatchQueue::global().sync([&] { current = firmwareManager().downloadReleaseNotes(); });
        return current;
    }

    ReleaseNotesViewController& open(const std::string& model = kModel) {
        // The previous window is dismissed first, so each call shows a new controller that reads
        // the current copy and locale.
        close();
        notes = std::make_shared<ReleaseNotesViewController>(model);
        page->presentViewControllerAsModalWindow(notes);
        // Pending main-loop work is finished here, so the callers can inspect the window straight
        // away.
        MainLoop::runUntilIdle();
        return *notes;
    }
    void close() {
        // With no window held this does nothing, so open(), a test and TearDown() can each call it
        // without keeping track.
        if (notes) page->dismissViewController(*notes);
        notes.reset();
    }
    NSWindow& window() const { return *notes->window(); }

    std::vector<Row> rowsShown() const {
        std::vector<Row> rows;
        NSTableView& table = *notes->tableView();
        for (long row = 0; row < table.numberOfRows(); ++row) {
            auto* cell = dynamic_cast<ReleaseNotesTableViewCell*>(table.viewAtColumn(0, row));
            if (!cell) {
                // A row without the expected cell is recorded as a failure and left out, so the
                // remaining rows are still reported.
                ADD_FAILURE() << "row " << row << " has no release-notes cell";
                continue;
            }
            rows.push_back({cell->versionLabel->text().toStdString(), cell->dateLabel->text().toStdString(),
                            cell->notesLabel->text().toStdString()});
        }
        return rows;
    }

    std::shared_ptr<NSViewController> page = std::make_shared<NSViewController>();
    std::shared_ptr<ReleaseNotesViewController> notes;
};

TEST_F(ReleaseNotesWindowTest, ListsTheModelsReleasesInTheUsersLanguageElseInAmericanEnglish) {
    const JSON entries = {
        entry("1.2.0", "2025/06/30",
              {{"en-US", {"Fixes the clock."}}, {"en-GB", {"Fixes the clock, GB."}}, {"fr-FR", {"Corrige l'horloge."}}}),
        entry(110, "2025/03/01", {{"en-US", {"A version that is a number."}}}),
        entry("1.1.0", "2025/01/15", {{"en-US", {"Adds team sync.", "<b>Faster</b> & <img src=x> quieter"}}}),
        entry("1.0.9", "2024/11/02", {{"de-DE", {"Nur auf Deutsch."}}}),
    };
    JSON document = documentFor(kModel, entries);
    // This entry belongs to a different model and must not turn up in the window.
    document["StelvaneBody"]["KV7454"] = {entry("9.9.9", "2030/01/01", {{"en-US", {"Another model."}}})};
    ASSERT_TRUE(publish(document.dump()));

    const Row british{"Version 1.2.0", "2025/06/30", "1. Fixes the clock, GB."};
    const Row american{"Version 1.2.0", "2025/06/30", "1. Fixes the clock."};
    const Row french{"Version 1.2.0", "2025/06/30", "1. Corrige l'horloge."};
    const Row teamSync{"Version 1.1.0", "2025/01/15", "1. Adds team sync.\n2. <b>Faster</b> & <img src=x> quieter"};
    const Row german{"Version 1.0.9", "2024/11/02", "1. Nur auf Deutsch."};
    struct Case {
        const char* locale;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"en_GB", {british, teamSync}},
        {"en_US", {american, teamSync}},
        {"fr_FR", {french, teamSync}},
        {"de_DE", {american, teamSync, german}},
    };
    // The usage report describes the Mac by the simulated host's tools.
    ScopedEnvironment environment;
    // The variables are remembered before the host's state is exported over them. Since
    // environment is declared before host, it is also destroyed after it.
    for (const char* name : {"PATH", SimulatedToolState::kEnvironmentVariable}) environment.remember(name);
    SimulatedHost host;
    host.toolState().exportToChildren();
    FakeAnalytics analytics("K14NOTES");
    for (const Case& c : cases) {
        Locale::setCurrentIdentifier(c.locale);
        ReleaseNotesViewController& shown = open();
        EXPECT_EQ(rowsShown(), c.rows) << c.locale;
        EXPECT_EQ(shown.versionInfo().size(), c.rows.size()) << c.locale;
        saveScreen(window(), std::string("ReleaseNotes-short-") + c.locale);
    }

    EXPECT_EQ(window().title(), "Version History");
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().widget()->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(window().isResizable());
    EXPECT_EQ(notes->view()->size(), QSize(500, 500));
    EXPECT_EQ(notes->scrollView()->geometry(), notes->view()->rect()) << "the list fills the window";
    // The cloud's text is shown as written: markup in a note stays text.
    auto* cell = dynamic_cast<ReleaseNotesTableViewCell*>(notes->tableView()->viewAtColumn(0, 1));
    ASSERT_NE(cell, nullptr);
    for (QLabel* label : {cell->versionLabel, cell->dateLabel, static_cast<QLabel*>(cell->notesLabel)})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();

    close();
    analytics.stop();
    // One window was opened for each of the four locales, so at least four requests are awaited
    // before their contents are checked.
    ASSERT_TRUE(analytics.cloud.waitForRequests(std::size(cases)));
    for (const auto& request : analytics.cloud.requests("/mp/collect")) {
        const JSON sent = request.json()["events"][0];
        EXPECT_EQ(sent["name"], "screen_view");
        EXPECT_EQ(sent["params"]["screen_name"], "Release Notes");
        EXPECT_EQ(sent["params"]["MainBack"], "ReleaseNotesViewController");
    }
}

// Long notes wrap inside the window, a word longer than a line at the
// character where the width ends; rows grow with their notes and the list scrolls.
TEST_F(ReleaseNotesWindowTest, LongNotesWrapInsideTheWindowAndTheListScrolls) {
    // The word has 165 characters and no space, so wrapping at spaces alone could not fit it into
    // the window.
    const std::string longWord = "FW" + std::string(160, 'X') + "END";
    const std::string sentence =
        "Improves the battery estimate while recording in the cold, and keeps the time-lapse schedule across a "
        "reset of the camera's clock by the computer.";
    JSON entries = JSON::array();
    entries.push_back(entry("2.0.0", "2025/09/01", {{"en-US", {longWord, sentence, "Short."}}}));
    // Minor versions 9 down to 5 add five entries to the one above, which makes the six rows
    // expected below.
    for (int minor = 9; minor >= 5; --minor)
        entries.push_back(entry("1." + std::to_string(minor) + ".0", "2025/01/0" + std::to_string(minor),
                                {{"en-US", {sentence, "Smaller fixes."}}}));
    ASSERT_TRUE(publish(documentFor(kModel, entries).dump()));
    Locale::setCurrentIdentifier("en_US");

    open();
    saveScreen(window(), "ReleaseNotes-long");
    NSTableView& table = *notes->tableView();
    ASSERT_EQ(table.numberOfRows(), 6);
    NSScrollView& scroll = *notes->scrollView();
    EXPECT_TRUE(scroll.verticalScrollBar()->isVisible()) << "six long releases are taller than the window";
    // The viewport is narrower than the scroll view while the scroll bar takes up room, so the
    // table is held to the viewport's width.
    EXPECT_LE(table.width(), scroll.viewport()->width()) << "nothing runs off to the right";

    std::vector<int> heights;
    for (long row = 0; row < table.numberOfRows(); ++row) {
        // The row is brought into view before its cell is fetched and measured.
        table.scrollRowToVisible(row);
        auto* cell = dynamic_cast<ReleaseNotesTableViewCell*>(table.viewAtColumn(0, row));
        ASSERT_NE(cell, nullptr);
        heights.push_back(cell->height());
        if (row == 0) {
            // The long word alone takes several lines of the first row's notes.
            EXPECT_GE(cell->notesLabel->height(), 6 * cell->notesLabel->fontMetrics().lineSpacing());
        }
        const QRect notesArea = cell->notesLabel->geometry();
        EXPECT_EQ(notesArea.left(), 12) << row;
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. In a cell 480
        // wide, notes from 12 to 467 leave 480 - 1 - 467 = 12 pixels. The bottom edges below are
        // counted in the same way.
        EXPECT_EQ(cell->width() - 1 - notesArea.right(), 12) << row;
        // The label must be at least as tall as its text needs at its actual width; otherwise the
        // last lines would be cut.
        EXPECT_GE(notesArea.height(), cell->notesLabel->heightForWidth(notesArea.width())) << "not cut: " << row;
        EXPECT_EQ(notesArea.top() - cell->versionLabel->geometry().bottom() - 1, 10) << row;
        EXPECT_EQ(cell->dateLabel->geometry().bottom(), cell->versionLabel->geometry().bottom()) << row;
        EXPECT_EQ(cell->height() - 1 - notesArea.bottom(), 12) << row;
        // The first row has no row above it, so the gap is checked from the second row on.
        if (const NSTableRowView* above = table.rowViewAtRow(row - 1)) {
            EXPECT_EQ(table.rowViewAtRow(row)->y() - above->geometry().bottom() - 1, 20) << row;
        }
    }
    // The first row holds the long word as well as the sentence, so equal heights would mean that
    // rows do not follow their notes.
    EXPECT_GT(heights.front(), heights.back());

    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    saveScreen(window(), "ReleaseNotes-long-end");
}

// Whatever the cloud or the copy holds, the window opens with its title and
// an empty list rather than stale or broken rows.
TEST_F(ReleaseNotesWindowTest, AMissingOrMalformedAnswerGivesAnEmptyList) {
    const JSON good = entry("1.0.0", "2024/01/01", {{"en-US", {"Fine."}}});
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"the cloud is down and there is no copy",
         [] {
             // With the version request failing there is no checksum to go by, so the refresh must
             // fail instead of counting a missing copy as current.
             cloud().answer("/v1/api/get/version", "releasenote", FakeCloud::Answer::text("down", 503));
             EXPECT_FALSE(refresh());
         }},
        {"the cloud serves an error page as the document", [] { EXPECT_FALSE(publish("<html>Bad gateway</html>")); }},
        {"the cloud serves a list", [] { EXPECT_FALSE(publish("[1, 2]")); }},
        {"the copy on disk is cut off",
         [&] { FileManager::defaultManager().write(copy(), documentFor(kModel, {good}).dump().substr(0, 30)); }},
        {"no entries for the model", [&] { EXPECT_TRUE(publish(documentFor("KV7454", {good}).dump())); }},
        {"the model's notes are not a list", [] { EXPECT_TRUE(publish(documentFor(kModel, "notes").dump())); }},
        {"the model has an empty list", [] { EXPECT_TRUE(publish(documentFor(kModel, JSON::array()).dump())); }},
        {"no entry is usable",
         [] {
             // In turn: a numeric version, notes in German alone, notes that are a string, an
             // entry with just a version, and two values that are not objects. The document as a
             // whole is a JSON object with the right checksum, so publishing it succeeds.
             const JSON entries = {entry(1, "2024/01/01", {{"en-US", {"x"}}}),
                                   entry("1.0.1", "2024/01/02", {{"de-DE", {"x"}}}),
                                   entry("1.0.2", "2024/01/03", {{"en-US", "not a list"}}),
                                   {{"version", "1.0.3"}},
                                   "text",
                                   nullptr};
             EXPECT_TRUE(publish(documentFor(kModel, entries).dump()));
         }},
    };
    Locale::setCurrentIdentifier("en_US");
    for (const Case& c : cases) {
        // The copy left by the previous case is removed, so an empty list has to come from this
        // case's own arrangement.
        fs::remove(copy());
        c.arrange();
        ReleaseNotesViewController& shown = open();
        EXPECT_EQ(window().title(), "Version History") << c.name;
        EXPECT_TRUE(window().isVisible()) << c.name;
        EXPECT_EQ(shown.tableView()->numberOfRows(), 0) << c.name;
        EXPECT_TRUE(shown.versionInfo().empty()) << c.name;
    }
    saveScreen(window(), "ReleaseNotes-empty");
}

// A wrapping field breaks its lines at any character, so a word longer than
// the field goes on in the next line; its height follows.
TEST_F(ReleaseNotesWindowTest, AWrappingFieldBreaksAtAnyCharacter) {
    DynamicTextField field;
    field.setWordWrap(true);
    const int m = field.fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // Half a character of slack lets ten letters fit despite the rounding but leaves no room for
    // an eleventh. So 30 letters take 3 lines and 31 take 4.
    const int slack = m / 2;  // the advance is rounded
    const int line = field.fontMetrics().height();
    struct Case {
        QString text;
        int width;
        int lines;
    };
    const Case cases[] = {
        {QString(30, 'M'), 10 * m + slack, 3},
        {QString(31, 'M'), 10 * m + slack, 4},
        {QString(9, 'M'), 10 * m + slack, 1},
        {"MM\nMM", 10 * m + slack, 2},
    };
    for (const Case& c : cases) {
        field.setText(c.text);
        const int height = field.heightForWidth(c.width);
        // The height may exceed the bare lines by less than one line, which allows for margins and
        // still shows a wrong line count.
        EXPECT_GE(height, c.lines * line) << c.text.toStdString();
        EXPECT_LT(height, (c.lines + 1) * line) << c.text.toStdString();
    }
    field.setWordWrap(false);
    field.setText(QString(30, 'M'));
    // With wrapping off, the size hint must have room for all 30 letters side by side.
    EXPECT_GE(field.sizeHint().width(), 30 * m) << "unwrapped, it is one line";
}

// A window without buttons: Return and Escape leave it open, Ctrl+W (the platform's Command-W) closes it.
TEST_F(ReleaseNotesWindowTest, CtrlWClosesTheWindowReturnAndEscapeLeaveItOpen) {
    open();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        pressKey(window(), key);
        EXPECT_TRUE(window().isVisible()) << key;
    }
    // The reference is taken before the key press, so the same window can be asked about its
    // visibility after it has closed.
    NSWindow& shown = window();
    pressKey(shown, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(shown.isVisible());
    // Hiding the window is not enough: the modal session must end too, or the application would
    // still count it as its modal window.
    EXPECT_EQ(NSApplication::shared().modalWindow(), nullptr);
}

}  // namespace
