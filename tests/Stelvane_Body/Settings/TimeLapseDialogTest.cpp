/*
 * Checks the dialog for a camera's time-lapse schedule, from the packed word it is opened with to
 * the word that OK sends back. The fixture's open puts a word into the camera's record, lets a
 * list of steps edit the controls, records what is shown and then presses OK or Cancel. Results
 * are read in several places: the controls, the simulated firmware, the record, the settings
 * events and a spy delegate. The last test covers the separate warning dialog and when its
 * closures run.
 */
#include "Stelvane_Body/Settings/TimeLapseViewController.h"

#include "Platform/AppKit/NSPopUpButton.h"
#include "CameraProtocol/TimeLapseCodec.h"
#include "Stelvane_Body/Settings/TimeLapseWarningViewController.h"
#include "Stelvane_Body/Settings/TimeLapseWarningWindowController.h"
#include "Stelvane_Body/Settings/TimeLapseWindowController.h"
#include "Stelvane_Body/Settings/WeekdaySelectorView.h"
#include "Stelvane_Body/Shell/CapsuleButton.h"
#include "tests/Stelvane_Body/Settings/SettingsDialogFixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

using Strings = std::vector<std::string>;

// What the dialog shows: the interval entry, the start and end entries, the
// days that are on ("SMTWTFS" with "-" for off), and the reminders and OK.
struct ShownSchedule {
    long interval;
    long start;
    long end;
    std::string days;
    bool nextDay;
    bool atLeastOneDay;
    bool okEnabled;
    friend bool operator==(const ShownSchedule&, const ShownSchedule&) = default;
};

// Lets a failed comparison print the schedule in words.
std::ostream& operator<<(std::ostream& out, const ShownSchedule& s) {
    return out << "interval " << s.interval << ", " << s.start << "-" << s.end << ", " << s.days << ", next day "
               << s.nextDay << ", at least one day " << s.atLeastOneDay << ", OK " << s.okEnabled;
}

ShownSchedule shownBy(const TimeLapseViewController& dialog) {
    std::string days;
    // Button 0 is Sunday and button 6 is Saturday, the same order as the day arrays given to
    // encodeTimeLapseSetting.
    for (std::size_t day = 0; day < 7; ++day)
        days += dialog.weekdaySelector->buttons[day]->isChecked() ? "SMTWTFS"[day] : '-';
    return {dialog.timeLapseIntervalPopUpButton->indexOfSelectedItem(),
            dialog.startTimePopUpButton->indexOfSelectedItem(),
            dialog.endTimePopUpButton->indexOfSelectedItem(),
            days,
            !dialog.theNextDayReminder->isHidden(),
            !dialog.atLeastOneDayReminder->isHidden(),
            dialog.buttonOK->isEnabled()};
}

// As the user picks an entry.
void pick(NSPopUpButton* popUp, int index) {
    // In Qt, changing the index from code does not emit activated, which stands for a choice by
    // the user. The signal is therefore sent by hand, after the index is set, so that handlers see
    // the new entry.
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
}

class DelegateSpy : public TimeLapseWindowControllerDelegate {
public:
    void timeLapseSettingDidChange() override { ++told; }
    int told = 0;
};

using Step = std::function<void(TimeLapseViewController&)>;

// The index is a position in the pop-up and not the code in the word: the tables below pair entry
// 0 with code 1, entry 1 with code 4 and entry 4 with code 7.
Step interval(int index) { return [=](TimeLapseViewController& d) { pick(d.timeLapseIntervalPopUpButton, index); }; }
Step hours(int start, int end) {
    return [=](TimeLapseViewController& d) {
        pick(d.startTimePopUpButton, start);
        pick(d.endTimePopUpButton, end);
    };
}
Step toggle(std::initializer_list<int> days) {
    // Copied into a vector because the array behind an initializer_list is gone by the time the
    // step runs.
    const std::vector<int> chosen(days);
    return [=](TimeLapseViewController& d) {
        // Each click flips a day, so the result depends on the word the dialog opened with: day 1
        // in a Monday to Friday schedule goes off, day 6 comes on.
        for (int day : chosen) d.weekdaySelector->buttons[static_cast<std::size_t>(day)]->click();
    };
}

