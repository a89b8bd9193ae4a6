#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Shell/FormatMode.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"
#include "Stelvane_Body/Tools/ResetAll.h"

#include <atomic>
#include <memory>

class NSButton;
class NSImageView;
class NSProgressIndicator;
class NSWindow;
class QCheckBox;
class QLabel;

// The reset-all dialog: erases the selected camera's data, settings and
// password without asking for the password. On a worker it has ResetAll erase
// the camera and then reboots it; a failure shows in place; after the reboot
// the re-detection reopens the dialog with its result.
class ResetAllViewController : public NSViewController {
public:
    ResetAllViewController();

    QLabel* resetAllTitle = nullptr;
    QLabel* resetAllQuestion = nullptr;
    NSButton* buttonOK = nullptr;
    NSButton* buttonCancel = nullptr;
    NSImageView* resetAllImage = nullptr;
    NSProgressIndicator* resetAllProgress = nullptr;
    QCheckBox* fastFormatCheckbox = nullptr;

    // 0 while the run goes on, then the run's ResetAll::Result: 1 once the
    // reboot is sent, a negative number for the failed step.
    std::atomic<int> resetAllResult{0};
    // currentModelName names a KV7429 (set when the dialog is made).
    bool isKV7429 = false;

    void buttonOK_Click();
    void buttonCancel_Click();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

    void setUpFastFormatCheckbox();

private:
    void runResetAll();
    ResetAll::Result resetSelectedCamera();
    void handleResetAllResult();
    void showResetAllFailed();
    FormatMode selectedFormatMode() const;
    MaintenanceDialogLayout::Question parts() const;

    std::weak_ptr<NSWindow> shownIn;  // the window OK was pressed in: the re-detection's owner
};
