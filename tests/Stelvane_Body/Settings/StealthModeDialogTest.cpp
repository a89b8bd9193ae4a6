#include "Stelvane_Body/Settings/StealthModeViewController.h"

#include "Platform/AppKit/NSPopUpButton.h"
#include "Platform/AppKit/NSTableView.h"
#include "Stelvane_Body/Settings/PopUpButtonCell.h"
#include "Stelvane_Body/Settings/StealthModeWindowController.h"
#include "tests/Stelvane_Body/Settings/SettingsDialogFixture.h"

#include <QPushButton>

namespace {

using Strings = std::vector<std::string>;

// Each row as "identifier=shown" with "(off)" for a disabled pop-up.
Strings shownBy(const StealthModeViewController& dialog) {
    Strings rows;
    for (long row = 0; row < dialog.stealthModeTableView->numberOfRows(); ++row)
        if (auto* cell = dynamic_cast<PopUpButtonCell*>(dialog.stealthModeTableView->viewAtColumn(1, row)))
            rows.push_back(cell->popUpButton->identifier() + "=" + cell->popUpButton->titleOfSelectedItem() +
                           (cell->popUpButton->isEnabled() ? "" : "(off)"));
    return rows;
}

class StealthModeDialogTest : public SettingsDialogTest {
protected:
    // Opens the dialog for the selected camera, picks (row identifier, index) in turn, notes what shows.
    std::vector<Strings> open(ProfiledCamera& camera, const std::vector<std::pair<std::string, int>>& picks,
                              const std::string& screen) {
        std::vector<Strings> seen;
        runDialog<StealthModeViewController>(
            StealthModeWindowController::kIdentifier,
            [&](StealthModeViewController& dialog) {
                dialog.deviceParam = recordOf(camera)->DeviceParam;
                dialog.cmdDic = commandsOf(camera);
            },
            {},
            [&](StealthModeViewController& dialog, NSWindow& window) {
                MainLoop::runUntilIdle();
                seen.push_back(shownBy(dialog));
                saveScreen(window, "StealthMode-" + screen);
                for (const auto& [identifier, index] : picks) {
                    dialog.popUpButtonDidChange(index, identifier, "");
                    seen.push_back(shownBy(dialog));
                }
                dialog.buttonOK->click();
            });
        return seen;
    }
};

TEST_F(StealthModeDialogTest, StealthOnShowsTheOthersOffAndWritesOnlyItsOwnCommand) {
    ProfiledCamera& camera = plugAndRegister("KV7488");
    const auto seen = open(camera, {{"QXR_STEALTH", 1}, {"QXR_STEALTH", 0}}, "stealth");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (Strings{"QXR_STEALTH=ON", "QXR_LED=OFF(off)", "QXR_BUZZERSWITCH=OFF(off)", "QXR_VIBRATOR=OFF(off)"}));
    EXPECT_EQ(writes(camera), (Strings{"QXR_STEALTH", "QXR_STEALTH"}));
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_EQ(settingsEvents(), (Strings{"Settings \"Stealth Mode ENABLE\" \"KV7488\"", "Settings \"Stealth Mode DISABLE\" \"KV7488\""}));
}

}  // namespace