// A KV7429, the camera with a time-lapse schedule, and the dialog opened for it.
class TimeLapseDialogTest : public SettingsDialogTest {
protected:
    void SetUp() override {
        SettingsDialogTest::SetUp();
        camera = &plugAndRegister("KV7429");
    }
    // Opens the dialog as the settings page does, over the camera's
    // TIME_LAPSE value, takes the steps and presses OK or Cancel.
    ShownSchedule open(std::int64_t word, const std::vector<Step>& steps, bool pressOK, const std::string& screen = "") {
        const auto settings = recordOf(*camera)->DeviceParam;
        // Only the record is changed here. The simulated camera keeps its own word, which starts
        // at 0x1243E04, until a write reaches it.
        settings->TIME_LAPSE = word;
        ShownSchedule shown{};
        runDialog<TimeLapseViewController>(
            TimeLapseWindowController::kIdentifier,
            [&](TimeLapseViewController& dialog) {
                dialog.curUID = uid;
                // The dialog is given the settings of the record itself, and the tests look there
                // afterwards for the stored word.
                dialog.deviceParam = settings;
                dialog.cmdDic = commandsOf(*camera);
                dialog.delegate = delegate;
            },
            {},
            [&](TimeLapseViewController& dialog, NSWindow& window) {
                for (const Step& step : steps) step(dialog);
                // Read after the steps and before the click, so the result describes the edited
                // controls.
                shown = shownBy(dialog);
                if (!screen.empty()) saveScreen(window, "TimeLapse-" + screen);
                (pressOK ? dialog.buttonOK : dialog.buttonCancle)->click();
            });
        return shown;
    }
    // Asks the simulated firmware directly, so a value that only reached the record cannot pass
    // for a write.
    std::int64_t cameraWord() const { return camera->firmware().settings().setting(EnumSettings::TIME_LAPSE); }

    ProfiledCamera* camera = nullptr;
    std::string uid = CameraProfile::named("KV7429").uid;
    std::shared_ptr<DelegateSpy> delegate = std::make_shared<DelegateSpy>();
};

