#pragma once

#include <string>

// Told the text of a settings row once its editing ends.
class TableViewTextFieldDelegate {
public:
    virtual ~TableViewTextFieldDelegate() = default;
    virtual void textFieldCellDidEndEditing(const std::string& text) = 0;
};
