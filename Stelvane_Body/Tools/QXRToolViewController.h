#pragma once

#include "Stelvane_Body/Shell/DevicePageViewController.h"

// The security and maintenance tools page, for now its frame.
class QXRToolViewController : public DevicePageViewController {
public:
    static constexpr const char* kIdentifier = "QXRToolViewController";

    QXRToolViewController();
};
