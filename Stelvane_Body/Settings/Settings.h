#pragma once

#include <string>
#include <vector>

// One row of a settings table: a title, the options of its pop-up (or the
// title of its button) with the one shown as chosen, and the camera command
// that changes the setting. A separator row has an empty title and identifier.
struct Settings {
    std::string settingTitle;
    std::vector<std::string> comboxBoxValue;
    int selectedIndex = 0;
    std::string identifier;
    double contentWidth = 0;  // points given to the row's pop-up

    bool isSeparator() const { return settingTitle.empty(); }

    friend bool operator==(const Settings&, const Settings&) = default;
};
