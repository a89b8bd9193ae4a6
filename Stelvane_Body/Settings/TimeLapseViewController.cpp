/*
 * Builds the schedule dialog in code and runs one edit of a camera's time-lapse schedule. loadView
 * makes the frame, viewDidLoad adds the texts and the schedule controls, and viewWillAppear
 * decodes the stored word into timeLapseSettingModel and shows it. From then on the controls write
 * into that model and call refreshReminders, which sets the two reminders and decides whether OK
 * can be pressed. OK encodes the model into one word again, sends it, and stores it in deviceParam
 * once it is sent.
 */
#include "Stelvane_Body/Settings/TimeLapseViewController.h"

#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSApplication.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSColor.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSPopUpButton.h"
#include "Platform/AppKit/NSWindow.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/TimeLapseCodec.h"
#include "Stelvane_Body/Settings/CameraSettingWrites.h"
#include "Stelvane_Body/Settings/SettingOptions.h"
#include "Stelvane_Body/Settings/WeekdaySelectorView.h"
#include "Stelvane_Body/Shell/CapsuleButton.h"
#include "Stelvane_Body/Shell/Google4Analytics.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Shell/MessageDialogLayout.h"
#include "Stelvane_Body/Shell/QtText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using LocalizedString::Str::text;

const QString kFullWidthColon = QString::fromUtf8("\uFF1A");
const NSColor kReminderRed = NSColor::colorWithRed(150 / 255.0, 0, 20 / 255.0, 1);
// Grey, so that the day buttons that are off still show as buttons.
const NSColor kTimeLapseBackground = NSColor::colorWithRed(236 / 255.0, 236 / 255.0, 236 / 255.0, 1);

QLabel* label(const QString& content, double fontSize, const NSColor& colour = NSColor::blackColor(),
              Qt::Alignment alignment = Qt::AlignCenter) {
    auto* made = new QLabel(content);
    made->setFont(NSFont::systemFontOfSize(fontSize));
    made->setAlignment(alignment);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour.qColor());
    made->setPalette(palette);
    // Hidden reminders keep their place, so nothing moves when they show.
    QSizePolicy policy = made->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    made->setSizePolicy(policy);
    return made;
}

// Items are added in the order of titles, and the handlers rely on it: they take the selected
// index as the hour itself or as a position in timeLapseFirmwareValuesArray.
NSPopUpButton* popUp(const std::vector<std::string>& titles) {
    auto* made = new NSPopUpButton;
    for (const auto& title : titles) made->addItemWithTitle(title);
    return made;
}

// The index of the hour in the hour pop-ups, or -1 (nothing) for no hour of the day.
long hourIndex(int hour) { return hour >= 0 && hour < 24 ? hour : -1; }

}  // namespace

void TimeLapseViewController::loadView() {
    auto* view = new QWidget;
    view->setFixedSize(600, 340);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(0);
    timeLapseTitleTextField = new QLabel;
    timeLapseTitleTextField->setFont(NSFont::boldSystemFontOfSize(16));
    column->addWidget(timeLapseTitleTextField);
    column->addStretch();

    buttonCancle = NSButton::buttonWithTitle("", NSButton::kEscapeKey);
    buttonOK = NSButton::buttonWithTitle("", NSButton::kReturnKey);
    column->addLayout(MessageDialogLayout::buttonRow({buttonCancle, buttonOK}));
    QObject::connect(buttonOK, &QPushButton::clicked, [this] { clickedButtonOk(); });
    QObject::connect(buttonCancle, &QPushButton::clicked, [this] { clickedButtonCancle(); });
    setView(view);
}

void TimeLapseViewController::viewDidLoad() {
    timeLapseTitleTextField->setText(qs(text("Time-Lapse Video")));
    buttonOK->setText(qs(text("OK")));
    buttonCancle->setText(qs(text("Cancel")));
    CALayer::layerFor(*view()).setBackgroundColor(kTimeLapseBackground);
    buildScheduleViews();
    // The weak pointer is checked before the captured this is used, so a click that comes after
    // the controller is gone does nothing. The controller must already be owned by a shared_ptr
    // here, since otherwise the weak pointer is empty and each day click is ignored.
    weekdaySelector->onSelectionChanged = [weak = weak_from_this(), this](int day, bool on) {
        if (!weak.lock()) return;
        timeLapseSettingModel.days.at(static_cast<std::size_t>(day)) = on;
        refreshReminders();
    };
}

