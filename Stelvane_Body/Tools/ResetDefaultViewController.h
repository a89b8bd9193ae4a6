#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"

#include <atomic>
#include <memory>

class NSButton;
class NSImageView;
class NSProgressIndicator;
class NSWindow;
class QLabel;

// The reset-to-defaults dialog: asks, then has the selected camera put all
// its settings back to their defaults on a worker and reboot. A failure
// before the reboot shows in place; after it the re-detection reopens the
// dialog with its result.
class ResetDefaultViewController : public NSViewController {
public:
    QLabel* resetDefaultTitle = nullptr;
    QLabel* resetDefaultQuestion = nullptr;
    NSButton* buttonOK = nullptr;
    NSButton* buttonCancel = nullptr;
    NSImageView* resetDefaultImage = nullptr;
    NSProgressIndicator* resetDefaultProgress = nullptr;

    // 0 before a run, 1 once the reboot is sent, a negative number names the failed step.
    std::atomic<int> resetDefaultResult{0};

    void buttonOK_Click();
    void buttonCancel_Click();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

    // The worker's steps, on its queue; leaves the result in resetDefaultResult.
    virtual void runResetDefault();

private:
    void performResetDefault();
    int resetDefaultSteps();
    void showResetDefaultFailed();
    MaintenanceDialogLayout::Question parts() const;

    std::weak_ptr<NSWindow> shownIn;  // the window OK was pressed in: the re-detection's owner
};
