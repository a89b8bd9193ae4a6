#include "Platform/AppKit/NSTableView.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"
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
    // The application's firmware manager keeps the resource folder of the
    // first data folder, which an earlier run of the suite removed.
    void SetUp() override {
        CameraWindowTest::SetUp();
        std::filesystem::create_directories(copy().parent_path());
    }
    void TearDown() override {
        std::filesystem::remove(copy());
        CameraWindowTest::TearDown();
    }

    static std::filesystem::path copy() { return FirmwareManager::shared().resourceURL() / "ReleaseNote.json"; }
    static StatusTableViewCell& row() {
        return dynamic_cast<StatusTableViewCell&>(*statusPage().tableView->viewAtColumn(0, 0));
    }
    // The release-notes window on screen, or nullptr.
    static ReleaseNotesViewController* shownNotes() {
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
    const std::filesystem::path notes = copy().parent_path() / "notes.json";
    FileManager::defaultManager().write(notes, JSON{{"StelvaneBody", {{model, JSON::array()}}}}.dump());
    std::vector<NotASmallFile> kinds = NotASmallFile::kinds(FirmwareManager::largestReleaseNotes);
    kinds.push_back({"link to the notes", [&](const std::filesystem::path& at) { std::filesystem::create_symlink(notes, at); },
                     "", true});
    LogCapture console(LogChannel::Console);
    for (const NotASmallFile& kind : kinds) {
        std::filesystem::remove_all(copy());
        kind.plant(copy());
        console.clear();

        statusPage().refresh();
        settle();

        EXPECT_TRUE(row().fwReleaseNoteButton->isHidden()) << kind.name;
        EXPECT_TRUE(console.contains("[readReleaseNotes()] exception: ")) << kind.name << ": " << console.text();
        EXPECT_TRUE(console.contains(kind.causeWhenLinksAreRefused())) << kind.name << ": " << console.text();
    }
    std::filesystem::remove(notes);
}

}  // namespace
