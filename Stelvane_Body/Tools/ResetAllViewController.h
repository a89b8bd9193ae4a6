#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Tools/DiskFormatProtocol.h"
#include "Stelvane_Body/Tools/MaintenanceDialogLayout.h"
#include "Stelvane_Body/Tools/ResetBatteryProtocol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class NSButton;
class NSImageView;
class NSProgressIndicator;
class NSWindow;
class QCheckBox;
class QLabel;

// The reset-all dialog: erases the selected camera's data, settings and
// password without asking for the password. On a worker it sends the reset-all
// and battery-reset commands, formats cameras of older firmware itself, waits
// for the camera to report the erase done, hands older firmware that comes back
// protected by its factory password that password back to lift it, and
// reboots the camera; it never reboots one left protected. A failure shows in
// place; after the reboot the re-detection reopens the dialog with its result.
class ResetAllViewController : public NSViewController, public DiskFormatProtocol, public ResetBatteryProtocol {
public:
    static constexpr int kFinished = 3;  // the camera's format state when done

    ResetAllViewController();

    QLabel* resetAllTitle = nullptr;
    QLabel* resetAllQuestion = nullptr;
    NSButton* buttonOK = nullptr;
    NSButton* buttonCancel = nullptr;
    NSImageView* resetAllImage = nullptr;
    NSProgressIndicator* resetAllProgress = nullptr;
    QCheckBox* fastFormatCheckbox = nullptr;

    // 0 while the run goes on, 1 once the reboot is sent, a negative number names
    // the failed step (-11: the camera is still protected after the erase and
    // no factory password of its firmware lifts it).
    std::atomic<int> resetAllResult{0};

    void buttonOK_Click();
    void buttonCancel_Click();

    // Whether the firmware leaves the erase to an explicit format command.
    static bool needsFormat(const std::string& model, std::int64_t firmwareNumber);
    // Whether the firmware comes back from the erase protected by its factory password.
    static bool needsFactoryPassword(const std::string& model, std::int64_t firmwareNumber);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

    void setUpFastFormatCheckbox();
    void startResetAllFormatWait(std::function<void(bool finished)> completion);
    bool formatIfNeeded(io_service_t service, const std::string& model, std::int64_t firmwareNumber);

private:
    // What the run keeps of the camera's record between its stages.
    struct Camera {
        std::string key;
        bool encrypted = false;
        bool lockable = false;
        std::string model;
        std::int64_t firmwareNumber = 0;
    };

    void runResetAll();
    int resetAllSteps();
    void waitResetAllFormatFinish(const std::function<void(bool finished)>& completion);
    void resetAllFormatFinished(bool finished);
    bool isProtectedAfterErase() const;
    int writeFactoryPassword(const std::string& password);
    void finish(int code);
    void handleResetAllResult();
    void showResetAllFailed();
    FormatMode selectedFormatMode() const;
    MaintenanceDialogLayout::Question parts() const;

    std::weak_ptr<NSWindow> shownIn;  // the window OK was pressed in: the re-detection's owner
    Camera camera;                    // the run's own; its stages follow each other
};