// The word 0x1243E04 is 18 x 2^20 + 8 x 2^15 + 0x3E x 2^8 + 4: end 18, start 8, day bits 1 to 5
// for Monday to Friday, and interval code 4, shown as entry 1. Codes without an entry, such as 2,
// select -1, and so do the hours 24 and 31. The next-day reminder shows when the end is not later
// than the start, as in 22 to 6 and 9 to 9, but not when neither hour has an entry.
TEST_F(TimeLapseDialogTest, ShowsTheCamerasSchedule) {
    const struct {
        std::int64_t word;
        ShownSchedule shown;
        const char* screen;
    } cases[] = {
        {0x1243E04, {1, 8, 18, "-MTWTF-", false, false, true}, "weekdays"},
        {encodeTimeLapseSetting(22, 6, std::array<bool, 7>{true, false, false, false, false, false, true}, 7),
         {4, 22, 6, "S-----S", true, false, true}, "next-day"},
        {0, {-1, 0, 0, "-------", true, true, false}, "off"},
        {-1, {-1, 0, 0, "-------", true, true, false}, ""},  // not read
        {encodeTimeLapseSetting(9, 9, std::array<bool, 7>{false, true}, 2), {-1, 9, 9, "-M-----", true, false, true}, ""},
        {encodeTimeLapseSetting(24, 31, std::array<bool, 7>{true}, 3), {-1, -1, -1, "S------", false, false, true}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(open(c.word, {}, false, c.screen), c.shown) << std::hex << c.word;
    // Opening and cancelling must send nothing, whichever word was shown.
    EXPECT_TRUE(writes(*camera).empty());
    EXPECT_EQ(delegate->told, 0);
}

// The first row builds 0x7F01 from nothing: hours 0 and 0 add no bits, seven days give 0x7F in the
// second byte, and entry 0 gives code 1. The second row has no steps and is still written. The
// third turns Monday off and Saturday on. In the last two rows the pop-up has no entry for codes 0
// and 2, and the code must come back unchanged instead of being replaced by a listed one.
TEST_F(TimeLapseDialogTest, OKWritesTheEditedScheduleThroughTheCameraAndBack) {
    const struct {
        std::int64_t word;
        std::vector<Step> steps;
        std::uint32_t written;
    } cases[] = {
        {0, {hours(0, 0), toggle({0, 1, 2, 3, 4, 5, 6}), interval(0)}, 0x7F01},
        {0x1243E04, {}, 0x1243E04},
        {0x1243E04, {interval(4), hours(22, 6), toggle({1, 6})}, encodeTimeLapseSetting(22, 6, std::array<bool, 7>{false, false, true, true, true, true, true}, 7)},
        {0, {toggle({3})}, encodeTimeLapseSetting(0, 0, std::array<bool, 7>{false, false, false, true}, 0)},  // stays off
        {encodeTimeLapseSetting(5, 7, std::array<bool, 7>{true}, 2), {}, encodeTimeLapseSetting(5, 7, std::array<bool, 7>{true}, 2)},
    };
    int told = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Forgets the commands of the previous row, so the list below holds just this row's write.
        camera->firmware().clearExchanges();
        open(c.word, c.steps, true);
        EXPECT_EQ(writes(*camera), Strings{"QXR_TIME_LAPSE"});
        EXPECT_EQ(cameraWord(), c.written);
        EXPECT_EQ(recordOf(*camera)->DeviceParam->TIME_LAPSE, c.written);
        EXPECT_EQ(delegate->told, ++told);
        // The event carries the word in decimal, so 0x7F01 appears as 32513.
        EXPECT_EQ(settingsEvents(), Strings{"Settings \"Time Lapse " + std::to_string(c.written) + "\" \"KV7429\""});

        bool success = false;
        // Reads the settings back through the camera's service and compares them decoded, which
        // closes the circle from dialog to camera to record.
        const auto gathered = Device_Info_Setting_Gather(camera->service(), success);
        ASSERT_TRUE(success);
        EXPECT_EQ(decodeTimeLapseSetting(gathered->DeviceParam->TIME_LAPSE), decodeTimeLapseSetting(c.written));
    }
}

// Both openings start from Monday to Friday. The second passes through the state without a day
// before Sunday comes on, so it shows that OK recovers and the reminder goes away again.
TEST_F(TimeLapseDialogTest, EveryDayOffDisablesOKAndOneDayOnEnablesItAgain) {
    EXPECT_EQ(open(0x1243E04, {toggle({1, 2, 3, 4, 5})}, false, "no-day"),
              (ShownSchedule{1, 8, 18, "-------", false, true, false}));
    EXPECT_EQ(open(0x1243E04, {toggle({1, 2, 3, 4, 5, 0})}, false), (ShownSchedule{1, 8, 18, "S------", false, false, true}));
}

TEST_F(TimeLapseDialogTest, CancelWritesNothingAndTellsNobody) {
    // The edits make the dialog differ from the camera, so a write on Cancel would be visible.
    open(0x1243E04, {interval(0), hours(1, 2)}, false);
    EXPECT_TRUE(writes(*camera).empty());
    EXPECT_EQ(cameraWord(), 0x1243E04);
    EXPECT_EQ(delegate->told, 0);
}

TEST_F(TimeLapseDialogTest, FailedWritesAreSilentKeepTheScheduleAndStillTellTheDelegate) {
    ProfiledCamera& other = plugAndRegister("KV7434");
    // Taken once before the rows, as the command table does not change between them.
    const std::uint8_t code = commandsOf(*camera).at("QXR_TIME_LAPSE");
    const std::string cameraUID = uid;
    // The row that unplugs the camera has to stay last, because nothing in the loop plugs it in
    // again.
    const struct {
        const char* name;
        std::function<void()> arrange;
        Step whileOpen;
    } cases[] = {
        {"refused", [&] { camera->camera().script().reject(code); }, {}},
        {"no id", [&] { uid.clear(); }, {}},
        {"no selection", [&] { selectedDeviceIndex = -1; }, {}},
        {"left while open", [] {}, [&](TimeLapseViewController&) { host.unplug(camera->camera()); }},
    };
    int told = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous row arranged, so that each row fails for its own cause alone.
        camera->camera().script().clear();
        uid = cameraUID;
        selectedDeviceIndex = 0;
        c.arrange();
        // Changes the interval from code 4 to code 1, so a record or camera that took the edit
        // would no longer hold 0x1243E04.
        std::vector<Step> steps{interval(0)};
        if (c.whileOpen) steps.push_back(c.whileOpen);
        open(0x1243E04, steps, true);
        EXPECT_EQ(recordOf(*camera)->DeviceParam->TIME_LAPSE, 0x1243E04);
        EXPECT_EQ(cameraWord(), 0x1243E04);
        // The delegate hears of every OK, whether or not the camera took the word, so it cannot
        // read the call as success.
        EXPECT_EQ(delegate->told, ++told);
        EXPECT_EQ(NSApplication::shared().modalWindow(), nullptr);
    }
    EXPECT_TRUE(settingsEvents().empty());
    // With the selected camera refused, gone or not identified, the write must not land on the
    // second one.
    EXPECT_TRUE(writes(other).empty());
}

