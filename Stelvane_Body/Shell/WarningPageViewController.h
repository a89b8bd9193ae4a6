#pragma once

#include "Platform/AppKit/NSViewController.h"

class QLabel;

// Shown in place of the device pages while more than one camera is plugged in.
class WarningPageViewController : public NSViewController {
public:
    static constexpr const char* kIdentifier = "WarningPageViewController";

    QLabel* warningMessage = nullptr;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
};
