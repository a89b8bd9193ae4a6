#pragma once

#include <string>

// Told when the user picks an option of a settings row, or presses the
// small button beside its pop-up.
class TableViewComboBoxDelegate {
public:
    virtual ~TableViewComboBoxDelegate() = default;
    virtual void popUpButtonDidChange(int index, const std::string& identifier, const std::string& title) = 0;
    virtual void popUpButtonImageTapped(const std::string& identifier) = 0;
};
