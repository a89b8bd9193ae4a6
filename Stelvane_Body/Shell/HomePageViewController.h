#pragma once

#include "Platform/AppKit/NSViewController.h"

// A home page of the storyboard on the proposal background; nothing shows it.
class HomePageViewController : public NSViewController {
public:
    static constexpr const char* kIdentifier = "HomePageViewController";

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
};
