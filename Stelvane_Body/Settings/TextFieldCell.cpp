/*
 * Puts one text field in a row cell, fills it from text on each paint, and hands the field's
 * string to the delegate when editing ends.
 */
#include "Stelvane_Body/Settings/TextFieldCell.h"

#include "Platform/AppKit/NSTextField.h"
#include "Stelvane_Body/Settings/TableViewTextFieldDelegate.h"

#include <QHBoxLayout>

TextFieldCell::TextFieldCell(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    myTextField = new NSTextField;
    row->addWidget(myTextField);
}

void TextFieldCell::display() {
    myTextField->setDelegate(this);
    // The comparison keeps a repaint from setting a string the field already shows.
    if (!text.empty() && myTextField->stringValue() != text) myTextField->setStringValue(text);
    else myTextField->setPlaceholderString(kPlaceholder);
}

void TextFieldCell::controlTextDidEndEditing(NSTextField& field) {
    if (delegate) delegate->textFieldCellDidEndEditing(field.stringValue());
}

void TextFieldCell::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    display();
}
