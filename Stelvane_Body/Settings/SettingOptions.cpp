#include "Stelvane_Body/Settings/SettingOptions.h"

#include "Stelvane_Body/Shell/LocalizedString.h"

const std::vector<std::string>& SettingOptions::teamSyncGroupOptions() {
    static const std::vector<std::string> options = [] {
        std::vector<std::string> list{LocalizedString::Str::text("OFF")};
        for (int group = 1; group <= 10; ++group) list.push_back(std::to_string(group));
        return list;
    }();
    return options;
}
