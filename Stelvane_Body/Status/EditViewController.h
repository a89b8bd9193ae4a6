#pragma once

#include "Platform/AppKit/NSComboBoxDelegate.h"
#include "Platform/AppKit/NSTextFieldDelegate.h"
#include "Platform/AppKit/NSViewController.h"
#include "Stelvane_Body/Device/StatusModel.h"
#include "Stelvane_Body/Status/EditViewControllerDelegate.h"

#include <memory>
#include <string>

class NSButton;
class NSComboBox;
class NSTextField;
class QCheckBox;
class QLabel;

// The editor of one camera's user label, team-sync group and leader flag. The
// label is checked as it is typed; OK hands the delegate what changed, label
// first, then the group, then the leader, and closes the editor.
class EditViewController : public NSViewController, public NSTextFieldDelegate, public NSComboBoxDelegate {
public:
    explicit EditViewController(StatusModel status);

    QLabel* titleLabel = nullptr;
    QLabel* deviceNameTitleLabel = nullptr;
    NSTextField* deviceNameLabel = nullptr;
    QLabel* teamSyncTitleLabel = nullptr;
    NSComboBox* teamSyncComboBox = nullptr;
    QCheckBox* leaderButton = nullptr;
    NSButton* doneButton = nullptr;
    const StatusModel status;
    std::weak_ptr<EditViewControllerDelegate> delegate;

    void controlTextDidChange(NSTextField& field) override;
    void comboBoxSelectionDidChange(NSComboBox& comboBox) override;
    void doneButtonDidTap();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void makeViews();
    void setupLayout();
    void showLeader();
    void showTeamSync();
    // Whether the label made it to the delegate or needed not to; false keeps the editor open.
    bool handOverLabel(EditViewControllerDelegate* receiver);
    void handOverTeamSync(EditViewControllerDelegate* receiver);
};