// Between the title and the buttons: the interval, the hours and the days.
void TimeLapseViewController::buildScheduleViews() {
    auto* form = new QGridLayout;
    form->setContentsMargins(16, 24, 0, 0);
    form->setHorizontalSpacing(8);

    timeLapseIntervalLabel = label(qs(text("Time-Lapse Interval")) + kFullWidthColon, 14);
    // Option i stands for timeLapseFirmwareValuesArray[i], so the two lists must keep the same
    // order and length.
    timeLapseIntervalPopUpButton = popUp(SettingOptions::timeLapseIntervalOptions());
    timeLapseIntervalPopUpButton->setAction([this](NSPopUpButton& sender) { didChangeTimeLapseInterval(sender); });
    auto* intervalRow = new QHBoxLayout;
    intervalRow->setSpacing(8);
    intervalRow->addWidget(timeLapseIntervalLabel);
    intervalRow->addWidget(timeLapseIntervalPopUpButton, 0, Qt::AlignVCenter);
    intervalRow->addStretch();
    form->addLayout(intervalRow, 0, 0);

    scheduleLabel = label(qs(text("Schedule")) + kFullWidthColon, 14, NSColor::blackColor(), Qt::AlignLeft);
    form->addWidget(scheduleLabel, 1, 0);
    form->setVerticalSpacing(16);

    startTimePopUpButton = popUp(SettingOptions::timeLapseHourOptions());
    endTimePopUpButton = popUp(SettingOptions::timeLapseHourOptions());
    startTimePopUpButton->setAction([this](NSPopUpButton& sender) { didChangeStartTime(sender); });
    endTimePopUpButton->setAction([this](NSPopUpButton& sender) { didChangeEndTime(sender); });
    // Both hour pop-ups hold the same titles and get one width: the start pop-up's natural width,
    // but at least 96. A hint of 80 gives 96, a hint of 110 stays 110. The titles above them use
    // this width too.
    const int hourWidth = std::max(startTimePopUpButton->sizeHint().width(), 96);
    startTimePopUpButton->setFixedWidth(hourWidth);
    endTimePopUpButton->setFixedWidth(hourWidth);
    lineText = label("-", 14);
    lineText->setFixedWidth(10);
    theNextDayReminder = label(qs(text("Next Day")), 12, NSColor::systemBlueColor());
    timeSettingStackView = new QHBoxLayout;
    timeSettingStackView->setSpacing(12);
    // The element type is spelled out because the items are of different classes and need a common
    // base.
    for (QWidget* item : std::initializer_list<QWidget*>{startTimePopUpButton, lineText, endTimePopUpButton})
        timeSettingStackView->addWidget(item, 0, Qt::AlignVCenter);
    timeSettingStackView->addWidget(theNextDayReminder, 0, Qt::AlignVCenter);
    timeSettingStackView->addStretch();

    // Each centred over its pop-up.
    startLabel = label(qs(text("Start")), 12);
    endLabel = label(qs(text("Stop")), 12);
    startLabel->setFixedWidth(hourWidth);
    endLabel->setFixedWidth(hourWidth);
    auto* hourTitles = new QHBoxLayout;
    hourTitles->setSpacing(0);
    hourTitles->addWidget(startLabel);
    // Matches the gap between the pop-ups below: spacing 12, the dash's fixed width 10, spacing
    // 12, so 34 in all. If either value changes there, it must change here, or the stop title no
    // longer sits over its pop-up.
    hourTitles->addSpacing(12 + 10 + 12);
    hourTitles->addWidget(endLabel);
    hourTitles->addStretch();

    auto* hours = new QVBoxLayout;
    hours->setSpacing(6);
    hours->addLayout(hourTitles);
    hours->addLayout(timeSettingStackView);
    hours->setContentsMargins(8, 20, 0, 0);
    form->addLayout(hours, 2, 0);

    weekdaySelector = new WeekdaySelectorView;
    atLeastOneDayReminder = label(qs(text("Please select at least one day.")), 12, kReminderRed, Qt::AlignRight);
    auto* days = new QVBoxLayout;
    days->setContentsMargins(8, 8, 0, 0);
    days->setSpacing(10);
    days->addWidget(weekdaySelector, 0, Qt::AlignLeft);
    days->addWidget(atLeastOneDayReminder, 0, Qt::AlignRight);
    auto* daysRow = new QHBoxLayout;
    daysRow->addLayout(days);
    daysRow->addStretch();
    form->addLayout(daysRow, 3, 0);

    // The cast relies on loadView having given the view a QVBoxLayout. Index 1 lies right after
    // the title and before the stretch, which goes on pushing the buttons to the bottom.
    static_cast<QVBoxLayout*>(view()->layout())->insertLayout(1, form);
}

