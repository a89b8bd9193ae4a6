/*
 * Builds the device, video and stamp tables for many camera models and compares them with short
 * texts. A test edits the stored settings, then build() looks up the model's command set, lets
 * SettingsPageState::updateFlags take in model, firmware and settings, and hands state and
 * settings to SettingsRowRules::build. rendered() turns a table into one line and find() picks a
 * single row out of it. The state outlives a build and can keep flags from it, which is why tests
 * often reset it with state = {} in between. The closing tests check the pop-up width, the way
 * back from a chosen position to device values, and the flags themselves.
 */
#include "Stelvane_Body/Settings/SettingsRowRules.h"

#include "Simulator/CameraProfile.h"
#include "CameraProtocol/QXRCommand.h"
#include "CameraProtocol/TimeLapseCodec.h"
#include "Stelvane_Body/Settings/SettingOptions.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Seven points a character: "1080P/30FPS" (11) measures 77, inside the 160 minimum.
double measure(const std::string& text) { return 7.0 * static_cast<double>(text.size()); }

// A table as text, a row each: the command without "QXR_", "=" the position
// shown, "/" the number of options; "!" disabled, "~" blank, "+" with the
// image button; "|" a separator.
std::string rendered(const std::vector<SettingsRowRules::Row>& rows) {
    std::ostringstream text;
    for (const auto& row : rows) {
        // The blank goes between entries, not before the first, so a table that opens with a
        // separator begins with "| ", as KV7429's device table does.
        if (!text.str().empty()) text << ' ';
        // Separators leave the loop here, ahead of substr(4), which throws std::out_of_range on a
        // text shorter than four characters.
        if (row.settings.isSeparator()) {
            text << '|';
            continue;
        }
        // Positions count from zero: "RESOLUTION=1/4" is the second of four options. The marks
        // follow in the fixed order "~", "!", "+", so a disabled row with an image button reads
        // "AUTOMODE=0/2!+".
        text << row.identifier().substr(4) << '=' << row.cell.shownIndex << '/' << row.settings.comboxBoxValue.size();
        if (!row.cell.made) text << '~';
        if (!row.cell.enabled) text << '!';
        if (row.cell.imageButtonVisible) text << '+';
    }
    return text.str();
}

// Points into the vector passed in, so a result taken from a temporary table is good until the end
// of that full expression. Null means the table has no such row; tests compare with nullptr to
// prove a row absent and dereference where the row has to be there.
const SettingsRowRules::Row* find(const std::vector<SettingsRowRules::Row>& rows, const std::string& identifier) {
    for (const auto& row : rows)
        if (row.identifier() == identifier) return &row;
    return nullptr;
}

// Every setting reported, time-lapse off.
sDeviceParam typicalSettings() {
    // The values are positions in the option lists, with -1 for a setting the camera doesn't
    // report. STEALTH isn't set here, yet its row is expected in the device table with a single
    // option, "STEALTH=0/1".
    sDeviceParam s;
    s.RESOLUTION = 1;
    s.VIDEOLENGTH = 1;
    // Last position of a four-entry list. A shorter list can't show it, so a model or resolution
    // with fewer buffer options either loses the row or gets a corrected position.
    s.BUFFERLENGTH = 3;
    s.VIDEOSTAMP = 1;
    s.WATERMARK = 1;
    s.VIDEOLOOPRECORD = 1;
    s.TIMEFORMAT = 0;
    s.DATEFORMAT = 2;
    s.MICROPHONE = 1;
    s.LIGHTFREQ = 1;
    s.EIS = 0;
    s.IRSWITCH = 1;
    s.RECORDINGMODE = 0;
    s.DEFAULT_RECORD_STATUS = 0;
    s.VOICE_RECORDING = 1;
    s.VOICE_SAMPLERATE = 1;
    s.TIME_ZONE = 27;
    s.FILEFORMAT = 1;
    s.BUFFERAUDIO = 1;
    s.GPS = 0;
    s.BLUETOOTH = 1;
    s.AUTOMODE = 0;
    s.POWERSAVINGMODE = 0;
    s.POWER_MANAGEMENT = 0;
    s.TIME_LAPSE = 0;
    s.HWKEY_RESET = 1;
    return s;
}

