/*
 * Opens the stealth mode dialog on simulated cameras, makes choices in it and checks what each
 * choice leaves behind. open() fills the dialog from the camera's record, runs the given steps,
 * takes a snapshot of the rows before the first and after each, and presses OK. Choices go
 * straight to popUpButtonDidChange. The results are read in several places: the rows shown, the
 * commands the camera received, its firmware settings, the recorded events and the QKConfig.ini
 * file on its volume. The last test reaches the same dialog through the settings page.
 */
#include "Stelvane_Body/Settings/StealthModeViewController.h"

#include "Platform/AppKit/NSPopUpButton.h"
#include "Platform/AppKit/NSTableCellView.h"
#include "Platform/AppKit/NSTableView.h"
#include "Stelvane_Body/Device/USBEventManager.h"
#include "Stelvane_Body/Settings/PopUpButtonCell.h"
#include "Stelvane_Body/Settings/SettingsViewController.h"
#include "Stelvane_Body/Settings/StealthModeWindowController.h"
#include "tests/Stelvane_Body/Settings/SettingsDialogFixture.h"
#include "tests/fixtures/MsgDialogAnswerer.h"

#include <QPushButton>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using Strings = std::vector<std::string>;
using Step = std::function<void(StealthModeViewController&)>;

// Each row as "identifier=shown" with "(off)" for a disabled pop-up.
Strings shownBy(const StealthModeViewController& dialog) {
    // Pop-ups are in column 1 and titles in column 0. A cell of another type is skipped, so the
    // result can have fewer entries than the table has rows.
    Strings rows;
    for (long row = 0; row < dialog.stealthModeTableView->numberOfRows(); ++row)
        if (auto* cell = dynamic_cast<PopUpButtonCell*>(dialog.stealthModeTableView->viewAtColumn(1, row)))
            rows.push_back(cell->popUpButton->identifier() + "=" + cell->popUpButton->titleOfSelectedItem() +
                           (cell->popUpButton->isEnabled() ? "" : "(off)"));
    return rows;
}

Strings titlesOf(const StealthModeViewController& dialog) {
    Strings titles;
    for (long row = 0; row < dialog.stealthModeTableView->numberOfRows(); ++row)
        if (auto* cell = dynamic_cast<NSTableCellView*>(dialog.stealthModeTableView->viewAtColumn(0, row)))
            titles.push_back(cell->textField()->text().toStdString());
    return titles;
}

// As the user picks the option of the row; a message dialog it opens is answered.
Step pick(const std::string& identifier, int index, MsgDialogAnswerer* answerer = nullptr) {
    // The step runs long after pick() has returned, so identifier and index are captured by value.
    // The answerer is copied as a pointer and has to outlive the dialog.
    return [=](StealthModeViewController& dialog) {
        // Armed before the choice, since the message dialog opens during the call below and has to
        // be answered there.
        if (answerer) answerer->answerNext();
        dialog.popUpButtonDidChange(index, identifier, "");
    };
}

// A copy in the order in which the settings file has its digits: stealth, LED, buzzer, vibrator.
// Later changes to the settings don't reach it.
std::array<std::int64_t, 4> fourOf(const sDeviceParam& s) { return {s.STEALTH, s.LED, s.BUZZERSWITCH, s.VIBRATOR}; }

// No file gives nullopt, an empty file gives an empty text. Binary mode keeps line ends as they
// are, so "\n" can be compared exactly.
std::optional<std::string> fileContents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

