/*
 * Checks what follows when an option is picked on a camera's settings page: which commands are
 * sent, what is reported, which values are stored and when the rows are rebuilt. The fixture
 * replaces all outward calls with lambdas that append to one log, so a single comparison proves
 * both content and order. A test loads a model's command set, prepares the settings, optionally
 * names commands to refuse, and then makes the change. Several cases show one choice leading to
 * further writes, such as a resolution that brings its power saving mode along.
 */
#include "Stelvane_Body/Settings/SettingChange.h"

#include "CameraProtocol/QXRCommand.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Strings = std::vector<std::string>;

// A camera behind fake ports: every command, event, dialog and rebuild in order.
class SettingChangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QXRCommand::rebuildCommandCache(); }

    // Has to come before the first change, since it supplies the commands and computes the page's
    // flags. The flags reflect the settings at this moment; a test that alters relevant settings
    // afterwards calls updateFlags again.
    void use(const std::string& model, const std::string& set, const std::string& firmware = "1.0.3") {
        this->model = model;
        commands = QXRCommand::commandDictionary(set).value();
        state.updateFlags(model, firmware, &settings);
    }
    // Searches the set backwards from code to name. Names without the \"QXR_\" prefix are passed
    // over, and the prefix is cut off for the log.
    std::string nameOf(std::uint8_t code) const {
        for (const auto& [name, value] : commands)
            if (value == code && name.starts_with("QXR_")) return name.substr(4);
        return "?";
    }
    bool send(std::uint8_t code, long long value, const char* form) {
        const std::string name = nameOf(code);
        // Logged before the refusal is looked up, so a refused command appears in the log as well.
        log.push_back(name + form + std::to_string(value));
        return !refused.contains(name);
    }
    void change(int index, const std::string& identifier, const std::string& title = "") {
        // The lambdas follow the order of the ports: plain value, time zone, event, failure
        // dialog, rebuilding of the rows. The two kinds of write leave different marks in the log,
        // \"=\" and \" zone \", so a test can tell which port was used.
        SettingChange::Ports ports{
            [this](const std::string& uid, std::uint8_t code, long long value) {
                EXPECT_EQ(uid, "UID1");
                return send(code, value, "=");
            },
            [this](const std::string&, std::uint8_t code, long long raw) { return send(code, raw, " zone "); },
            [this](const std::string& name, const SettingChange::Parameters& p) {
                log.push_back(name + " \"" + p.at("action") + "\" \"" + p.at("label") + "\"");
            },
            [this] { log.push_back("Fail dialog"); },
            [this] { log.push_back("closing"); },
        };
        // Settings are read as a copy and changed through the second function, so a copy taken
        // before a change does not show it.
        SettingChange::Camera camera{"UID1", model, commands, [this] { return settings; },
                                     [this](const std::function<void(sDeviceParam&)>& f) { f(settings); }};
        // A new object is made for each change; whatever must last from one to the next is kept in
        // the settings and the page state.
        SettingChange(ports, camera, state).popUpButtonDidChange(index, identifier, title);
    }

    std::string model;
    CommandDictionary commands;
    sDeviceParam settings;
    SettingsPageState state;
    // Commands the camera turns down, written without their \"QXR_\" prefix, as nameOf returns
    // them.
    std::set<std::string> refused;
    Strings log;
};

TEST_F(SettingChangeTest, TheCurrentOptionSendsNothingButTheRowsAreRebuilt) {
    use("KV7488", "KV7488Cmd_1");
    settings.TIMEFORMAT = 1;
    change(1, "QXR_TIMEFORMAT", "AM/PM");
    EXPECT_EQ(log, (Strings{"closing"}));
}

TEST_F(SettingChangeTest, AnAcceptedWriteIsReportedAndStored) {
    use("KV7488", "KV7488Cmd_1");
    settings.TIMEFORMAT = 0;
    settings.VIDEOLENGTH = 0;
    change(1, "QXR_TIMEFORMAT", "AM/PM");
    change(3, "QXR_VIDEOLENGTH", "20 min");  // a fourth length has no case name
    // The event joins the row's name and the case name with a blank. For the unnamed fourth length
    // the blank remains at the end, yet the value 3 is sent and stored like any other.
    EXPECT_EQ(log, (Strings{"TIMEFORMAT=1", "Settings \"Time Format Format_AMPM\" \"KV7488\"", "closing",
                            "VIDEOLENGTH=3", "Settings \"Video Length \" \"KV7488\"", "closing"}));
    EXPECT_EQ(settings.TIMEFORMAT, 1);
    EXPECT_EQ(settings.VIDEOLENGTH, 3);
}