class SettingsRowRulesTest : public ::testing::Test {
protected:
    // Runs once, ahead of the suite's first test, so the command sets are in place before build()
    // asks for one.
    static void SetUpTestSuite() { QXRCommand::rebuildCommandCache(); }

    // The tables of a camera of the profile's model and command set.
    SettingsRowRules::Tables build(const std::string& model, const std::string& firmware) {
        // With no dictionary for the profile's command set, the fixture keeps the one it has:
        // empty in a new test, otherwise that of the previous build.
        commands = QXRCommand::commandDictionary(CameraProfile::named(model).commandSetName()).value_or(commands);
        return buildWith(model, firmware);
    }
    SettingsRowRules::Tables buildWith(const std::string& model, const std::string& firmware) {
        // The flags have to be current before the rules run, because build() gets them through
        // state. A test that needs a flag different from what the settings say has to make these
        // two calls itself and change the flag between them.
        state.updateFlags(model, firmware, &settings);
        return rules.build(state, {model, firmware, commands, settings, locked});
    }

    // GoogleTest makes a new fixture for each test, so changes to these members don't reach the
    // next test. Within one test they stay: settings changed for one build still hold in the next.
    SettingsRowRules rules{measure};
    SettingsPageState state;
    sDeviceParam settings = typicalSettings();
    CommandDictionary commands;
    bool locked = false;
};

using List = SettingOptions::List;

// One model with the expected text of each table. The resolution options are compared entry by
// entry as well, since the text gives just their number: KV7482 and KV7488 both show
// "RESOLUTION=1/5" but have different lists.
struct ModelCase {
    const char* model;
    std::string device;
    std::string video;
    std::string stamp;
    List resolutionOptions;
};

