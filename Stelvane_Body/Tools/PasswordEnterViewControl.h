#pragma once

#include "Platform/AppKit/NSClickGestureRecognizer.h"
#include "Platform/AppKit/NSTextFieldDelegate.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/Foundation/DispatchQueue.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class DispatchSourceTimer;
struct DiskDriver_Parameter;
class HandCursorNSTextField;
class NSButton;
class NSImageView;
class NSProgressIndicator;
class NSSecureTextField;
class NSStoryboard;
class NSTextField;
class PasswordUnlock;
class QLabel;

// The unlock dialog: the user types the selected camera's password, the
// camera checks it on a queue of the dialog's own, and a right one either
// unlocks the camera for the maintenance command its opener starts next or
// reveals its hidden storage. Wrong ones count on the camera's record; at 5
// only the way to the erase dialog is left. Its widgets are changed on the
// main thread only; the check reads nothing of them.
class PasswordEnterViewControl : public NSViewController, public NSTextFieldDelegate {
public:
    static constexpr const char* kSceneIdentifier = "PasswordEnterViewController";
    static constexpr std::size_t kMaximumLength = 16;
    static constexpr std::size_t kMinimumLength = 8;
    static constexpr int kStorageTicks = 35;

    ~PasswordEnterViewControl() override;

    QLabel* passwordEnterTitle = nullptr;
    QLabel* passwordInfoText = nullptr;
    QLabel* passwordString = nullptr;
    NSSecureTextField* passwordSecureTextField = nullptr;
    NSTextField* passwordTextField = nullptr;
    NSButton* passwordEye = nullptr;
    NSButton* buttonOK = nullptr;
    NSButton* buttonCancel = nullptr;
    QLabel* passwordErrorWarning = nullptr;
    NSImageView* passwordImage = nullptr;
    NSProgressIndicator* passwordEnterProgress = nullptr;
    HandCursorNSTextField* passwordForgotLabel = nullptr;

    void buttonOK_Click();
    void buttonCancel_Click();
    void PasswordEye_Click();
    void forgotPasswordClicked();

    void controlTextDidChange(NSTextField& field) override;
    bool controlTextViewDoCommandBySelector(NSTextField& field, const std::string& selector) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

private:
    void returnKeyPressed();
    void enterBusyState();
    void startCheck(const DispatchQueue& queue);
    void checkEnteredPassword(const std::string& password, bool hasCameras);
    std::optional<PasswordUnlock> cameraToUnlock(const DiskDriver_Parameter& fields);
    void showStorage(PasswordUnlock& unlock);
    void startShowStorageTimer();
    void showStorageTimerTick();
    bool isCameraRegistered() const;
    void setDeviceIndexFound();

    void showLockOut();
    void showWrongPassword(int count);
    void showCheckFailed();
    void showUnlockSucceeded(const std::string& password);
    void closeUnlockDialog();
    void showWaitingForStorage();
    void showOpenStorageFailure();
    void leaveBusyState();
    // Queues `step` on the main queue for as long as this dialog lives.
    void onMain(void (PasswordEnterViewControl::*step)());
    template <class F>
    void onMainDo(F step);

    std::string nowPassword;
    std::string curUID;  // written by the check while the dialog is busy
    std::unique_ptr<NSClickGestureRecognizer> forgotPasswordEvent;
    std::shared_ptr<DispatchSourceTimer> timer;
    int timerCnt = -1;  // the show-storage timer's own
    bool isDeviceFound = false;
    std::atomic<bool> isDeviceIndexFound{false};
    std::atomic<bool> closed{false};
    DispatchQueue passwordCheckQueue{"passwordCheckQueue"};
};
