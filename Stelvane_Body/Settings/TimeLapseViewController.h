#pragma once

#include "Platform/AppKit/NSViewController.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/sDeviceParam.h"
#include "CameraProtocol/TimeLapseSettingModel.h"
#include "Stelvane_Body/Settings/TimeLapseWindowControllerDelegate.h"

#include <memory>
#include <string>
#include <vector>

class NSPopUpButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class WeekdaySelectorView;

// The time-lapse schedule dialog: the interval, the start and stop hours and
// the days of the selected camera's schedule. Edits change only the schedule
// held here; OK writes it to the camera with one command, tells the delegate
// and closes; Cancel closes.
class TimeLapseViewController : public NSViewController {
public:
    // Set by the opener.
    std::weak_ptr<TimeLapseWindowControllerDelegate> delegate;
    std::string curUID;
    std::shared_ptr<sDeviceParam> deviceParam;  // the record's own
    CommandDictionary cmdDic;

    // Outlets.
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancle = nullptr;
    QLabel* timeLapseTitleTextField = nullptr;

    // The interval code of each entry of the interval pop-up.
    const std::vector<int> timeLapseFirmwareValuesArray{1, 4, 5, 6, 7};

    QLabel* timeLapseIntervalLabel = nullptr;
    NSPopUpButton* timeLapseIntervalPopUpButton = nullptr;
    QLabel* scheduleLabel = nullptr;
    NSPopUpButton* startTimePopUpButton = nullptr;
    QLabel* lineText = nullptr;
    NSPopUpButton* endTimePopUpButton = nullptr;
    QHBoxLayout* timeSettingStackView = nullptr;
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    QLabel* theNextDayReminder = nullptr;
    WeekdaySelectorView* weekdaySelector = nullptr;
    QLabel* atLeastOneDayReminder = nullptr;

    // The schedule being edited: placeholders until the view is about to show.
    TimeLapseSettingModel timeLapseSettingModel{-1, -1, {}, -1};

    void didChangeTimeLapseInterval(NSPopUpButton& sender);
    void didChangeStartTime(NSPopUpButton& sender);
    void didChangeEndTime(NSPopUpButton& sender);
    void clickedButtonOk();
    void clickedButtonCancle();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void buildScheduleViews();
    void refreshReminders();
    // Silent on every failure: the camera and deviceParam keep what they had.
    void writeSchedule();
    void closeDialog();
};
