#pragma once

#include "Platform/AppKit/NSComboBoxDelegate.h"
#include "Stelvane_Body/Shell/DevicePageViewController.h"
#include "Stelvane_Body/Tools/MaintenanceDialog.h"

#include <cstdint>

class NSButton;
class NSComboBox;
class QFrame;
class QLabel;
class QWidget;

// The security and maintenance tools page: picks a connected camera and
// opens the password, format, reset-to-defaults and erase dialogs for it,
// showing only the sections its command set supports. Main thread only.
class QXRToolViewController : public DevicePageViewController, public NSComboBoxDelegate {
public:
    static constexpr const char* kIdentifier = "QXRToolViewController";
    static constexpr int kStackHeightLockable = 346;
    static constexpr int kStackHeightNotLockable = 268;
    static constexpr int kResetableOffset = 25;  // the erase row below the reset section's centre line

    QXRToolViewController();

    QLabel* deviceLabel = nullptr;
    NSComboBox* deviceComboBox = nullptr;
    QFrame* passwordBox = nullptr;
    QLabel* PWDLabel = nullptr;
    QLabel* PWDMsg = nullptr;
    NSButton* SetPWDBtn = nullptr;
    NSButton* ChangePWDBtn = nullptr;
    NSButton* DisablePWDBtn = nullptr;
    QFrame* FormatBox = nullptr;
    QLabel* DiskFormatLabel = nullptr;
    QLabel* DiskFormatMsg = nullptr;
    NSButton* FormatBtn = nullptr;
    QFrame* ResetBox = nullptr;
    QLabel* ResetLabel = nullptr;
    QLabel* ResetDefaultTitle = nullptr;
    QLabel* ResetDefaultMsg = nullptr;
    NSButton* ResetDefaultBtn = nullptr;
    QLabel* ResetAllTitle = nullptr;
    QLabel* ResetAllMsg = nullptr;
    NSButton* ResetAllBtn = nullptr;
    // The stack of the three sections; its fixed height is the page's stack height.
    QWidget* stackView = nullptr;

    bool isDeviceEncryption = false;

    void fillOutDataSource() override;
    void comboBoxSelectionDidChange(NSComboBox& comboBox) override;
    // The camera at this trDevice index, or the empty page for -1.
    void updateForSelectedDevice(int index);
    void clearDeviceControls();

    void SetPWDBtn_Click() { openPasswordSettingDialog(0); }
    void ChangePWDBtn_Click() { openPasswordSettingDialog(1); }
    void DisablePWDBtn_Click() { openPasswordSettingDialog(2); }
    void FormatBtn_Click() { openAfterUnlock(MaintenanceDialogKind::diskFormat); }
    void ResetDefaultBtn_Click() { openAfterUnlock(MaintenanceDialogKind::resetDefault); }
    void ResetAllBtn_Click() { openAfterUnlock(MaintenanceDialogKind::resetAll); }
    void openPasswordSettingDialog(std::uint8_t mode);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QFrame* makePasswordBox();
    QFrame* makeFormatBox();
    QFrame* makeResetBox();
    void setTexts();
    void showPasswordSection(bool lockable);
    void showResetDefaultRow(bool resetable);
    // An encrypted camera is unlocked first; a refused unlock opens nothing.
    void openAfterUnlock(MaintenanceDialogKind kind);
    QWidget* resetAboveSpacer = nullptr;  // holds the erase row off the centre line while the reset row shows
};