class StealthModeDialogTest : public SettingsDialogTest {
protected:
    // Opens the dialog for the camera as the settings page does, takes the
    // steps in turn, notes what shows before and after each, and presses OK.
    std::vector<Strings> open(ProfiledCamera& camera, const std::vector<Step>& steps, const std::string& screen = "",
                              const std::function<void(StealthModeViewController&)>& prepare = {}) {
        // Filled through the reference captures below. With n steps it ends up with n + 1
        // snapshots, the first showing the dialog before any step.
        std::vector<Strings> seen;
        runDialog<StealthModeViewController>(
            StealthModeWindowController::kIdentifier,
            [&](StealthModeViewController& dialog) {
                const auto record = recordOf(camera);
                // A record without a UID gives the dialog an empty one.
                dialog.curUID = readFields(*record, [](const DiskDriver_Parameter& r) { return r.UID.value_or(""); });
                dialog.deviceParam = record->DeviceParam;
                dialog.cmdDic = commandsOf(camera);
                // Runs after the usual values are set, so a test can replace or remove them before
                // the rows are built.
                if (prepare) prepare(dialog);
            },
            {},
            [&](StealthModeViewController& dialog, NSWindow& window) {
                // Lets pending work on the main loop finish, so the first snapshot shows the
                // settled table.
                MainLoop::runUntilIdle();
                seen.push_back(shownBy(dialog));
                if (!screen.empty()) saveScreen(window, "StealthMode-" + screen);
                for (const Step& step : steps) {
                    step(dialog);
                    seen.push_back(shownBy(dialog));
                }
                // Closes the dialog so that runDialog returns and the snapshots can be handed
                // back.
                dialog.buttonOK->click();
            });
        return seen;
    }
    static std::int64_t cameraValue(const ProfiledCamera& camera, EnumSettings setting) {
        // Reads the simulated firmware itself, not the application's record of it, so it proves
        // what really reached the camera.
        return camera.firmware().settings().setting(setting);
    }
    std::filesystem::path configFile(const ProfiledCamera& camera) const {
        return host.volumeFolder(camera.camera()) / "SYSTEM" / "QKConfig.ini";
    }
    // A fresh start for a case: the cameras of the last one unplugged and forgotten.
    void unplugAll() {
        // Some cases pull a camera out themselves, so each is checked before it is unplugged. The
        // fixture's list is emptied last, as the loop still needs it.
        for (const auto& plugged : cameras)
            if (host.isPlugged(plugged->camera())) host.unplug(plugged->camera());
        forgetCameras();
    }
    // The camera leaves, and its entry goes as the removal takes it out.
    void removeCamera(const ProfiledCamera& camera) {
        // Unplugging alone leaves the camera's entry in the list. The terminate event, matched by
        // serial, takes it out, which makes this different from the "unplugged while open" case.
        host.unplug(camera.camera());
        USBEventManager::handleTerminateEvent(0, camera.firmware().profile().serial);
    }
};

TEST_F(StealthModeDialogTest, StealthOnShowsTheOthersOffAndWritesOnlyItsOwnCommand) {
    ProfiledCamera& camera = plugAndRegister("KV7488");
    const auto seen = open(camera, {pick("QXR_STEALTH", 1), pick("QXR_STEALTH", 0)}, "stealth");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (Strings{"QXR_STEALTH=ON", "QXR_LED=OFF(off)", "QXR_BUZZERSWITCH=OFF(off)", "QXR_VIBRATOR=OFF(off)"}));
    // Two choices, two commands: the other three rows show OFF while stealth is on, but nothing is
    // sent for them.
    EXPECT_EQ(writes(camera), (Strings{"QXR_STEALTH", "QXR_STEALTH"}));
    // Turning stealth off brings back the earlier values, so showing OFF has not overwritten them.
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_EQ(settingsEvents(), (Strings{"Settings \"Stealth Mode ENABLE\" \"KV7488\"", "Settings \"Stealth Mode DISABLE\" \"KV7488\""}));
}

