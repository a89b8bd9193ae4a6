#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Tools/SharedValue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSButton;
class NSImageView;
class NSProgressIndicator;
class NSDate;
class NSWindow;
class QLabel;
struct DiskDriver_Parameter;

// The newest cloud firmware version of the camera the upgrade dialog is for;
// its opener sets it just before the dialog opens.
SharedValue<std::string>& latestFirmwareVersion();

// The firmware-upgrade dialog: shows the newest version and asks; OK has a
// worker download the image, copy it onto the camera's volume, send the
// upgrade command and hand the camera's return to the re-detection, which
// reopens the dialog with the outcome. A failure before the command is shown
// in place. An encrypted camera's storage is unlocked read-only for the copy
// and hidden again before the command.
class FWUpgradeViewController : public NSViewController {
public:
    // Result codes of the worker.
    enum Result : int {
        kStarted = 1,
        kNoCamera = -1,
        kUnknownModel = -2,
        kUnlockFailed = -3,
        kCopyFailed = -4,           // encrypted: not back after the unlock
        kUpgradeCommandFailed = -5,  // encrypted: the copy failed
        kHideFailed = -6,
        kNotBackAfterHiding = -7,
        kEncryptedUpgradeCommandFailed = -8,
        kOldFirmwareKept = -9,  // found again, but not running the newest version
        kNoService = -100,
        kDownloadFailed = -500,
    };
    static constexpr int kReEnumerationPolls = 50;

    QLabel* FWUpgradeTitle = nullptr;
    QLabel* FWUpgradeQuestion = nullptr;
    NSProgressIndicator* FWUpgradeProgress = nullptr;
    NSButton* buttonOK = nullptr;
    NSButton* buttonCancel = nullptr;
    NSImageView* FWUpgradeImage = nullptr;
    std::atomic<int> upgradeResult{0};

    void buttonOK_Click();
    void buttonCancel_Click();

    // The serial an old-firmware camera reports after its upgrade, from the
    // computer's date in its time zone: a weekday letter ("A" Sunday), the
    // date-time number yyyyMMddHHmmssSSS in upper-case hexadecimal without its
    // first digit, "0".
    static std::string expectedSerialAfterUpgrade();
    static std::string expectedSerialAt(const NSDate& when);
    // The question's text at a tick of the re-detection.
    static std::string countdownText(int tick);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    struct Target;
    using Continuation = std::function<void(bool found, io_service_t service)>;

    void upgradeFirmware();
    int upgradeSteps();
    int ordinaryOrOldFirmwarePath(const Target& target);
    int encryptedPath(const Target& target);
    void afterUnlock(const Target& target, bool found, io_service_t service);
    void afterHiding(bool found, io_service_t service);
    void finishUpgrade();
    void logResult() const;
    static bool cameraRunsLatestFirmware();
    void finishWith(int code);
    void startRedetection(std::uint64_t sentTo);
    bool waitUntilGone(std::uint64_t sentTo);
    static std::uint64_t registryEntryID(io_service_t service);
    void waitForReenumeration(Continuation continuation);
    bool isSuccessCopyFwBinFileToDevice(const std::string& model, const std::string& volume);
    std::string cameraVolumePath(const Target& target, io_service_t service) const;
    static bool sendCommand(io_service_t service, const char* name, bool pause);
    static bool unlockReadOnly(io_service_t service);
    static bool hideStorage(io_service_t service);
    static bool sendUpgradeCommand(io_service_t service);
    static void setUpgradeBlock(const std::string& key, bool block);
    void onMain(std::function<void(FWUpgradeViewController&)> change);

    std::weak_ptr<NSWindow> shownIn;  // the window OK was pressed in: the re-detection's owner
};
