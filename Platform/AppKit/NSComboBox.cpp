/*
 * Reports the user's picks to the delegate, and shows text that belongs to no item by way of Qt's
 * placeholder.
 */
#include "Platform/AppKit/NSComboBox.h"

#include "Platform/AppKit/NSComboBoxDelegate.h"

NSComboBox::NSComboBox(QWidget* parent) : QComboBox(parent) {
    // activated comes from the user's choice only.
    connect(this, &QComboBox::activated, this, [this] {
        if (delegate_) delegate_->comboBoxSelectionDidChange(*this);
    });
}

void NSComboBox::addItemWithObjectValue(const std::string& value) { addItem(QString::fromStdString(value)); }

void NSComboBox::addItemsWithObjectValues(const std::vector<std::string>& values) {
    for (const std::string& value : values) addItemWithObjectValue(value);
}

std::string NSComboBox::stringValue() const {
    return (currentIndex() >= 0 ? currentText() : placeholderText()).toStdString();
}

void NSComboBox::setStringValue(const std::string& value) {
    // stringValue falls back to the placeholder only at index -1, so the selection has to go. Even
    // a value equal to an item's text leaves that item unselected.
    setCurrentIndex(-1);
    setPlaceholderText(QString::fromStdString(value));
}
