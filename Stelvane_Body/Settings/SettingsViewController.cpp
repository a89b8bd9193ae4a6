#include "Stelvane_Body/Settings/SettingsViewController.h"

#include "Stelvane_Body/Shell/LocalizedString.h"

SettingsViewController::SettingsViewController()
    : DevicePageViewController(LocalizedString::Str::text("Device Settings"), "Settings", "SettingsViewController") {}
