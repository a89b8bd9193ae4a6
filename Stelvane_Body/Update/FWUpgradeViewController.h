#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Tools/SharedValue.h"
#include "Stelvane_Body/Update/FirmwareUpgrade.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSButton;
class NSImageView;
class NSProgressIndicator;
class NSWindow;
class QLabel;

// The newest cloud firmware version of the camera the upgrade dialog is for;
// its opener sets it just before the dialog opens.
SharedValue<std::string>& latestFirmwareVersion();

// The firmware-upgrade dialog: shows the newest version and asks; OK has a
// worker run the upgrade, whose re-detection reopens the dialog with the
// outcome. A failure before the upgrade command is shown in place.
class FWUpgradeViewController : public NSViewController {
public:
    QLabel* FWUpgradeTitle = nullptr;
    QLabel* FWUpgradeQuestion = nullptr;
    NSProgressIndicator* FWUpgradeProgress = nullptr;
    NSButton* buttonOK = nullptr;
    NSButton* buttonCancel = nullptr;
    NSImageView* FWUpgradeImage = nullptr;
    std::atomic<int> upgradeResult{0};

    void buttonOK_Click();
    void buttonCancel_Click();

    // The question's text at a tick of the re-detection.
    static std::string countdownText(int tick);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    void upgradeFirmware();
    void finishUpgrade();
    void logResult() const;
    static bool cameraRunsLatestFirmware();
    void finishWith(FirmwareUpgrade::Result result);
    void onMain(std::function<void(FWUpgradeViewController&)> change);

    std::weak_ptr<NSWindow> shownIn;  // the window OK was pressed in: the re-detection's owner
};
