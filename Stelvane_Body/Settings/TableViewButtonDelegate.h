#pragma once

#include <string>

// Told when the button of a settings row is pressed.
class TableViewButtonDelegate {
public:
    virtual ~TableViewButtonDelegate() = default;
    virtual void buttonCellDidClick(const std::string& identifier) = 0;
};
