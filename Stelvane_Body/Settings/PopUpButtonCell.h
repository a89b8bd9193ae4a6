#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class NSButton;
class NSPopUpButton;
class TableViewComboBoxDelegate;

// A settings row's cell with a pop-up of the row's options and a small
// button beside it. It keeps no record of a choice: it tells its delegate,
// which rebuilds the rows.
class PopUpButtonCell : public QWidget {
public:
    static constexpr const char* kIdentifier = "popUpButtonCell";

    explicit PopUpButtonCell(QWidget* parent = nullptr);

    std::optional<std::vector<std::string>> items;
    int selectedIndex = 0;
    TableViewComboBoxDelegate* delegate = nullptr;  // outlives the cell
    std::optional<std::string> popUpButtonIdentifier;
    std::optional<bool> popUpButtonEnable;  // unset leaves the pop-up as it is

    NSPopUpButton* popUpButton = nullptr;
    NSButton* imageButton = nullptr;
    void setPopUpButtonWidth(int width);

    // Puts the items into the pop-up, selects selectedIndex and names the
    // pop-up by the identifier. Without items the pop-up stays empty and
    // keeps its name.
    void updatePopUpButton();
    // Shows popUpButtonEnable on the pop-up.
    void display();

    void didChange(NSPopUpButton& sender);
    void didTapImageButton();

protected:
    void paintEvent(QPaintEvent* event) override;
};