TEST_F(SettingChangeTest, ARefusedWriteKeepsTheOldValueAndShowsTheFailure) {
    use("KV7488", "KV7488Cmd_1");
    settings.MICROPHONE = 1;
    refused = {"MICROPHONE"};
    change(0, "QXR_MICROPHONE", "OFF");
    // The failure is reported before the dialog, and the rows are rebuilt in any case, which puts
    // the old option back on show.
    EXPECT_EQ(log, (Strings{"MICROPHONE=0", "Settings_Failed \"Microphone DISABLE\" \"KV7488\"", "Fail dialog",
                            "closing"}));
    EXPECT_EQ(settings.MICROPHONE, 1);
}

TEST_F(SettingChangeTest, AMissingCommandFailsWithTheTextsItsRowReports) {
    use("KV7488", "KV7488Cmd_1");
    ASSERT_FALSE(commands.contains("QXR_GPS"));
    change(1, "QXR_GPS", "ON");
    commands.erase("QXR_BLUETOOTH");
    settings.BLUETOOTH = 0;
    change(1, "QXR_BLUETOOTH", "ON");
    commands.erase("QXR_DEFAULT_RECORD_STATUS");
    change(1, "QXR_DEFAULT_RECORD_STATUS", "Recording mode");
    change(0, "QXR_NO_SUCH_ROW", "x");
    // No command is logged, so nothing was sent. The rows differ in what they report: nothing for
    // GPS and for an unknown row, action and model for Bluetooth, and the action alone for the
    // default recording mode.
    EXPECT_EQ(log, (Strings{"Settings_Failed \"\" \"\"", "Fail dialog", "closing",
                            "Settings_Failed \"Bluetooth ENABLE\" \"KV7488\"", "Fail dialog", "closing",
                            "Settings_Failed \"Default Recording Mode \" \"\"", "Fail dialog", "closing",
                            "Settings_Failed \"\" \"\"", "Fail dialog", "closing"}));
}

TEST_F(SettingChangeTest, TimeZonesAreSentAsTheirTextAndAutoModeEvenWhenUnchanged) {
    use("KV7454", "KV7454Cmd_1", "1.0.10");
    settings.TIME_ZONE = 14;
    settings.AUTOMODE = 1;
    change(27, "QXR_TIME_ZONE", "UTC+08:00");
    change(1, "QXR_AUTOMODE", "ON");
    // The zone goes through its own port, from 14 to 27. Auto mode is already 1 and is written
    // again, whereas an unchanged time format sends nothing.
    EXPECT_EQ(log, (Strings{"TIME_ZONE zone 27", "Settings \"Time Zone P_08_00\" \"KV7454\"", "closing",
                            "AUTOMODE=1", "Settings \"Auto Mode ENABLE\" \"KV7454\"", "closing"}));
    EXPECT_EQ(settings.TIME_ZONE, 27);
}

TEST_F(SettingChangeTest, APowerSavingResolutionIsWrittenWithItsPowerSavingMode) {
    use("KV7452", "KV7452Cmd_0");
    settings.AUTOMODE = 0;
    settings.POWERSAVINGMODE = 0;
    settings.EIS = 0;
    settings.RESOLUTION = 3;
    // The flags computed inside use() came from the settings before these assignments, so they are
    // brought up to date here.
    state.updateFlags("KV7452", "1.3.0", &settings);
    change(5, "QXR_RESOLUTION", "720P/30FPS (Power Saving)");  // the current resolution, still written
    EXPECT_EQ(log, (Strings{"RESOLUTION=3", "Settings \"Resolution 720P/30FPS (Power Saving)\" \"KV7452\"",
                            "POWERSAVINGMODE=1", "Settings \"Power Saving ENABLE\" \"KV7452\"", "closing"}));
    EXPECT_EQ(settings.POWERSAVINGMODE, 1);

    log.clear();
    refused = {"POWERSAVINGMODE"};
    // Options 4 and 5 share resolution value 3 and differ in power saving, 0 against 1. When the
    // second write is refused, neither an event nor the dialog follows; the rows are just rebuilt.
    change(4, "QXR_RESOLUTION", "720P/30FPS");
    EXPECT_EQ(log, (Strings{"RESOLUTION=3", "Settings \"Resolution 720P/30FPS\" \"KV7452\"", "POWERSAVINGMODE=0",
                            "closing"}));
}

