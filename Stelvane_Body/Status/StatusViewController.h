#pragma once

#include "Platform/AppKit/NSTableViewDataSource.h"
#include "Platform/AppKit/NSTableViewDelegate.h"
#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Status/StatusTableViewCellDelegate.h"

#include <string>
#include <vector>

class NSImageView;
class NSStoryboard;
class NSTableView;
class QFrame;
class QLabel;
class QPushButton;
class StatusCameraOperations;
class WKWebView;

// The status page: one row per connected camera over an empty state that
// asks for a camera and tells how to allow the driver's system extension.
// It is its rows' page: it reads their battery and storage for them.
class StatusViewController : public NSViewController,
                             public NSTableViewDataSource,
                             public NSTableViewDelegate,
                             public StatusTableViewCellDelegate {
public:
    static constexpr const char* kIdentifier = "StatusViewController";

    static void registerScene(NSStoryboard& storyboard);

    StatusViewController();
    ~StatusViewController() override;

    // The maker's manual page on allowing the system extension.
    const std::string sipSettingLink;
    NSTableView* tableView = nullptr;
    NSImageView* emptyQXRImage = nullptr;
    QFrame* emptyQXRBox = nullptr;
    QLabel* insertDeviceLabel = nullptr;
    QLabel* securityReminderLabel = nullptr;
    QPushButton* openSecurityPreferenceBtn = nullptr;
    WKWebView* gtagWebView = nullptr;

    // Matches each camera to its record and reloads the table (statusDidGet).
    void refresh();
    void setupSecurityReminder();
    // The first camera is in webcam mode or has its settings.
    bool hasUsableDevice() const;
    void OpenSecurityPreferenceBtn_Click();

    long numberOfRowsInTableView(NSTableView& tableView) override;
    double tableViewHeightOfRow(NSTableView& tableView, long row) override;
    QWidget* tableViewViewForTableColumn(NSTableView& tableView, NSTableColumn& column, long row) override;
    void tableViewDidAddRowView(NSTableView& tableView, NSTableRowView& rowView, long row) override;
    void tableViewDidRemoveRowView(NSTableView& tableView, NSTableRowView& rowView, long row) override;

    std::optional<std::pair<bool, BatteryCapacity>> batteryState(const StatusModel& camera) override;
    std::optional<RemainingRecordingTime::StorageState> storageState(const StatusModel& camera) override;
    void presentModally(std::shared_ptr<NSViewController> controller) override;
    void presentAsModalWindow(std::shared_ptr<NSViewController> controller) override;
    std::weak_ptr<EditViewControllerDelegate> editViewControllerDelegate() override;
    void findDevice(const StatusModel& camera) override;
    void openFolder(const StatusModel& camera) override;
    void upgradeFirmware(const StatusModel& camera) override;
    // The camera's reserved-space answer split at "-"; empty when it gives none,
    // absent when the read failed.
    std::optional<std::vector<std::string>> reservedSpaceAndSize(const StatusModel& camera);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    const std::shared_ptr<StatusCameraOperations> cameraOperations_;
};