// A setting the camera does not have (-1), or a value past OFF and ON, has no row.
TEST_F(StealthModeDialogTest, ShowsARowForEachValueTheCameraHas) {
    // An empty change leaves the profile's own values. Otherwise the record is edited after the
    // camera is registered and before the dialog opens.
    const struct {
        const char* profile;
        std::function<void(sDeviceParam&)> change;
        Strings rows;
    } cases[] = {
        {"QXREMV", {}, {"QXR_STEALTH=OFF", "QXR_LED=ON", "QXR_BUZZERSWITCH=ON", "QXR_VIBRATOR=OFF"}},
        {"KV7434", {}, {"QXR_STEALTH=ON", "QXR_LED=OFF(off)", "QXR_BUZZERSWITCH=OFF(off)"}},
        {"KV7429", {}, {"QXR_LED=OFF", "QXR_BUZZERSWITCH=ON"}},
        {"KV7488", [](sDeviceParam& s) { s.LED = 2; s.BUZZERSWITCH = -1; }, {"QXR_STEALTH=OFF", "QXR_VIBRATOR=OFF"}},
        {"KV7488", [](sDeviceParam& s) { s = sDeviceParam{}; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        unplugAll();
        ProfiledCamera& camera = plugAndRegister(c.profile);
        if (c.change) changeFields(*recordOf(camera), [&](DiskDriver_Parameter& r) { c.change(*r.DeviceParam); });
        const auto seen = open(camera, {}, std::string(c.profile) + (c.change ? "-changed" : ""));
        EXPECT_EQ(seen.at(0), c.rows);
    }
    // Opening the dialog and pressing OK without a choice records no event.
    EXPECT_TRUE(settingsEvents().empty());
}

TEST_F(StealthModeDialogTest, TitlesEndInABlankAndAColonAndNoDeviceParamShowsNoRows) {
    ProfiledCamera& camera = plugAndRegister("QXREMV");
    Strings titles;
    // The titles are read in a step, while the dialog is open.
    open(camera, {[&](StealthModeViewController& dialog) { titles = titlesOf(dialog); }});
    EXPECT_EQ(titles, (Strings{"Stealth Mode :", "LED Indicator :", "Buzzer :", "Vibrator :"}));
    const auto seen = open(camera, {}, "", [](StealthModeViewController& dialog) { dialog.deviceParam.reset(); });
    EXPECT_EQ(seen.at(0), Strings{});
}

// Every failure shows the Fail dialog, leaves the camera's value and the row
// as they were, and writes nothing to the second camera plugged in.
TEST_F(StealthModeDialogTest, AFailedChoiceShowsFailAndWritesNothingElse) {
    const struct {
        const char* name;
        std::function<void(ProfiledCamera&, StealthModeViewController&)> arrange;
        const char* identifier;
        EnumSettings setting;
        // Each index differs from what KV7488 starts with (stealth 0, LED 1, buzzer 1, vibrator
        // 0), because choosing the present value sends nothing and couldn't fail.
        int index;
        Strings events;
    } cases[] = {
        {"refused",
         [](ProfiledCamera& camera, StealthModeViewController& dialog) {
             // Rejects this one command; the rest of the camera goes on answering.
             camera.camera().script().reject(dialog.cmdDic.at("QXR_STEALTH"));
         },
         "QXR_STEALTH", EnumSettings::STEALTH, 1, {"Settings_Failed \"Stealth Mode ENABLE\" \"KV7488\""}},
        {"no unique id",
         [](ProfiledCamera& camera, StealthModeViewController& dialog) {
             // The UID is emptied in the record and in the dialog, so neither place can supply
             // one.
             changeFields(*recordOf(camera), [](DiskDriver_Parameter& r) { r.UID = ""; });
             dialog.curUID = "";
         },
         "QXR_LED", EnumSettings::LED, 0, {"Settings_Failed \"LED Indicator DISABLE\" \"KV7488\""}},
        {"no command",
         [](ProfiledCamera&, StealthModeViewController& dialog) { dialog.cmdDic.erase("QXR_BUZZERSWITCH"); },
         "QXR_BUZZERSWITCH", EnumSettings::BUZZERSWITCH, 0, {"Settings_Failed \"\" \"\""}},
        {"unplugged while open",
         [this](ProfiledCamera& camera, StealthModeViewController&) { host.unplug(camera.camera()); },
         "QXR_VIBRATOR", EnumSettings::VIBRATOR, 1, {"Settings_Failed \"Vibrator ENABLE\" \"KV7488\""}},
        // The second camera moves into the selected place of the list.
        {"removed while open",
         [this](ProfiledCamera& camera, StealthModeViewController&) { removeCamera(camera); },
         "QXR_STEALTH", EnumSettings::STEALTH, 1, {}},
        {"nothing selected", [](ProfiledCamera&, StealthModeViewController&) { selectedDeviceIndex = -1; },
         "QXR_LED", EnumSettings::LED, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unplugAll();
        ProfiledCamera& camera = plugAndRegister("KV7488");
        ProfiledCamera& other = plugAndRegister("QXREMV");
        // Fetched before the dialog opens, because the "removed while open" case takes the
        // camera's entry away and it couldn't be looked up afterwards.
        const auto settings = recordOf(camera)->DeviceParam;
        const auto stored = fourOf(*settings);
        const std::int64_t before = cameraValue(camera, c.setting);
        const std::int64_t otherBefore = cameraValue(other, c.setting);
        MsgDialogAnswerer answerer(c.name == std::string("refused") ? "StealthMode-fail" : "");
        // arrange runs as the first step, so the dialog opens on a working camera and the trouble
        // starts while it is showing. The choice follows as the second step.
        const auto seen =
            open(camera, {[&](StealthModeViewController& d) { c.arrange(camera, d); }, pick(c.identifier, c.index, &answerer)});
        EXPECT_EQ(answerer.taken(), Strings{"failIcon: Fail|"});
        EXPECT_EQ(settingsEvents(), c.events);
        EXPECT_TRUE(writes(camera).empty());
        EXPECT_EQ(cameraValue(camera, c.setting), before);
        EXPECT_EQ(fourOf(*settings), stored);
        EXPECT_EQ(seen.back(), seen.front());
        // QXREMV has the same settings, so a choice sent to whatever camera now holds the selected
        // place would show up here.
        EXPECT_TRUE(writes(other).empty());
        EXPECT_EQ(cameraValue(other, c.setting), otherBefore);
    }
}

// After every choice, written or not, the camera's volume holds its four
// values as digits on the models that keep the file; the others get none.
TEST_F(StealthModeDialogTest, EveryChoiceRewritesTheSettingsFileOfTheModelsThatHaveOne) {
    // Declared ahead of the cases because one of their steps holds its address.
    MsgDialogAnswerer answerer;
    const struct {
        const char* profile;
        Step step;
        bool refuse;
        // The digits are stealth, LED, buzzer and vibrator. From 0110, turning stealth on gives
        // "1110" and turning the vibrator on gives "0111". A setting the camera lacks is written
        // as -1, so "001-1" is 0, 0, 1 and -1.
        std::optional<std::string> file;
    } cases[] = {
        {"KV7488", pick("QXR_STEALTH", 1), false, "1110\n"},
        {"KV7488", pick("QXR_VIBRATOR", 1), false, "0111\n"},
        {"KV7488", pick("QXR_LED", 1), false, "0110\n"},             // unchanged: nothing sent
        {"KV7488", pick("QXR_LED", 0, &answerer), true, "0110\n"},   // refused
        {"KV7489", pick("QXR_STEALTH", 0), false, "001-1\n"},
        {"KV7434", pick("QXR_STEALTH", 0), false, "000-1\n"},
        {"QXREMV", pick("QXR_STEALTH", 1), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.file.value_or("none"));
        unplugAll();
        ProfiledCamera& camera = plugAndRegister(c.profile);
        // Removes what an earlier case or the profile may have left, so a matching file has to
        // come from this choice. A file that isn't there is no error for remove().
        std::filesystem::remove(configFile(camera));
        if (c.refuse) camera.camera().script().reject(commandsOf(camera).at("QXR_LED"));
        open(camera, {c.step});
        EXPECT_EQ(fileContents(configFile(camera)), c.file);
        // Just the refused case opens a message dialog. Later cases expect none from the same
        // answerer, so taken() has to give what came since the last call.
        EXPECT_EQ(answerer.taken().size(), c.refuse ? 1u : 0u);
        camera.camera().script().clear();
    }
}

// The settings page hands the dialog the camera it shows: the second one here.
TEST_F(StealthModeDialogTest, OpenedFromTheSettingsPageItWritesThePagesCamera) {
    ProfiledCamera& first = plugAndRegister("KV7488");
    ProfiledCamera& second = plugAndRegister("QXREMV");
    // Indexes count from zero, so this is QXREMV. It is set before the page is made, so the page
    // starts with the second camera.
    selectedDeviceIndex = 1;
    const auto page = std::make_shared<SettingsViewController>();
    page->view()->resize(760, 620);
    page->view()->show();
    MainLoop::runUntilIdle();
    Strings seen;
    // Queued before the click below, because that call doesn't return until the modal dialog
    // closes. The block runs inside the dialog's own loop and finds it as the modal window.
    DispatchQueue::main().async([&] {
        NSWindow* window = NSApplication::shared().modalWindow();
        auto* dialog = window ? dynamic_cast<StealthModeViewController*>(window->contentViewController().get()) : nullptr;
        ASSERT_NE(dialog, nullptr);
        MainLoop::runUntilIdle();
        dialog->popUpButtonDidChange(1, "QXR_STEALTH", "");
        seen = shownBy(*dialog);
        // Ends the modal loop, which lets buttonCellDidClick return and the checks after it run.
        dialog->buttonOK->click();
    });
    page->buttonCellDidClick("QXR_STEALTH");
    EXPECT_EQ(seen, (Strings{"QXR_STEALTH=ON", "QXR_LED=OFF(off)", "QXR_BUZZERSWITCH=OFF(off)", "QXR_VIBRATOR=OFF(off)"}));
    EXPECT_EQ(cameraValue(second, EnumSettings::STEALTH), 1);
    // The first camera has a stealth setting too, so a dialog that took the wrong camera would
    // leave a command here.
    EXPECT_TRUE(writes(first).empty());
    EXPECT_EQ(settingsEvents(), Strings{"Settings \"Stealth Mode ENABLE\" \"QXREMV\""});
    page->view()->hide();
}

}  // namespace
