#pragma once

#include "Platform/AppKit/NSTableViewDataSource.h"
#include "Platform/AppKit/NSTableViewDelegate.h"
#include "Platform/AppKit/NSViewController.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/sDeviceParam.h"
#include "Stelvane_Body/Settings/Settings.h"
#include "Stelvane_Body/Settings/TableViewComboBoxDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct DiskDriver_Parameter;
class NSTableView;
class QPushButton;

// The stealth mode dialog: the selected camera's stealth mode, LED
// indicator, buzzer and vibrator as OFF/ON pop-ups. A choice is written to
// the camera at once, one command each; while stealth mode is on, the other
// three show OFF and cannot be changed (their stored values stay as they are).
class StealthModeViewController : public NSViewController,
                                  public NSTableViewDataSource,
                                  public NSTableViewDelegate,
                                  public TableViewComboBoxDelegate {
public:
    // Outlets.
    NSTableView* stealthModeTableView = nullptr;
    QPushButton* buttonOK = nullptr;

    // Set by the opener: the selected camera's unique id (the writes address
    // the camera by this copy), its settings (its record's own instance) and
    // its command dictionary.
    std::string curUID;
    std::shared_ptr<sDeviceParam> deviceParam;
    CommandDictionary cmdDic;

    std::vector<Settings> dataSource;
    bool lockFlag = false;
    int stealthIndex = -1;  // the stealth value shown when its cell was last made

    long numberOfRowsInTableView(NSTableView& tableView) override;
    QWidget* tableViewViewForTableColumn(NSTableView& tableView, NSTableColumn& column, long row) override;
    void popUpButtonDidChange(int index, const std::string& identifier, const std::string& title) override;
    void popUpButtonImageTapped(const std::string&) override {}

    void buttonOK_Click();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    struct ShownCamera {
        std::string key;
        std::shared_ptr<DiskDriver_Parameter> record;
        std::shared_ptr<sDeviceParam> settings;
    };
    // The selected camera's registry key, record and settings, while it is
    // still the camera this dialog was opened for.
    std::optional<ShownCamera> shownCamera() const;
    void buildRows();
    void applyChange(int index, const std::string& identifier);
    void showFailure(const std::string& action, const std::string& label);
    void showFailDialog();
};
