#include "Stelvane_Body/Tools/QXRToolViewController.h"

#include "Stelvane_Body/Shell/LocalizedString.h"

QXRToolViewController::QXRToolViewController()
    : DevicePageViewController(LocalizedString::Str::text("Password"), "QXR Tool", "QXRToolViewController") {}
