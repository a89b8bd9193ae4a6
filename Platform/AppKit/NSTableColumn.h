#pragma once

#include <string>

// A column of a table: its identifier and width. The last column takes the
// width that is left.
class NSTableColumn {
public:
    explicit NSTableColumn(std::string identifier) : identifier_(std::move(identifier)) {}

    const std::string& identifier() const { return identifier_; }
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }

private:
    std::string identifier_;
    double width_ = 100;
};
