#pragma once

class NSComboBox;

// Told when the user picks an item; a selection made by code is not reported.
class NSComboBoxDelegate {
public:
    virtual ~NSComboBoxDelegate() = default;
    virtual void comboBoxSelectionDidChange(NSComboBox& comboBox) {}
};
