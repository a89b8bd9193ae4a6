/*
 * Checks when a camera's status row offers its release notes, from a simulated cloud through the
 * local copy to the button and the window it opens. The row depends on the copy on disk: a test
 * either writes that file itself and refreshes the page, or lets the application download it. Each
 * test starts with the cloud refusing the notes and ends by removing the copy, so that nothing
 * carries over. Downloads run while the main loop does, hence the waits with a time limit.
 */
#include "Platform/AppKit/NSTableView.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Network/MD5.h"
#include "Stelvane_Body/Device/ReleaseNotesRefreshRule.h"
#include "Stelvane_Body/Status/StatusTableViewCell.h"
#include "Stelvane_Body/Update/DynamicTextField.h"
#include "Stelvane_Body/Update/FirmwareManager.h"
#include "Stelvane_Body/Update/ReleaseNotesTableViewCell.h"
#include "Stelvane_Body/Update/ReleaseNotesViewController.h"
#include "tests/fixtures/CameraWindowFixture.h"
#include "tests/fixtures/NotASmallFile.h"

#include <QApplication>
#include <QPushButton>

#include <filesystem>
#include <vector>

namespace {

using JSON = nlohmann::json;

// The status row offers the release notes of its camera's model once the
// copy has them, and opens them in their own window.
class ReleaseNotesButtonTest : public CameraWindowTest {
protected:
    // Launched with the cloud offering no release notes.
    void SetUp() override {
        CameraWindowTest::SetUp();
        // The refresh rule is shared by the whole process, so what an earlier test left in it is
        // reset before this one starts.
        ReleaseNotesRefreshRule::shared().reset();
        offerNotes(false);
    }
    void TearDown() override {
        offerNotes(false);
        CameraWindowTest::TearDown();
        // A copy left behind would make the button show at the start of the next test.
        std::filesystem::remove(copy());
    }

    static constexpr const char* kVersionPath = "/v1/api/get/version";
    // The cloud's release notes for the KV7488, or a cloud that is down for them.
    static void offerNotes(bool up) {
        if (!up) return cloud->answer(kVersionPath, "releasenote", FakeCloud::Answer::text("down", 502));
        const JSON entry = {{"version", "1.0.3"}, {"date", "2024/05/20"}, {"note", {{"en-US", {"Steadier video."}}}}};
        // The document is turned into text once, because the checksum below must be that of the
        // very bytes served.
        const std::string document = JSON{{"StelvaneBody", {{"KV7488", {entry}}}}}.dump();
        cloud->serveFile("/objects/ReleaseNote.json", FakeCloud::Answer::text(document));
        cloud->answerLink("releasenote", cloud->url("/objects/ReleaseNote.json"));
        cloud->answerVersion("releasenote", {{"path", "StelvaneBody/releasenote"},
                                             {"target", "releasenote"},
                                             {"checksum", MD5::hexDigest(document)}});
    }
    static std::size_t notesQueries() {
        std::size_t count = 0;
        for (const auto& request : cloud->requests(kVersionPath))
            count += request.json().value("target", "") == "releasenote";
        return count;
    }

    static std::filesystem::path copy() { return FirmwareManager::shared().resourceURL() / "ReleaseNote.json"; }
    static StatusTableViewCell& row() {
        // The cast is to a reference, so a cell of another type throws instead of giving a null
        // pointer.
        return dynamic_cast<StatusTableViewCell&>(*statusPage().tableView->viewAtColumn(0, 0));
    }
    // The release-notes window on screen, or nullptr.
    static ReleaseNotesViewController* shownNotes() {
        // The list of top-level widgets includes hidden ones and ones without an NSWindow, so both
        // are passed over before the controller is looked at.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            NSWindow* shown = NSWindow::windowOf(widget);
            if (!shown || !shown->isVisible()) continue;
            if (auto* notes = dynamic_cast<ReleaseNotesViewController*>(shown->contentViewController().get()))
                return notes;
        }
        return nullptr;
    }
};

