#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Shell/FormatMode.h"
#include "Stelvane_Body/Tools/DiskFormat.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class NSButton;
class NSImageView;
class NSProgressIndicator;
class NSWindow;
class QCheckBox;
class QLabel;

// The disk-format dialog: asks, then has the selected camera's format run on
// a worker and shows its outcome, closing itself 5 s later. The re-detection
// after the reboot reopens it with its result.
class DiskFormatViewControl : public NSViewController {
public:
    DiskFormatViewControl();

    QLabel* diskFormatTitle = nullptr;
    QLabel* diskFormatQuestion = nullptr;
    NSButton* buttonOK = nullptr;
    NSButton* buttonCancel = nullptr;
    NSProgressIndicator* diskFormatProgress = nullptr;
    NSImageView* diskFormatImage = nullptr;
    QCheckBox* fastFormatCheckbox = nullptr;

    // 0 while the format runs, 1 success, a negative number names the failed step.
    std::atomic<int> formatResult{0};
    // Shown in place of the dialog's title until a format has run (main thread).
    std::optional<std::string> titleString;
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
    void startWaitFormatFinish(std::shared_ptr<DiskFormat> format);

private:
    void formatDisk(FormatMode mode);
    DiskFormat::Result startFormat(FormatMode mode);
    void waitFormatFinish(DiskFormat& format);
    void endFormat(DiskFormat::Result result);
    void showFormatResult();
    FormatMode selectedFormatMode() const;
    MaintenanceDialogLayout::Question parts() const;

    std::weak_ptr<NSWindow> shownIn;  // the window OK was pressed in: the re-detection's owner
};