TEST_F(SettingChangeTest, ARefusedResolutionLeavesPowerSavingAsItWas) {
    use("KV7452", "KV7452Cmd_0");
    settings.AUTOMODE = 0;
    settings.POWERSAVINGMODE = 1;
    settings.RESOLUTION = 3;
    state.updateFlags("KV7452", "1.3.0", &settings);
    // The resolution is written first, and its refusal ends the change, so no power saving command
    // appears in the log.
    refused = {"RESOLUTION"};
    change(2, "QXR_RESOLUTION", "1080P/30FPS");
    EXPECT_EQ(settings.POWERSAVINGMODE, 1);
    EXPECT_EQ(settings.RESOLUTION, 3);
    EXPECT_EQ(log, (Strings{"RESOLUTION=2", "Settings_Failed \"Resolution 1080P/30FPS\" \"KV7452\"", "Fail dialog",
                            "closing"}));
}

TEST_F(SettingChangeTest, ImageStabilizationOnAtResolutionZeroSwitchesTheResolutionToo) {
    use("KV7429", "KV7429Cmd_0");
    settings.EIS = 0;
    settings.RESOLUTION = 0;
    settings.BUFFERLENGTH = 1;
    settings.POWER_MANAGEMENT = 0;
    state.updateFlags("KV7429", "1.0.5", &settings);
    change(1, "QXR_EIS", "ON");
    // Switching stabilization on moves resolution 0 to 1, reported by its case name since no title
    // was picked for it. The buffer length is written as 1 and then as 0, and the rows are rebuilt
    // twice.
    EXPECT_EQ(log, (Strings{"EIS=1", "Settings \"Image Stabilization ENABLE\" \"KV7429\"", "RESOLUTION=1",
                            "Settings \"Resolution eis2res_1080p60fps\" \"KV7429\"", "BUFFERLENGTH=1", "closing",
                            "BUFFERLENGTH=0", "POWER_MANAGEMENT=0", "closing"}));
    EXPECT_EQ(settings.RESOLUTION, 1);
    EXPECT_EQ(settings.BUFFERLENGTH, 0);
}

TEST_F(SettingChangeTest, AKV7489ResolutionOtherThan1080P60SwitchesImageStabilizationOff) {
    use("KV7489", "KV7489Cmd_1");
    settings.EIS = 1;
    settings.RESOLUTION = 2;
    change(0, "QXR_RESOLUTION", "1440P/30FPS");
    // Stabilization is switched off by a change of its own, with its own event and rebuilding,
    // before the outer change rebuilds the rows: hence two closings.
    EXPECT_EQ(log, (Strings{"RESOLUTION=0", "Settings \"Resolution 1440P/30FPS\" \"KV7489\"", "EIS=0",
                            "Settings \"Image Stabilization DISABLE\" \"KV7489\"", "closing", "closing"}));
}

TEST_F(SettingChangeTest, PowerManagementOnSwitchesImageStabilizationOff) {
    use("KV7429", "KV7429Cmd_0");
    settings.POWER_MANAGEMENT = 0;
    settings.EIS = 1;
    change(1, "QXR_POWER_MANAGEMENT", "ON");
    // Here stabilization goes off with a bare write, without the event and second rebuilding that
    // the KV7489 resolution change brings.
    EXPECT_EQ(log, (Strings{"POWER_MANAGEMENT=1", "Settings \"Power Management ENABLE\" \"KV7429\"", "EIS=0",
                            "closing"}));
    EXPECT_EQ(settings.EIS, 0);
}

TEST_F(SettingChangeTest, ACustomerEditionsSampleRateTurnsTheSnapshotButtonToAudio) {
    // The longer firmware text is what marks the edition; the other KV7488 tests use the plain
    // \"1.0.3\".
    use("KV7488", "KV7488Cmd_1", "1.0.3I0919");
    settings.VOICE_RECORDING = 0;
    settings.VOICE_SAMPLERATE = 0;
    change(2, "QXR_VOICE_SAMPLERATE", "32000 Hz");
    EXPECT_EQ(log, (Strings{"VOICE_SAMPLERATE=2", "Settings \"Audio Sample Rate SR_32000\" \"KV7488\"", "closing"}));
    // The snapshot button changes in the stored settings alone: the log above holds no command for
    // it.
    EXPECT_EQ(settings.VOICE_RECORDING, 1);
}

TEST_F(SettingChangeTest, TheDefaultRecordingModeIsLeftForTheBufferingRows) {
    use("KV7488", "KV7488Cmd_1");
    settings.DEFAULT_RECORD_STATUS = 0;
    change(1, "QXR_DEFAULT_RECORD_STATUS", "Recording mode");
    // The index is kept in the page state, which outlives the object that handled the change, so
    // other rows can use it later.
    EXPECT_EQ(state.defaultRecordingModeIndex, 1);
    EXPECT_EQ(log[1], "Settings \"Default Recording Mode STATUS_Record\" \"KV7488\"");
}

}  // namespace