TEST_F(TimeLapseDialogTest, WithoutTheCommandNothingIsWritten) {
    const auto settings = recordOf(*camera)->DeviceParam;
    runDialog<TimeLapseViewController>(
        TimeLapseWindowController::kIdentifier,
        [&](TimeLapseViewController& dialog) {
            // The command table cmdDic is left unset, which is the one difference from the way
            // open fills the dialog.
            dialog.curUID = uid;
            dialog.deviceParam = settings;
            dialog.delegate = delegate;
        },
        {}, [](TimeLapseViewController& dialog, NSWindow&) { dialog.buttonOK->click(); });
    EXPECT_TRUE(writes(*camera).empty());
    EXPECT_EQ(delegate->told, 1);
}

// OK ends the warning before its closure runs, so the closure may open the
// schedule dialog; Cancel runs its closure while the warning is still up.
TEST_F(TimeLapseDialogTest, TheWarningEndsBeforeItsOKClosureAndAfterItsCancelClosure) {
    for (const bool ok : {true, false}) {
        // Starts empty, so a closure that did not run fails the comparison too.
        std::string seen;
        runDialog<TimeLapseWarningViewController>(
            TimeLapseWarningWindowController::kIdentifier,
            [&](TimeLapseWarningViewController& warning) {
                const auto note = [&](const char* which) {
                    // The closures run after this callback has returned. The text pointer is
                    // therefore copied, while seen belongs to the loop body and outlives the
                    // dialog.
                    return [&seen, which] {
                        seen = std::string(which) + (NSApplication::shared().modalWindow() ? " while up" : " after");
                    };
                };
                warning.clickOKClosure = note("OK");
                warning.clickCancleClosure = note("Cancel");
            },
            {},
            [&](TimeLapseWarningViewController& warning, NSWindow& window) {
                EXPECT_EQ(warning.timeLapseTitle->text(), "Time-Lapse Video");
                EXPECT_EQ(warning.timeLapseWarningMsg->text(),
                          "Switch to Time-lapse?\nSettings limited in Time-lapse mode.");
                saveScreen(window, "TimeLapseWarning");
                (ok ? warning.buttonOK : warning.buttonCancel)->click();
            });
        EXPECT_EQ(seen, ok ? "OK after" : "Cancel while up");
    }
}

}  // namespace
