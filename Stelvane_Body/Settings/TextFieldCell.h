#pragma once

#include "Platform/AppKit/NSTextFieldDelegate.h"

#include <QWidget>

#include <string>

class NSTextField;
class TableViewTextFieldDelegate;

// A settings row's cell with an editable text, made for a Wi-Fi network
// name. It checks nothing of what is typed and keeps no copy of it.
class TextFieldCell : public QWidget, public NSTextFieldDelegate {
public:
    static constexpr const char* kPlaceholder = "SSID is between 8 ~ 32 characters";

    explicit TextFieldCell(QWidget* parent = nullptr);

    std::string text;
    TableViewTextFieldDelegate* delegate = nullptr;  // outlives the cell

    NSTextField* myTextField = nullptr;

    // Shows the text, or the placeholder while it is empty.
    void display();
    void controlTextDidEndEditing(NSTextField& field) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
