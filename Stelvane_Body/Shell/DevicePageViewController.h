#pragma once

#include "Platform/AppKit/NSViewController.h"

#include <string>

class QLabel;

// What the settings and tools pages share while they are this frame: a
// title, their screen view, and fillOutDataSource on every statusDidGet
// while they are shown.
class DevicePageViewController : public NSViewController {
public:
    DevicePageViewController(std::string title, std::string screenName, std::string className);
    ~DevicePageViewController() override;

    QLabel* titleLabel = nullptr;

    // Refills the page for the selected camera.
    virtual void fillOutDataSource() {}

protected:
    void loadView() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    const std::string title_;
    const std::string screenName_;
    const std::string className_;
};