void TimeLapseViewController::viewWillAppear() {
    // With no deviceParam, or with a negative TIME_LAPSE, the word 0 is decoded instead.
    const std::int64_t word = deviceParam && deviceParam->TIME_LAPSE >= 0 ? deviceParam->TIME_LAPSE : 0;
    timeLapseSettingModel = decodeTimeLapseSetting(word);
    // Reads the model and not the pop-ups or day buttons, so it can run before they are set.
    refreshReminders();
    // Turns the interval code into its position in the pop-up: code 5 is at position 2 of {1, 4,
    // 5, 6, 7}, so the third item is selected. A code outside the list, such as 2, gives -1, and
    // the model keeps it until the user picks an interval.
    const auto code = std::ranges::find(timeLapseFirmwareValuesArray, timeLapseSettingModel.timeLapseInterval);
    timeLapseIntervalPopUpButton->selectItemAtIndex(
        code == timeLapseFirmwareValuesArray.end() ? -1 : code - timeLapseFirmwareValuesArray.begin());
    startTimePopUpButton->selectItemAtIndex(hourIndex(timeLapseSettingModel.startHour));
    endTimePopUpButton->selectItemAtIndex(hourIndex(timeLapseSettingModel.endHour));
    // setChecked does not emit clicked, so filling in the buttons does not call
    // onSelectionChanged.
    for (std::size_t day = 0; day < weekdaySelector->buttons.size(); ++day)
        weekdaySelector->buttons[day]->setChecked(timeLapseSettingModel.days[day]);
}

void TimeLapseViewController::didChangeTimeLapseInterval(NSPopUpButton& sender) {
    const long index = sender.indexOfSelectedItem();
    // An index outside the list, such as -1, leaves the interval as it was.
    if (index >= 0 && index < static_cast<long>(timeLapseFirmwareValuesArray.size()))
        timeLapseSettingModel.timeLapseInterval = timeLapseFirmwareValuesArray[static_cast<std::size_t>(index)];
    refreshReminders();
}

void TimeLapseViewController::didChangeStartTime(NSPopUpButton& sender) {
    // The item's index is the hour, the reverse of hourIndex: item 13 gives startHour 13.
    timeLapseSettingModel.startHour = static_cast<int>(sender.indexOfSelectedItem());
    refreshReminders();
}

void TimeLapseViewController::didChangeEndTime(NSPopUpButton& sender) {
    timeLapseSettingModel.endHour = static_cast<int>(sender.indexOfSelectedItem());
    refreshReminders();
}

// Called after the model is decoded and after each edit. A stop hour that is not later than the
// start falls on the next day: 22 to 6 shows the reminder, and so does 8 to 8, while 8 to 17 hides
// it. With no day chosen OK is disabled, so the dialog cannot send a schedule without days.
void TimeLapseViewController::refreshReminders() {
    const bool anyDay = std::ranges::any_of(timeLapseSettingModel.days, [](bool on) { return on; });
    theNextDayReminder->setVisible(timeLapseSettingModel.startHour >= timeLapseSettingModel.endHour);
    atLeastOneDayReminder->setVisible(!anyDay);
    buttonOK->setEnabled(anyDay);
}

void TimeLapseViewController::clickedButtonOk() {
    // Comes before the delegate is told, so that a delegate reading deviceParam finds the new word
    // if it was sent. The delegate is held weakly and is skipped once it is gone.
    writeSchedule();
    if (const auto told = delegate.lock()) told->timeLapseSettingDidChange();
    closeDialog();
}

void TimeLapseViewController::clickedButtonCancle() { closeDialog(); }

// Gives up before sending when the dictionary has no QXR_TIME_LAPSE command or no device is
// selected. The command goes to curUID; the selected device's record only supplies the model name
// for the analytics label, which is empty when there is no record.
void TimeLapseViewController::writeSchedule() {
    const auto command = cmdDic.find("QXR_TIME_LAPSE");
    if (command == cmdDic.end()) return;
    const TimeLapseSettingModel& model = timeLapseSettingModel;
    const std::uint32_t word =
        encodeTimeLapseSetting(model.startHour, model.endHour, model.days, model.timeLapseInterval);
    const auto selected = selectedDeviceEntry();
    if (!selected) return;
    const auto record = parametersForKey(selected->key());
    const std::string label =
        record ? readFields(*record, [](const DiskDriver_Parameter& fields) { return fields.ModelName.value_or(""); })
               : "";
    // A failed send returns here, so neither the event nor deviceParam reports a word that was not
    // sent.
    if (!CameraSettingWrites::sendSettingValue(curUID, command->second, word)) return;
    Google4Analytics::sendEvent("Settings", {{"action", "Time Lapse " + std::to_string(word)}, {"label", label}});
    // deviceParam points at the record's own data, so the lambda writes through it and has no need
    // of the map it is given.
    if (deviceParam) SNBSD2DevicePar().change([&](DeviceParameterMap&) { deviceParam->TIME_LAPSE = word; });
}

void TimeLapseViewController::closeDialog() {
    window()->close();
    NSApplication::shared().abortModal();
}
