#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Shell/LeftSplitViewDelegate.h"

// The main window's page area: shows one page at a time, the status page first.
class RightSplitViewController : public NSViewController, public LeftSplitViewDelegate {
public:
    void showPage(QWidget* page) override;
    // The page shown now, or nullptr.
    QWidget* shownPage();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
};
