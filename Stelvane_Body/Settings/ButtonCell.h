#pragma once

#include <QWidget>

#include <string>

class NSButton;
class TableViewButtonDelegate;

// A settings row's cell with one button that opens the row's dialog. The
// owner sets the fields; the cell shows them whenever it is drawn.
class ButtonCell : public QWidget {
public:
    static constexpr const char* kIdentifier = "buttonCell";

    explicit ButtonCell(QWidget* parent = nullptr);

    std::string btnIdentifier;
    std::string btnTitle;
    TableViewButtonDelegate* delegate = nullptr;  // outlives the cell
    bool buttonEnabled = false;

    NSButton* btnSyncTime = nullptr;
    void setButtonWidth(int width);

    // Shows the fields on the button.
    void display();
    void BtnSyncTime_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
};
