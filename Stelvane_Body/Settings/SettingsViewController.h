#pragma once

#include "Stelvane_Body/Shell/DevicePageViewController.h"

// The device settings page, for now its frame.
class SettingsViewController : public DevicePageViewController {
public:
    static constexpr const char* kIdentifier = "SettingsViewController";

    SettingsViewController();
};
