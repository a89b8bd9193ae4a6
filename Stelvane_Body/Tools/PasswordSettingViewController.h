/*
 * Declares the controller behind the password dialog: three input rows, the labels and buttons
 * around them, and the state that the camera work shares with the main thread. The widgets are
 * held as raw pointers that start out null. The outcome, the kind of error and the earlier-error
 * flag are atomics, since work on the background queue and steps on the main queue can both touch
 * them. Callers read the outcome through result().
 */
#pragma once

#include "Platform/AppKit/NSClickGestureRecognizer.h"
#include "Platform/AppKit/NSTextFieldDelegate.h"
#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Tools/PasswordSetting.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

struct DiskDriver_Parameter;
class HandCursorNSTextField;
class NSButton;
class NSImageView;
class NSProgressIndicator;
class NSSecureTextField;
class NSTextField;
class QLabel;
class QWidget;

// Names which input an error belongs to: the current password, the confirmation, or neither of
// them. OTHER_ERR is the starting value of passwordErrorStatus.
enum class PasswordErrorStatus { ORIGINAL_PASSWORD_ERR, CONFIRM_PASSWORD_ERR, OTHER_ERR };

// The password dialog: sets a password on an unprotected camera (mode 0),
// changes it (1) or removes it (2), as passwordSettingMode says. The camera
// work (PasswordSetting) runs on a background queue; every change of the
// dialog from there is queued on the main queue. No password reaches a log.
class PasswordSettingViewController : public NSViewController, public NSTextFieldDelegate {
public:
    static constexpr std::size_t kMaximumLength = 16;
    static constexpr std::size_t kMinimumLength = 8;
    static constexpr int kResultHeight = 150;

    ~PasswordSettingViewController() override;

    // One row: its label, the masked and the plain field, the eye and the box.
    struct Row {
        QLabel* title = nullptr;
        NSSecureTextField* secure = nullptr;
        NSTextField* plain = nullptr;
        NSButton* eye = nullptr;
        QWidget* box = nullptr;
        std::string accepted;  // the last accepted text
    };

    QLabel* passwordSettingTitle = nullptr;
    QLabel* passwordSettingInfoText = nullptr;
    NSImageView* passwordSettingImage = nullptr;
    NSProgressIndicator* passwordSettingProgress = nullptr;
    Row original, newRow, confirm;
    QWidget* passwordSettingStackView = nullptr;
    NSButton* buttonOK = nullptr;
    NSButton* buttonCancel = nullptr;
    HandCursorNSTextField* passwordForgotLabel = nullptr;
    QLabel* passwordErrorWarning = nullptr;
    QLabel* charLimitMsg = nullptr;

    void buttonOK_Click();
    void buttonCancel_Click();
    void forgotPasswordClicked();
    void controlTextDidChange(NSTextField& field) override;
    void validatePasswordFields();
    void togglePasswordVisibility(Row& row);

    // Gives 0 until an outcome has been stored. The value is read from an atomic, so the call
    // needs no lock.
    int result() const { return passwordSettingResult; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    // Hands out pointers to the members, not copies, so a loop over the result changes the real
    // rows. The order is fixed: current, new, confirmation.
    std::array<Row*, 3> rows() { return {&original, &newRow, &confirm}; }
    void makeRow(Row& row, QWidget* parent);
    void setInfoTextCollapsed(bool collapsed);
    void setRowsCollapsed(bool collapsed);
    void showResultView();
    void showLockOut();
    void attachForgotLink();

    void showPasswordSettingBusy();
    // The strings are taken by value, so the work owns its text and need not read the input
    // fields, which belong to the main thread.
    void runPasswordSetting(std::string current, std::string next, std::string confirmation);
    int passwordSetting(const PasswordSetting::Passwords& passwords);
    void countPasswordAttempts(const std::shared_ptr<DiskDriver_Parameter>& record, int count);
    void handlePasswordSettingResult();

    void showPasswordAttempts(int count);
    void showIncorrectPassword();
    void showPasswordMismatch();
    void showPasswordVerified();
    void showPasswordSettingFailed();
    void showRowsAgain(const std::string& image);
    template <class F>
    void onMain(F step);

    // Owned here through the unique_ptr, unlike the widgets above, which are plain pointers.
    std::unique_ptr<NSClickGestureRecognizer> forgotPasswordEvent;
    std::atomic<PasswordErrorStatus> passwordErrorStatus{PasswordErrorStatus::OTHER_ERR};
    std::atomic<int> passwordSettingResult{0};
    std::atomic<bool> isPasswordErrorBefore{false};
    // Held by shared_ptr so that a step with its own copy can still read the flag after the
    // controller has been destroyed.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};