// The rows of every model with its profile's firmware and command set, all
// settings reported (resolution 1, buffer length 3, time-lapse off).
TEST_F(SettingsRowRulesTest, EachModelGetsItsRowsListsAndPositions) {
    const std::string plainDevice =
        "TIME_ZONE=27/39 SYNCTIME=0/1 GPS=0/2 BLUETOOTH=1/2 | STEALTH=0/1 LIGHTFREQ=1/2 | VOICE_RECORDING=1/2 "
        "VOICE_SAMPLERATE=1/5";
    // Puts the video rows in their expected order. An empty buffer text drops the row together
    // with its leading blank, so the result still matches rendered() exactly.
    const auto video = [](const std::string& resolution, const std::string& recordingMode,
                          const std::string& buffer) {
        return resolution + " EIS=0/2 VIDEOLENGTH=1/3 VIDEOLOOPRECORD=1/2 FILEFORMAT=1/2 | MICROPHONE=1/2 " +
               recordingMode + (buffer.empty() ? "" : " " + buffer) + " BUFFERAUDIO=1/2";
    };
    const std::string stamp = "VIDEOSTAMP=1/2 DATEFORMAT=2/3 TIMEFORMAT=0/2 WATERMARK=1/2";
    const std::string mode = "RECORDINGMODE=0/2";
    // KV7488, KV7489 and KV7434 are expected with this row in the place where the other models
    // have RECORDINGMODE.
    const std::string status = "DEFAULT_RECORD_STATUS=0/2";
    const std::string buffer4 = "BUFFERLENGTH=3/4";
    const List plain = SettingOptions::resolutionOptions();
    const ModelCase cases[] = {
        {"QXRAL", plainDevice, video("RESOLUTION=1/2", mode, buffer4), stamp, plain},
        {"QXRDU", plainDevice, video("RESOLUTION=1/2", mode, buffer4), stamp, plain},
        {"QXRIS", plainDevice, video("RESOLUTION=1/2", mode, buffer4), stamp, plain},
        {"QXRALW", plainDevice, video("RESOLUTION=1/2", mode, buffer4), stamp, plain},
        {"QXREMV", plainDevice, video("RESOLUTION=1/3", mode, buffer4), stamp, SettingOptions::resolution480Options()},
        {"QXRKEV", plainDevice, video("RESOLUTION=1/3", mode, buffer4), stamp, SettingOptions::resolution480Options()},
        {"KV7472", plainDevice, video("RESOLUTION=1/3", mode, buffer4), stamp, SettingOptions::resolution480Options()},
        {"KV7476", plainDevice, video("RESOLUTION=1/3", mode, buffer4), stamp, SettingOptions::resolution480Options()},
        {"KV7426", plainDevice, video("RESOLUTION=1/4", mode, buffer4), stamp, SettingOptions::resolutionFpsOptions()},
        {"KV7428", plainDevice, video("RESOLUTION=1/4", mode, buffer4), stamp, SettingOptions::resolutionFpsOptions()},
        // Its buffer list has two entries, so a stored 3 gives no row.
        {"KV7429", "| " + plainDevice.substr(0, plainDevice.find(" |")) + " POWER_MANAGEMENT=0/2" +
                       plainDevice.substr(plainDevice.find(" |")),
         video("RESOLUTION=1/4", mode, ""), stamp, SettingOptions::resolutionFpsOptions()},
        {"KV7482", plainDevice, video("RESOLUTION=1/5", mode, buffer4), stamp, SettingOptions::resolutionFps480Options()},
        {"KV7486", plainDevice, video("RESOLUTION=1/5", mode, buffer4), stamp, SettingOptions::resolutionFps480Options()},
        {"KV7488", plainDevice, video("RESOLUTION=1/5", status, buffer4), stamp,
         SettingOptions::resolution1440Fps480Options()},
        {"KV7489", plainDevice, video("RESOLUTION=1/5", status, buffer4), stamp,
         SettingOptions::resolution1440Fps480Options()},
        {"KV7434", plainDevice, video("RESOLUTION=1/4", status, buffer4), stamp, SettingOptions::resolution1440Options()},
        // Auto mode and power saving; at 1440P/30FPS the buffer is cut to 60 seconds.
        {"KV7454", plainDevice, "AUTOMODE=0/2+ " + video("RESOLUTION=1/6", mode, "BUFFERLENGTH=1/2"), stamp,
         SettingOptions::resolutionOptionTitles()},
        {"KV7452", plainDevice, "AUTOMODE=0/2+ " + video("RESOLUTION=1/6", mode, "BUFFERLENGTH=1/2"), stamp,
         SettingOptions::resolutionOptionTitles()},
    };
    // A model dropped from the list by accident fails here instead of quietly going untested.
    ASSERT_EQ(std::size(cases), 18u);
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.model);
        // updateFlags can leave the auto mode flags of an earlier camera standing, so each model
        // starts from an empty state.
        state = {};
        const auto tables = build(c.model, CameraProfile::named(c.model).firmware);
        EXPECT_EQ(rendered(tables.device), c.device);
        EXPECT_EQ(rendered(tables.video), c.video);
        EXPECT_EQ(rendered(tables.stamp), c.stamp);
        EXPECT_EQ(find(tables.video, "QXR_RESOLUTION")->settings.comboxBoxValue, c.resolutionOptions);
    }
}

TEST_F(SettingsRowRulesTest, TitlesEndInABlankAndAColonAndSeparatorsAreBlank) {
    const auto tables = build("KV7488", "1.0.3");
    EXPECT_EQ(tables.device[0].settings.settingTitle, "Time Zone :");
    EXPECT_EQ(tables.device[0].settings.comboxBoxValue[27], "UTC+08:00");
    // Index 4 follows the rows TIME_ZONE, SYNCTIME, GPS and BLUETOOTH. The position relies on all
    // four being reported.
    const auto& separator = tables.device[4];
    EXPECT_EQ(separator.settings, (Settings{"", {"separator"}, 0, "", 0}));
    EXPECT_FALSE(separator.cell.made);
}

