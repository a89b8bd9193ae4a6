#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Tools/DiskFormatProtocol.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"
#include "Stelvane_Body/Tools/ResetBatteryProtocol.h"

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

// The disk-format dialog: asks, then has the selected camera format its
// storage with its own command on a worker, waits for the camera to report
// the format done, reboots most models and shows the outcome, closing itself
// 5 s later. The re-detection after the reboot reopens it with its result.
class DiskFormatViewControl : public NSViewController, public DiskFormatProtocol, public ResetBatteryProtocol {
public:
    static constexpr int kFinished = 3;  // the camera's format state when done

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

    void buttonOK_Click();
    void buttonCancel_Click();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

    void setUpFastFormatCheckbox();
    void startWaitFormatFinish(const std::string& key);

private:
    void formatDisk();
    int formatSteps();
    void waitFormatFinish(const std::string& key);
    void formatFinished(bool success, const std::string& key);
    void endFormat();
    void showFormatResult();
    FormatMode selectedFormatMode() const;
    MaintenanceDialogLayout::Question parts() const;

    std::weak_ptr<NSWindow> shownIn;  // the window OK was pressed in: the re-detection's owner
    std::string modelName;            // the worker's own, from the camera's record
};
