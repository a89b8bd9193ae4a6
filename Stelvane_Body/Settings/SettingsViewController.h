#pragma once

#include "Platform/AppKit/NSComboBoxDelegate.h"
#include "Platform/AppKit/NSTabViewDelegate.h"
#include "Platform/AppKit/NSTableViewDataSource.h"
#include "Platform/AppKit/NSTableViewDelegate.h"
#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Device/DiskDriver_Parameter.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Settings/SettingsPageState.h"
#include "Stelvane_Body/Settings/SettingsRowRules.h"
#include "Stelvane_Body/Settings/TableViewButtonDelegate.h"
#include "Stelvane_Body/Settings/TableViewComboBoxDelegate.h"
#include "Stelvane_Body/Settings/TimeLapseWindowControllerDelegate.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class NSButton;
class NSComboBox;
class NSTabView;
class NSTableView;
class QFrame;
class QLabel;
class QRadioButton;
class QScrollArea;

// The settings page: the attached cameras in a combo box, and the chosen
// camera's settings in three tables (device settings, video settings, video
// stamp), its lock state, its hardware-key reset and, for the KV7429, its
// switch between normal and time-lapse recording. It follows the registries:
// every statusDidGet while it is shown rebuilds it.
class SettingsViewController : public NSViewController,
                               public NSComboBoxDelegate,
                               public NSTabViewDelegate,
                               public NSTableViewDataSource,
                               public NSTableViewDelegate,
                               public TableViewComboBoxDelegate,
                               public TableViewButtonDelegate,
                               public TimeLapseWindowControllerDelegate {
public:
    static constexpr const char* kIdentifier = "SettingsViewController";
    // The dialogs the page opens, by their storyboard identifiers.
    static constexpr const char* kSyncTimeDialog = "SyncTimeWindowController";
    static constexpr const char* kStealthModeDialog = "StealthModeWindowController";
    static constexpr const char* kTimeLapseDialog = "TimeLapseWindowController";
    static constexpr const char* kTimeLapseWarning = "TimeLapseWarningWindowController";
    static constexpr const char* kUnlockDialog = "PasswordEnterWindowController";

    using Rows = std::vector<SettingsRowRules::Row>;
    using EventSender = std::function<void(const std::string& name, const std::map<std::string, std::string>&)>;

    SettingsViewController();
    ~SettingsViewController() override;

    // Outlets.
    NSComboBox* deviceComboBox = nullptr;
    QLabel* deviceLabel = nullptr;
    NSButton* lockBtn = nullptr;
    NSTabView* tabView = nullptr;
    NSTableView* deviceTableView = nullptr;
    NSTableView* videoTableView = nullptr;
    NSTableView* stampTableView = nullptr;
    QFrame* HWKeyResetBox = nullptr;
    QLabel* HWKeyResetText = nullptr;
    QLabel* HWKeyResetMsg = nullptr;
    QRadioButton* HWKeyResetOFF = nullptr;
    QRadioButton* HWKeyResetON = nullptr;
    QFrame* recordingModeRadioBox = nullptr;
    QLabel* recordingModeText = nullptr;
    QRadioButton* recordingModeGeneral = nullptr;
    QRadioButton* recordingModeTimeLapse = nullptr;
    // The heights the layout gives the device table and the recording-mode box.
    int deviceTableViewHeightConstraint = 310;
    int recordingModeHeightConstraint = 0;

    // What the page shows.
    Rows deviceDataSource;
    Rows videoDataSource;
    Rows stampDataSource;
    bool lockFlag = false;
    int preButtonResetSelect = -1;
    std::string curUID;
    CommandDictionary cmdDic;
    std::shared_ptr<sDeviceParam> deviceParam;
    SettingsPageState state;
    // The trDevice position of each combo item.
    std::vector<int> comboDevices;

    // Usage events go here (the analytics client by default).
    EventSender sendEvent;

    void fillOutDataSource();
    void reloadSettingPage();
    void loadSettingPage(int index);
    void comboBoxSelectionDidChange(NSComboBox& comboBox) override;
    void radioButtonChange(int tag);
    void recordingModeRadioButtonChange(int tag);
    void writeTimeLapseState();
    void timeLapseSettingDidChange() override;
    void lockBtn_Click();

    void popUpButtonDidChange(int index, const std::string& identifier, const std::string& title) override;
    void popUpButtonImageTapped(const std::string& identifier) override;
    void buttonCellDidClick(const std::string& identifier) override;

    long numberOfRowsInTableView(NSTableView& tableView) override;
    NSTableRowView* tableViewRowViewForRow(NSTableView& tableView, long row) override;
    QWidget* tableViewViewForTableColumn(NSTableView& tableView, NSTableColumn& column, long row) override;
    bool tabViewShouldSelectTabViewItem(NSTabView& tabView, NSTabViewItem* item) override;

    // The dialogs: each opens its storyboard scene when one is registered
    // and runs it until it closes; without one nothing opens.
    void openSyncTimeDialog();
    void openStealthModeDialog();
    void openTimeLapseDialog();
    void openTimeLapseWarning();
    // What the time-lapse warning's OK and Cancel do.
    void timeLapseWarningAccepted();
    void timeLapseWarningCancelled();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

private:
    struct Selected {
        std::string key;
        std::shared_ptr<DiskDriver_Parameter> record;
    };
    // The camera at selectedDeviceIndex with its record, if both are there.
    static std::optional<Selected> selectedCamera();
    static std::string comboItem(const DiskDriver_Parameter& record);

    void resetControls();
    void setUpRecordingModeBox();
    void layOutForModel();
    void clearPage();
    void reloadTables();
    // A KV7429 recording time-lapse has no video settings to show.
    bool refusesVideoSettings() const;
    // The guard keeps the user off a refused tab; a camera loaded while on it moves the page off it.
    void leaveRefusedTab();
    void setLockButton(const DiskDriver_Parameter& record);
    void setHardwareKeyBox(const sDeviceParam& values);
    void buildRows(const DiskDriver_Parameter& record);
    const Rows& rowsOf(const NSTableView& tableView) const;
    sDeviceParam settingsValues() const;
    // Writes one value to the shown camera; false without the command.
    bool writeSetting(const char* command, long long value);
    void showFailureDialog();
    // Runs the scene's window modally after `prepare` has had its content;
    // false when the storyboard has no such window.
    bool runDialog(const std::string& identifier, const std::function<void(NSViewController*)>& prepare = {});
    // After every change: the page is rebuilt, the record holds the settings
    // and the camera's configuration file is rewritten.
    void afterChange(const std::string& key, const std::shared_ptr<sDeviceParam>& settings);

    QScrollArea* deviceTableScroll_ = nullptr;
    SettingsRowRules rules_;
    std::string loadedKey_;
};