TEST_F(SettingsRowRulesTest, UnreportedValuesAndValuesBeyondTheListGiveNoRow) {
    settings.GPS = -1;
    settings.BLUETOOTH = -1;
    // The list has two entries, positions 0 and 1, so 2 is the first value past its end.
    settings.FILEFORMAT = 2;
    const auto tables = build("KV7488", "1.0.3");
    // 32 characters reach just to the first letter of STEALTH. That is enough to show that GPS and
    // BLUETOOTH are gone while the separator after them stays.
    EXPECT_EQ(rendered(tables.device).substr(0, 32), "TIME_ZONE=27/39 SYNCTIME=0/1 | S");
    EXPECT_EQ(find(tables.video, "QXR_FILEFORMAT"), nullptr);
}

TEST_F(SettingsRowRulesTest, KV7429InTimeLapseModeKeepsTheScheduleRowsOnly) {
    // Sets the first day and leaves the other six false. The encoded schedule replaces the 0 that
    // stands for time-lapse off.
    const bool days[7] = {true};
    settings.TIME_LAPSE = encodeTimeLapseSetting(8, 18, days, 4);
    const auto tables = build("KV7429", "1.0.5");
    // Compared with the same model without a schedule, STEALTH, POWER_MANAGEMENT and both voice
    // rows are gone and TIME_LAPSE is new. The stamp table loses WATERMARK.
    EXPECT_EQ(rendered(tables.device),
              "| TIME_ZONE=27/39 SYNCTIME=0/1 GPS=0/2 BLUETOOTH=1/2 TIME_LAPSE=0/1 | LIGHTFREQ=1/2");
    EXPECT_EQ(rendered(tables.stamp), "VIDEOSTAMP=1/2 DATEFORMAT=2/3 TIMEFORMAT=0/2");

    state = {};
    const auto kpa = build("KV7429", "1.0.5I0919");
    // Cuts at the last group. The schedule is still set, but with this firmware text
    // VOICE_SAMPLERATE stays beside LIGHTFREQ.
    EXPECT_EQ(rendered(kpa.device).substr(rendered(kpa.device).rfind("LIGHT")), "LIGHTFREQ=1/2 VOICE_SAMPLERATE=1/5");
}

TEST_F(SettingsRowRulesTest, KV7429WithImageStabilizationOn) {
    settings.EIS = 1;
    settings.RESOLUTION = 3;
    auto tables = build("KV7429", "1.0.5");
    // Power management shows OFF and cannot be changed; the short list shows 720P/30FPS.
    EXPECT_EQ(rendered({*find(tables.device, "QXR_POWER_MANAGEMENT")}), "POWER_MANAGEMENT=0/2!");
    // The short list stands for other device values than its positions: 0 is resolution 1 and 1 is
    // resolution 3. The stored 3 therefore shows at position 1.
    // SettingsRowRules::resolutionDeviceValue makes the same step backwards.
    const auto* resolution = find(tables.video, "QXR_RESOLUTION");
    EXPECT_EQ(resolution->settings.comboxBoxValue, SettingOptions::resolutionFps30Options());
    EXPECT_EQ(resolution->cell.shownIndex, 1);
    // Copying one row into a one-element vector lets rendered() check position, number of options
    // and marks in a single comparison.
    EXPECT_EQ(rendered({*find(tables.video, "QXR_EIS")}), "EIS=1/2");

    settings.RESOLUTION = 2;  // 720P/60FPS is none of the short list
    state = {};
    tables = build("KV7429", "1.0.5");
    EXPECT_EQ(find(tables.video, "QXR_RESOLUTION"), nullptr);
}

TEST_F(SettingsRowRulesTest, KV7429PowerManagementOnTurnsImageStabilizationOffAndTheScheduleButtonOff) {
    settings.POWER_MANAGEMENT = 1;
    settings.EIS = 1;
    settings.RESOLUTION = 0;
    settings.BUFFERLENGTH = 1;
    // The two calls stand apart here so that isEISOn can be overwritten between them; the build()
    // helper would run updateFlags again. The commands are still an empty dictionary, and the EIS
    // and BUFFERLENGTH rows are expected all the same.
    state.updateFlags("KV7429", "1.0.5", &settings);
    state.isEISOn = false;  // as the page knows it once power management switched it off
    const auto tables = rules.build(state, {"KV7429", "1.0.5", commands, settings, false});
    // The stored EIS is 1, yet the row shows position 0: the flag in state decides, not the
    // setting.
    EXPECT_EQ(rendered({*find(tables.video, "QXR_EIS")}), "EIS=0/2!");
    // At resolution 0 the buffer cannot be changed.
    EXPECT_EQ(rendered({*find(tables.video, "QXR_BUFFERLENGTH")}), "BUFFERLENGTH=1/2!");
}