TEST_F(ReleaseNotesButtonTest, TheRowOpensTheNotesOfItsCamerasModel) {
    const std::string model = CameraProfile::named("KV7488").model;
    plug("KV7488");
    openWindow();
    EXPECT_TRUE(row().fwReleaseNoteButton->isHidden()) << "no copy of the release notes yet";

    const JSON entry = {{"version", "1.0.3"}, {"date", "2024/05/20"}, {"note", {{"en-US", {"Steadier video."}}}}};
    // Writing the copy directly leaves the cloud out of this test; the page notices the file at
    // the refresh that follows.
    FileManager::defaultManager().write(copy(), JSON{{"StelvaneBody", {{model, {entry}}}}}.dump());
    statusPage().refresh();
    settle();
    ASSERT_FALSE(row().fwReleaseNoteButton->isHidden());

    row().fwReleaseNoteButton->click();
    settle();
    ReleaseNotesViewController* notes = shownNotes();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->model(), model);
    ASSERT_EQ(notes->tableView()->numberOfRows(), 1);
    auto* cell = dynamic_cast<ReleaseNotesTableViewCell*>(notes->tableView()->viewAtColumn(0, 0));
    ASSERT_NE(cell, nullptr);
    // The note is stored without a number; the cell puts "1. " in front of it.
    EXPECT_EQ(cell->notesLabel->text(), "1. Steadier video.");
    saveScreen(*notes->window(), "StatusRow-ReleaseNotes");
    notes->window()->close();
}

// Whatever stands in the copy's place, the row is built at once: it offers
// no notes, and the console names what is there.
TEST_F(ReleaseNotesButtonTest, AnythingButASmallFileInTheCopysPlaceOffersNoNotesAndSaysWhy) {
    const std::string model = CameraProfile::named("KV7488").model;
    plug("KV7488");
    openWindow();
    // The link leads to a readable JSON file of modest size beside the copy, so what gets refused
    // is the link and not what it points to.
    const std::filesystem::path notes = copy().parent_path() / "notes.json";
    FileManager::defaultManager().write(notes, JSON{{"StelvaneBody", {{model, JSON::array()}}}}.dump());
    std::vector<NotASmallFile> kinds = NotASmallFile::kinds(FirmwareManager::largestReleaseNotes);
    kinds.push_back({"link to the notes", [&](const std::filesystem::path& at) { std::filesystem::create_symlink(notes, at); },
                     "", true});
    LogCapture console(LogChannel::Console);
    for (const NotASmallFile& kind : kinds) {
        // What the last round planted may be a directory, which remove_all() deletes with its
        // contents. It removes a link without following it, so the notes file survives until the
        // end.
        std::filesystem::remove_all(copy());
        kind.plant(copy());
        // Cleared for each kind, so that a message from the round before cannot satisfy the
        // checks.
        console.clear();

        statusPage().refresh();
        settle();

        EXPECT_TRUE(row().fwReleaseNoteButton->isHidden()) << kind.name;
        EXPECT_TRUE(console.contains("[readReleaseNotes()] exception: ")) << kind.name << ": " << console.text();
        EXPECT_TRUE(console.contains(kind.causeWhenLinksAreRefused())) << kind.name << ": " << console.text();
    }
    std::filesystem::remove(notes);
}

// The cloud is down at launch; the notes it offers later show on the row
// a person is looking at, at the next firmware check, without leaving the page.
TEST_F(ReleaseNotesButtonTest, NotesThatArriveLaterShowOnTheShownRow) {
    plug("KV7488");
    openWindow();
    // Drawing the page is what starts the firmware check, so it is forced here instead of waiting
    // for the screen.
    NSView::displayIfNeeded(*window->widget());
    ASSERT_TRUE(MainLoop::runUntil([] { return notesQueries() > 0; }, std::chrono::seconds(10)));
    // The query is counted when it reaches the server, before the application has dealt with the
    // answer; the extra second gives the failure time to take effect.
    MainLoop::runFor(std::chrono::seconds(1));
    EXPECT_TRUE(row().fwReleaseNoteButton->isHidden()) << "the download failed";

    offerNotes(true);
    // Counted after the cloud has changed and before the loop runs again, so a higher number means
    // a new query that meets the working cloud.
    const std::size_t failed = notesQueries();
    statusPage().refresh();  // as a camera's news does; its draw checks the firmware again
    NSView::displayIfNeeded(*window->widget());
    ASSERT_TRUE(MainLoop::runUntil([&] { return notesQueries() > failed; }, std::chrono::seconds(10)))
        << "the failed download is tried again";
    // The test refreshes nothing more here, so the arrival itself must update the row. The row is
    // looked up anew on each pass, which also finds a cell that has been replaced.
    EXPECT_TRUE(MainLoop::runUntil([] { return !row().fwReleaseNoteButton->isHidden(); }, std::chrono::seconds(10)))
        << "the row is configured again when the notes arrive";
    screen("main-window-release-notes-arrived");
}

}  // namespace
