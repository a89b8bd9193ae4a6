#pragma once

#include "Platform/AppKit/NSViewController.h"

#include <optional>
#include <string>

class NSImageView;
class QLabel;
class QLineEdit;
class QPushButton;

// The driver-install dialog's content: copies the driver bundle among the
// application's resources into the extensions folder and loads it, with the
// password of an administrator typed into the dialog.
class UserPermissionViewController : public NSViewController {
public:
    static constexpr const char* kResourceName = "Tarnwick";
    static constexpr const char* kResourceType = "kext";
    static constexpr const char* kDestinationFolder = "/Library/Extensions/";
    static constexpr const char* kInstalledBundle = "/Library/Extensions/Tarnwick.kext";

    UserPermissionViewController();

    QLabel* permissionTitleLabel = nullptr;
    QLabel* permissionDescriptionLabel = nullptr;
    QLabel* userNameLabel = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* userNameText = nullptr;
    QLineEdit* passwordText = nullptr;  // shows dots for what is typed
    // The driver bundle among the resources; absent when the application has none.
    std::optional<std::string> kextPath;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;

    void btnOK_Click() { installDriver(); }
    void passwordText_PressEnter() { installDriver(); }
    void btnCancel_Click();

    // Runs on the main thread and returns when the dialog has closed or is
    // ready for another try.
    void installDriver();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void closeDialog();

    NSImageView* icon_ = nullptr;
};
