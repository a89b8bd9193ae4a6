/*
 * Drives the settings table cells and the separator row as single widgets, without a table or page
 * around them. A test fills a cell's public fields, calls its update or display method so the
 * widgets take the values over, then acts on the widgets as a user would. The recorder is the
 * delegate for the different cell kinds and turns calls into text, so one comparison checks their
 * number, order and arguments.
 */
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSPopUpButton.h"
#include "Platform/AppKit/NSTextField.h"
#include "Stelvane_Body/Settings/ButtonCell.h"
#include "Stelvane_Body/Settings/PopUpButtonCell.h"
#include "Stelvane_Body/Settings/SettingsRowView.h"
#include "Stelvane_Body/Settings/TableViewButtonDelegate.h"
#include "Stelvane_Body/Settings/TableViewComboBoxDelegate.h"
#include "Stelvane_Body/Settings/TableViewTextFieldDelegate.h"
#include "Stelvane_Body/Settings/TextFieldCell.h"
#include "tests/fixtures/QtAppFixture.h"

#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Every delegate call, as text.
struct Recorder : TableViewButtonDelegate, TableViewComboBoxDelegate, TableViewTextFieldDelegate {
    void buttonCellDidClick(const std::string& identifier) override { calls.push_back("click " + identifier); }
    void popUpButtonDidChange(int index, const std::string& identifier, const std::string& title) override {
        calls.push_back("change " + std::to_string(index) + " " + identifier + " " + title);
    }
    void popUpButtonImageTapped(const std::string& identifier) override { calls.push_back("image " + identifier); }
    void textFieldCellDidEndEditing(const std::string& text) override { calls.push_back("text " + text); }

    Strings calls;
};

class SettingsCellsTest : public QtAppTest {
protected:
    Recorder recorder;
};

TEST_F(SettingsCellsTest, APopUpWithoutItemsIsEmptyAndKeepsItsName) {
    PopUpButtonCell cell;
    cell.items = Strings{"OFF", "ON"};
    cell.selectedIndex = 1;
    cell.popUpButtonIdentifier = "QXR_GPS";
    cell.updatePopUpButton();
    EXPECT_EQ(cell.popUpButton->titleOfSelectedItem(), "ON");
    cell.items.reset();
    // An update without items empties the pop-up but leaves the widget's identifier alone, so this
    // new name must not reach it.
    cell.popUpButtonIdentifier = "QXR_OTHER";
    cell.updatePopUpButton();
    EXPECT_EQ(cell.popUpButton->numberOfItems(), 0);
    EXPECT_EQ(cell.popUpButton->identifier(), "QXR_GPS");
}

TEST_F(SettingsCellsTest, AChoiceIsToldOnceWithItsPositionAndTitle) {
    PopUpButtonCell cell;
    cell.items = Strings{"50 Hz", "60 Hz"};
    cell.popUpButtonIdentifier = "QXR_LIGHTFREQ";
    cell.updatePopUpButton();
    cell.delegate = &recorder;
    cell.popUpButton->setCurrentIndex(1);
    // In Qt, setCurrentIndex does not emit activated, which is kept for a user's choice, so the
    // signal is sent by hand. The single change entry expected below also shows that moving the
    // index alone tells the delegate nothing.
    emit cell.popUpButton->activated(1);
    cell.imageButton->click();
    EXPECT_EQ(recorder.calls, (Strings{"change 1 QXR_LIGHTFREQ 60 Hz", "image QXR_LIGHTFREQ"}));

    cell.popUpButtonEnable = false;
    cell.display();
    EXPECT_FALSE(cell.popUpButton->isEnabled());
}

TEST_F(SettingsCellsTest, ADisabledButtonSendsNothing) {
    ButtonCell cell;
    cell.btnIdentifier = "QXR_SYNCTIME";
    cell.btnTitle = "Set";
    cell.delegate = &recorder;
    cell.display();
    cell.btnSyncTime->click();
    // buttonEnabled has not been set yet, so the cell is disabled by default, and click() on a
    // disabled Qt button does nothing.
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(cell.btnSyncTime->text(), "Set");
    cell.buttonEnabled = true;
    cell.display();
    cell.btnSyncTime->click();
    EXPECT_EQ(recorder.calls, (Strings{"click QXR_SYNCTIME"}));
}

TEST_F(SettingsCellsTest, ATextFieldShowsItsPlaceholderAndPassesAnyText) {
    TextFieldCell cell;
    cell.delegate = &recorder;
    cell.display();
    EXPECT_EQ(cell.myTextField->placeholderText(), "SSID is between 8 ~ 32 characters");
    // Five characters, fewer than the 8 the placeholder asks for: the cell passes the text on as
    // it is, without a length check.
    cell.myTextField->setStringValue("short");
    cell.controlTextDidEndEditing(*cell.myTextField);
    EXPECT_EQ(recorder.calls, (Strings{"text short"}));
}

TEST_F(SettingsCellsTest, ASeparatorRowDrawsOneLine) {
    SettingsRowView row;
    row.resize(640, 30);
    // Renders anew on each call, so the same point can be read before and after isSeparator
    // changes.
    const auto pixel = [&] { return renderWidget(row).pixelColor(200, 15); };
    EXPECT_NE(pixel(), SettingsRowView::kSeparatorColor);
    row.isSeparator = true;
    EXPECT_EQ(pixel(), SettingsRowView::kSeparatorColor);
    // In a row 30 high the line lies at y = 15, and y = 16 is already past it. The point x = 100
    // on the same height is also free, so the line does not span the whole row.
    EXPECT_NE(renderWidget(row).pixelColor(200, 16), SettingsRowView::kSeparatorColor);
    EXPECT_NE(renderWidget(row).pixelColor(100, 15), SettingsRowView::kSeparatorColor);
}

}  // namespace
