#pragma once

#include <string>
#include <vector>

// The fixed option lists of the settings pop-ups. Each list is made on its
// first use, from any thread, and then kept: its localized entries are the
// texts of that moment.
class SettingOptions {
public:
    SettingOptions() = delete;

    // "OFF", then "1" to "10": the position is the team-sync group (0 = off).
    static const std::vector<std::string>& teamSyncGroupOptions();
};