TEST_F(SettingsRowRulesTest, SnapshotButtonBlock) {
    // voice is the stored VOICE_RECORDING, with -1 for not reported. The other settings are the
    // same in every case, IRSWITCH=1 and VOICE_SAMPLERATE=1 among them, so differences come from
    // model, firmware and voice.
    struct Case {
        const char* model;
        std::int64_t voice;
        const char* firmware;
        std::string rows;  // the device table after Light Frequency
    };
    // On KV7488 the stored voice value decides the partner row: 0 brings IRSWITCH, 1 brings
    // VOICE_SAMPLERATE, and -1 drops VOICE_RECORDING but shows both others. The I0919 firmware
    // leaves VOICE_SAMPLERATE alone, even with 0 stored.
    const Case cases[] = {
        {"QXRDU", 0, "1.6.05", "VOICE_RECORDING=0/2"},
        {"QXRDU", 1, "1.6.05", "VOICE_RECORDING=1/2 VOICE_SAMPLERATE=1/5"},
        {"QXRIS", 1, "1.3.20", "VOICE_RECORDING=1/2 VOICE_SAMPLERATE=1/5"},
        {"KV7488", 0, "1.0.3", "VOICE_RECORDING=0/2 IRSWITCH=1/2"},
        {"KV7488", 1, "1.0.3", "VOICE_RECORDING=1/2 VOICE_SAMPLERATE=1/5"},
        {"KV7488", -1, "1.0.3", "IRSWITCH=1/2 VOICE_SAMPLERATE=1/5"},
        {"KV7488", 0, "1.0.3I0919", "VOICE_SAMPLERATE=1/5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.voice) + " " + c.firmware);
        state = {};
        settings.VOICE_RECORDING = c.voice;
        const std::string device = rendered(build(c.model, c.firmware).device);
        // The last separator stands before this block, so everything after "| " is the part under
        // test.
        EXPECT_EQ(device.substr(device.rfind("| ") + 2), c.rows);
    }
    settings.VOICE_RECORDING = 0;
    // The text "0/2" can't tell one two-entry list from another, so the options themselves are
    // compared.
    EXPECT_EQ(find(build("QXRDU", "1.6.05").device, "QXR_VOICE_RECORDING")->settings.comboxBoxValue,
              SettingOptions::snapshotButtonWifiOptions());
}

TEST_F(SettingsRowRulesTest, CustomerEditionsOfferAFourthVideoLength) {
    for (const char* firmware : {"1.0.3I0919", "1.0.3I0823"}) {
        state = {};
        // back() is the entry past the usual three, so the check covers its text and its place at
        // the end.
        EXPECT_EQ(find(build("KV7488", firmware).video, "QXR_VIDEOLENGTH")->settings.comboxBoxValue.back(),
                  "20 " + LocalizedString::Str::text("mins"));
    }
    // The state still comes from the I0823 build; the plain firmware text has to bring back three
    // entries without a reset.
    EXPECT_EQ(find(build("KV7488", "1.0.3").video, "QXR_VIDEOLENGTH")->settings.comboxBoxValue.size(), 3u);
}

TEST_F(SettingsRowRulesTest, BufferLengthCorrections) {
    // corrected is the position to use in place of a stored one that lies past the list, empty
    // when the stored one fits. written tells whether the tables also ask for it to be written.
    struct Case {
        const char* model;
        const char* firmware;
        std::int64_t resolution;
        std::int64_t stored;
        std::string row;
        std::optional<std::int64_t> corrected;
        bool written;
    };
    // A stored position past the list becomes the last one: KV7434 at resolution 3 has two
    // options, so 3 turns into 1. KV7452 at resolution 2 has three options up to firmware "1.2.1"
    // and four with "1.2.2"; there a correction from 3 to 2 is also marked for writing. KV7429 is
    // different: a stored 3 gives it no row at all.
    const Case cases[] = {
        {"KV7434", "1.0.1", 3, 3, "BUFFERLENGTH=1/2", 1, false},
        {"KV7434", "1.0.1", 1, 3, "BUFFERLENGTH=3/4", std::nullopt, false},
        {"KV7488", "1.0.3", 4, 2, "BUFFERLENGTH=1/2", 1, false},
        {"KV7488", "1.0.3", 0, 1, "BUFFERLENGTH=1/2", std::nullopt, false},
        {"KV7452", "1.2.1", 2, 3, "BUFFERLENGTH=2/3", 2, true},
        {"KV7452", "1.10.0", 2, 3, "BUFFERLENGTH=2/3", 2, true},  // sorts before "1.2.1"
        {"KV7452", "1.2.2", 2, 3, "BUFFERLENGTH=3/4", std::nullopt, false},
        {"KV7452", "1.2.1", 2, 2, "BUFFERLENGTH=2/3", std::nullopt, false},
        {"KV7454", "1.0.2", 0, 2, "BUFFERLENGTH=1/2", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.firmware + " res " + std::to_string(c.resolution));
        state = {};
        settings.RESOLUTION = c.resolution;
        settings.BUFFERLENGTH = c.stored;
        const auto tables = build(c.model, c.firmware);
        EXPECT_EQ(rendered({*find(tables.video, "QXR_BUFFERLENGTH")}), c.row);
        EXPECT_EQ(tables.correctedBufferLength, c.corrected);
        EXPECT_EQ(tables.writeBufferLength, c.written);
    }
}

TEST_F(SettingsRowRulesTest, RowsThatFollowEarlierRows) {
    // Recording mode: the two buffering rows stay blank.
    settings.RECORDINGMODE = 1;
    auto tables = build("KV7426", "1.0.2");  // without DEFAULT_RECORD_STATUS
    // The text is compared from MICROPHONE on, the group where one row decides about those below
    // it. Blank rows still carry their position and number of options.
    EXPECT_EQ(rendered(tables.video).substr(rendered(tables.video).find("MICRO")),
              "MICROPHONE=1/2 RECORDINGMODE=1/2 BUFFERLENGTH=3/4~ BUFFERAUDIO=1/2~");
    EXPECT_EQ(state.defaultRecordingModeIndex, 1);
    // RECORDINGMODE goes back to 0, so the blank rows of KV7488 can come from
    // DEFAULT_RECORD_STATUS alone.
    settings.RECORDINGMODE = 0;
    settings.DEFAULT_RECORD_STATUS = 1;
    state = {};
    tables = build("KV7488", "1.0.3");
    EXPECT_EQ(rendered(tables.video).substr(rendered(tables.video).find("MICRO")),
              "MICROPHONE=1/2 DEFAULT_RECORD_STATUS=1/2 BUFFERLENGTH=3/4~ BUFFERAUDIO=1/2~");

    // Microphone off: buffering audio shows OFF and is disabled.
    settings.DEFAULT_RECORD_STATUS = 0;
    settings.MICROPHONE = 0;
    settings.VIDEOSTAMP = 0;
    state = {};
    tables = build("KV7488", "1.0.3");
    // BUFFERAUDIO is still stored as 1; the row shows 0 because the microphone is off.
    EXPECT_EQ(rendered({*find(tables.video, "QXR_BUFFERAUDIO")}), "BUFFERAUDIO=0/2!");
    // Video stamp off: watermark OFF and disabled, the formats disabled where they are.
    EXPECT_EQ(rendered(tables.stamp), "VIDEOSTAMP=0/2 DATEFORMAT=2/3! TIMEFORMAT=0/2! WATERMARK=0/2!");
}

TEST_F(SettingsRowRulesTest, ALockedCameraGetsNothingEnabled) {
    locked = true;
    const auto tables = build("KV7488", "1.0.3");
    // Going through pointers avoids copying the tables. Separators are checked too, and the
    // identifier in the message names the row that failed.
    for (const auto* table : {&tables.device, &tables.video, &tables.stamp})
        for (const auto& row : *table) EXPECT_FALSE(row.cell.enabled) << row.identifier();
}

TEST_F(SettingsRowRulesTest, KV7454WithAutoModeOn) {
    settings.AUTOMODE = 1;
    settings.EIS = 0;
    settings.RESOLUTION = 0;
    auto tables = build("KV7454", "1.0.10");
    // Auto mode overrides what is stored: resolution 0 shows as 1, video length 1 as 0 and
    // recording mode 0 as 1, all disabled. With recording mode at 1 the two buffering rows are
    // blank, and the stored buffer length 3 is cut to 1, the last of two.
    EXPECT_EQ(rendered(tables.video),
              "AUTOMODE=1/2+ RESOLUTION=1/4! EIS=0/1! VIDEOLENGTH=0/3! VIDEOLOOPRECORD=1/2 FILEFORMAT=1/2 | "
              "MICROPHONE=1/2 RECORDINGMODE=1/2! BUFFERLENGTH=1/2~ BUFFERAUDIO=1/2~");
    EXPECT_EQ(find(tables.video, "QXR_EIS")->settings.comboxBoxValue, SettingOptions::imageStabilizationAutoOptions());
    EXPECT_EQ(find(tables.video, "QXR_RESOLUTION")->settings.comboxBoxValue[1], "1440P/30FPS");

    settings.EIS = 1;  // the "Auto" list has one entry
    state = {};
    EXPECT_EQ(find(build("KV7454", "1.0.10").video, "QXR_EIS"), nullptr);

    // "1.0.0" itself does not sort after "1.0.0": no auto mode.
    state = {};
    // Versions are compared as text: "1.0.10" sorts after "1.0.0" because "1" comes after "0" in
    // the fifth character.
    EXPECT_EQ(find(build("KV7454", "1.0.0").video, "QXR_AUTOMODE"), nullptr);
}

TEST_F(SettingsRowRulesTest, KV7454ShowsThePowerSavingResolutions) {
    settings.AUTOMODE = 0;
    settings.POWERSAVINGMODE = 1;
    settings.RESOLUTION = 2;
    const auto tables = build("KV7454", "1.0.10");
    const auto* resolution = find(tables.video, "QXR_RESOLUTION");
    // Position 3 stands for resolution 2 together with power saving; without power saving the same
    // resolution is position 2.
    EXPECT_EQ(resolution->cell.shownIndex, 3);
    EXPECT_EQ(resolution->settings.comboxBoxValue[3], "1080P/30FPS (Power Saving)");
    // Power saving keeps auto mode and image stabilisation off.
    EXPECT_EQ(rendered({*find(tables.video, "QXR_AUTOMODE"), *find(tables.video, "QXR_EIS")}), "AUTOMODE=0/2!+ EIS=0/2!");
}

TEST_F(SettingsRowRulesTest, KV7454WithoutTheSwitchAndImageStabilizationOnShowsTheShortListMapped) {
    settings.EIS = 1;
    settings.RESOLUTION = 1;
    const auto tables = build("KV7454", "1.0.0");
    const auto* resolution = find(tables.video, "QXR_RESOLUTION");
    // Firmware "1.0.0" has no auto mode, so image stabilization alone shortens the list. Its
    // position 0 stands for resolution 1, which is why the stored 1 shows as 0.
    EXPECT_EQ(resolution->settings.comboxBoxValue, SettingOptions::resolution1440Fps30Options());
    EXPECT_EQ(resolution->cell.shownIndex, 0);
    EXPECT_EQ(find(tables.video, "QXR_EIS")->settings.comboxBoxValue, SettingOptions::imageStabilizationOptions());
}

TEST_F(SettingsRowRulesTest, PopUpsAreAtLeast160PointsElse30WiderThanTheirChoice) {
    // "a" needs 100 + 30 = 130, below the minimum, so 160 holds. "b" needs 150 + 30 = 180 and gets
    // it.
    const SettingsRowRules fixed([](const std::string& text) { return text == "a" ? 100.0 : 150.0; });
    EXPECT_EQ(fixed.contentWidth("a"), 160);
    EXPECT_EQ(fixed.contentWidth("b"), 180);
}

TEST(ResolutionDeviceValue, MapsTheChosenPositionBack) {
    // powerSaving is empty where the camera can't switch modes, which is different from 0: then
    // there is no power saving value to go with the resolution.
    struct Case {
        const char* model;
        bool canSwitch;
        bool eis;
        int position;
        std::int64_t resolution;
        std::optional<std::int64_t> powerSaving;
    };
    // With the switch and stabilization off, resolutions 2 and 3 take two positions each: 2 and 3
    // both give resolution 2, the latter with power saving 1, and 4 and 5 do the same for
    // resolution 3. Position 6, past the six options, comes back unchanged. The short lists shift
    // by one on KV7454 and KV7452, while on KV7429 position 1 gives 3.
    const Case cases[] = {
        {"KV7429", false, true, 0, 1, std::nullopt},  {"KV7429", false, true, 1, 3, std::nullopt},
        {"KV7429", false, true, 2, 2, std::nullopt},  {"KV7429", false, false, 2, 2, std::nullopt},
        {"KV7454", true, true, 0, 1, 0},              {"KV7454", true, true, 1, 2, 0},
        {"KV7452", true, false, 0, 0, 0},             {"KV7452", true, false, 1, 1, 0},
        {"KV7452", true, false, 2, 2, 0},             {"KV7452", true, false, 3, 2, 1},
        {"KV7452", true, false, 4, 3, 0},             {"KV7452", true, false, 5, 3, 1},
        {"KV7452", true, false, 6, 6, 0},             {"KV7454", false, false, 3, 3, std::nullopt},
        {"KV7454", false, true, 0, 1, std::nullopt},  {"KV7452", false, true, 1, 2, std::nullopt},
        {"KV7488", false, false, 4, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " position " + std::to_string(c.position));
        SettingsPageState state;
        // The flags are set by hand, without updateFlags, so the mapping is tested apart from
        // model and firmware parsing. std::string makes the comparison go by characters; two const
        // char pointers would compare addresses.
        state.isKV7429 = std::string(c.model) == "KV7429";
        state.isKV7454 = std::string(c.model) == "KV7454";
        state.isKV7452 = std::string(c.model) == "KV7452";
        state.canSwitchAutoModeOrPowerSavingMode = c.canSwitch;
        state.isEISOn = c.eis;
        const auto value = SettingsRowRules::resolutionDeviceValue(state, c.position);
        EXPECT_EQ(value.resolution, c.resolution);
        EXPECT_EQ(value.powerSavingMode, c.powerSaving);
    }
}

TEST(SettingsPageState, FlagsComeFromTheModelAndFirmwareTexts) {
    SettingsPageState state;
    sDeviceParam settings;
    settings.AUTOMODE = 1;
    settings.POWERSAVINGMODE = 0;
    settings.TIME_LAPSE = 0x7F01;
    state.updateFlags("KV7454", "1.0.10I0823", &settings);
    EXPECT_TRUE(state.isKV7454);
    EXPECT_TRUE(state.canSwitchAutoModeOrPowerSavingMode);
    EXPECT_TRUE(state.isMRT);
    EXPECT_FALSE(state.isKPA);
    // The flag is an optional, so this fails for an unknown mode as well as for one that is off.
    EXPECT_EQ(state.isAutoModeOn, true);
    EXPECT_TRUE(state.isTimeLapseOn());

    // A camera without the modes keeps the earlier ones until the page forgets them.
    sDeviceParam other;
    state.updateFlags("KV7452", "1.0.0", &other);
    EXPECT_TRUE(state.canSwitchAutoModeOrPowerSavingMode);
    EXPECT_EQ(state.isAutoModeOn, true);
    state.forgetCamera();
    // After forgetCamera the mode is unknown rather than off, so the next camera can't inherit it.
    EXPECT_FALSE(state.isAutoModeOn.has_value());
    EXPECT_FALSE(state.timeLapseSettingModel.has_value());
    EXPECT_FALSE(state.isTimeLapseOn());  // no schedule: nothing to record by
}

}  // namespace
