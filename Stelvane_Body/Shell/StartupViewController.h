#pragma once

#include "Platform/AppKit/NSViewController.h"

// A start page of the storyboard with the product's logo; nothing shows it.
class StartupViewController : public NSViewController {
public:
    static constexpr const char* kIdentifier = "StartupViewController";

    QWidget* logoView = nullptr;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
};
