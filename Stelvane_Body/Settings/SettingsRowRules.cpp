/*
 * Decides which rows the settings page shows for a camera and how each looks, and turns a picked
 * resolution position back into camera values. A build first appends the device, video and stamp
 * rows, then draws them in that order. Drawing writes positions such as the microphone's into the
 * shared SettingsPageState, where rows drawn later read them, so the order of rows is part of the
 * logic. A stored buffer length that is too long for the resolution is reported in the returned
 * tables; nothing is sent to the camera here.
 */
#include "Stelvane_Body/Settings/SettingsRowRules.h"

#include "Stelvane_Body/Settings/SettingOptions.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <algorithm>
#include <initializer_list>

namespace Str = LocalizedString::Str;

namespace {

using List = SettingOptions::List;

bool isOneOf(const std::string& model, std::initializer_list<const char*> models) {
    return std::ranges::any_of(models, [&](const char* name) { return model == name; });
}

bool isOneOf(std::int64_t value, std::initializer_list<std::int64_t> values) {
    return std::ranges::find(values, value) != values.end();
}

// "Time Zone :": the title, a blank and a colon.
std::string title(const std::string& text) { return text + " :"; }

// The placeholder gives selected index 0 an entry to point at. A row counts as a separator by its
// empty title, not by this text.
const List& separatorOptions() {
    static const List options{"separator"};
    return options;
}

// A mapped position: the value's entry in `map` as (value, position) pairs, else the value.
std::int64_t mapped(std::int64_t value, std::initializer_list<std::pair<std::int64_t, std::int64_t>> map) {
    for (const auto& [from, to] : map)
        if (value == from) return to;
    // Unlisted values pass unchanged and are left to the range check in append. With {{1, 0}, {3,
    // 1}}, 3 becomes 1, while 2 stays 2 and finds no place in a two-entry list.
    return value;
}

}  // namespace

// One build: appends the rows of the three tables, then draws them.
class SettingsRowRules::Builder {
public:
    // Keeps references to its arguments and to the camera's settings, so it must not outlive them.
    // SettingsRowRules::build uses it as a temporary within one call.
    Builder(const SettingsRowRules& rules, SettingsPageState& state, const Camera& camera)
        : rules_(rules), state_(state), camera_(camera), values_(camera.settings) {}

    Tables build() {
        appendDeviceRows();
        appendVideoRows();
        appendStampRows();
        // Drawing waits until all rows are appended, because drawPopUp overwrites
        // isPowerManagementOn, which the choice of the stabilization row reads.
        for (auto* table : {&tables_.device, &tables_.video, &tables_.stamp})
            for (Row& row : *table) draw(row);
        // A member is not moved out implicitly, hence the explicit move. It leaves the builder's
        // tables emptied, so build is good for one call.
        return std::move(tables_);
    }

private:
    enum class Shown { stored, byResolutionRule };

    void append(std::vector<Row>& table, const std::string& text, const List& options, std::int64_t position,
                const std::string& identifier, Shown shown = Shown::stored) {
        // A position outside the list means no row, which is how a setting stored as -1 stays
        // hidden. The check uses the position passed in, before the resolution rule may replace
        // it.
        if (position < 0 || position >= static_cast<std::int64_t>(options.size())) return;
        // The replaced position is not checked again, so resolutionShown has to stay within the
        // list that appendResolutionRow chose: 1 for the four-entry auto-mode list, 0 to 5 for the
        // six titles.
        if (shown == Shown::byResolutionRule) position = resolutionShown(position);
        Row row;
        row.settings = {text.empty() ? "" : title(text), options, static_cast<int>(position), identifier,
                        rules_.contentWidth(options[position])};
        table.push_back(std::move(row));
    }
    void appendSeparator(std::vector<Row>& table) {
        Row row;
        row.settings = {"", separatorOptions(), 0, "", 0};
        table.push_back(std::move(row));
    }

    // The model flag is needed because updateFlags keeps an older schedule when the record reports
    // none; a schedule alone does not prove that this camera records by it.
    bool timeLapseMode() const { return state_.isKV7429 && state_.isTimeLapseOn(); }

    void appendDeviceRows() {
        auto& table = tables_.device;
        if (state_.isKV7429) appendSeparator(table);
        append(table, Str::timeZone(), SettingOptions::timeZoneOptions(), values_.TIME_ZONE, "QXR_TIME_ZONE");
        append(table, Str::syncTimeWithPC(), SettingOptions::syncTimeButtonOptions(), 0, "QXR_SYNCTIME");
        append(table, Str::gps(), SettingOptions::gpsOptions(), values_.GPS, "QXR_GPS");
        append(table, Str::bluetooth(), SettingOptions::bluetoothOptions(), values_.BLUETOOTH, "QXR_BLUETOOTH");
        // Power management and image stabilization exclude each other on this model. With
        // stabilization on, the row is appended at OFF whatever the record holds, and drawPopUp
        // disables it.
        if (state_.isKV7429 && !state_.isTimeLapseOn())
            append(table, Str::powerManagement(), SettingOptions::powerManagementOptions(),
                   state_.isEISOn ? 0 : values_.POWER_MANAGEMENT, "QXR_POWER_MANAGEMENT");
        if (timeLapseMode())
            append(table, Str::timeLapseVideo(), SettingOptions::timeLapseButtonOptions(), 0, "QXR_TIME_LAPSE");
        appendSeparator(table);
        if (!timeLapseMode())
            append(table, Str::deviceAlerts(), SettingOptions::deviceAlertsButtonOptions(), 0, "QXR_STEALTH");
        append(table, Str::lightFrequency(), SettingOptions::lightFrequencyOptions(), values_.LIGHTFREQ,
               "QXR_LIGHTFREQ");
        // In time-lapse mode appendSnapshotRows adds nothing beyond its first two branches, so a
        // separator here could end the table with an empty section.
        if (!timeLapseMode()) appendSeparator(table);
        appendSnapshotRows();
    }

    void appendSnapshotRows() {
        auto& table = tables_.device;
        const std::int64_t voice = values_.VOICE_RECORDING;
        const auto snapshot = [&](const List& options) {
            append(table, Str::snapshotButton(), options, voice, "QXR_VOICE_RECORDING");
        };
        const auto sampleRate = [&] {
            append(table, Str::audioSampleRate(), SettingOptions::audioSampleRateOptions(), values_.VOICE_SAMPLERATE,
                   "QXR_VOICE_SAMPLERATE");
        };
        const auto infrared = [&] {
            append(table, Str::infraredLED(), SettingOptions::infraredLEDOptions(), values_.IRSWITCH, "QXR_IRSWITCH");
        };
        if (isOneOf(camera_.modelName, {"QXRDU", "QXRIS"})) {
            snapshot(SettingOptions::snapshotButtonWifiOptions());
            if (voice != 0) sampleRate();
        } else if (state_.isKPA) {
            // This edition gets the sample rate whatever the button's stored value is, and no row
            // for the button itself.
            sampleRate();
        } else if (!timeLapseMode()) {
            snapshot(SettingOptions::snapshotButtonOptions());
            // The button has one function at a time: 0 brings the infrared row, 1 the sample rate.
            // A value of -1 passes both tests, so both rows are requested although append drops
            // the button's own row.
            if (voice != 1) infrared();
            if (voice != 0) sampleRate();
        }
    }

    void appendVideoRows() {
        auto& table = tables_.video;
        if (state_.canSwitchAutoModeOrPowerSavingMode)
            append(table, Str::autoMode(), SettingOptions::autoModeOptions(), values_.AUTOMODE, "QXR_AUTOMODE");
        appendResolutionRow();
        appendImageStabilizationRow();
        // The longer list only adds position 3, 20 minutes. A stored 3 therefore has a row under
        // the two edition flags and none otherwise.
        append(table, Str::videoLength(),
               state_.isKPA || state_.isMRT ? SettingOptions::videoLengthExtendedOptions()
                                            : SettingOptions::videoLengthOptions(),
               values_.VIDEOLENGTH, "QXR_VIDEOLENGTH");
        append(table, Str::loopRecording(), SettingOptions::loopRecordingOptions(), values_.VIDEOLOOPRECORD,
               "QXR_VIDEOLOOPRECORD");
        append(table, Str::videoFormat(), SettingOptions::videoFormatOptions(), values_.FILEFORMAT, "QXR_FILEFORMAT");
        appendSeparator(table);
        append(table, Str::microphone(), SettingOptions::microphoneOptions(), values_.MICROPHONE, "QXR_MICROPHONE");
        if (camera_.commands.contains("QXR_DEFAULT_RECORD_STATUS")) {
            // drawPopUp has no branch for this identifier, so the index is set here for the buffer
            // rows, which read it while being drawn. It also means auto mode does not force this
            // row.
            state_.defaultRecordingModeIndex = static_cast<int>(values_.DEFAULT_RECORD_STATUS);
            append(table, Str::defaultRecordingMode(), SettingOptions::defaultRecordingModeOptions(),
                   values_.DEFAULT_RECORD_STATUS, "QXR_DEFAULT_RECORD_STATUS");
        } else {
            append(table, Str::defaultRecordingMode(), SettingOptions::defaultRecordingModeOptions(),
                   values_.RECORDINGMODE, "QXR_RECORDINGMODE");
        }
        // bufferLength lowers a stored position that is too long for the resolution; without that,
        // append would find it past the end of the shortened list and drop the row.
        append(table, Str::bufferedVideoLength(), bufferLengthOptions(), bufferLength(), "QXR_BUFFERLENGTH");
        append(table, Str::bufferingRecordingAudio(), SettingOptions::bufferingAudioOptions(), values_.BUFFERAUDIO,
               "QXR_BUFFERAUDIO");
    }

    void appendResolutionRow() {
        const std::string& model = camera_.modelName;
        const std::int64_t resolution = values_.RESOLUTION;
        const auto row = [&](const List& options, std::int64_t position) {
            append(tables_.video, Str::resolution(), options, position, "QXR_RESOLUTION", Shown::byResolutionRule);
        };
        if (isOneOf(model, {"QXREMV", "QXRKEV", "KV7472", "KV7476"})) {
            row(SettingOptions::resolution480Options(), resolution);
        } else if (isOneOf(model, {"KV7426", "KV7428"})) {
            row(SettingOptions::resolutionFpsOptions(), resolution);
        } else if (model == "KV7429") {
            // With stabilization on only the 30FPS entries are offered: camera value 1 becomes
            // position 0 and 3 becomes position 1. resolutionDeviceValue applies the reverse pairs
            // to the user's pick.
            if (state_.isEISOn) row(SettingOptions::resolutionFps30Options(), mapped(resolution, {{1, 0}, {3, 1}}));
            else row(SettingOptions::resolutionFpsOptions(), resolution);
        } else if (isOneOf(model, {"KV7482", "KV7486"})) {
            row(SettingOptions::resolutionFps480Options(), resolution);
        } else if (isOneOf(model, {"KV7488", "KV7489"})) {
            row(SettingOptions::resolution1440Fps480Options(), resolution);
        } else if (model == "KV7434") {
            row(SettingOptions::resolution1440Options(), resolution);
        } else if (isOneOf(model, {"KV7454", "KV7452"})) {
            // The camera counts positions in the four-entry list, with or without the switch.
            const bool switchable = state_.canSwitchAutoModeOrPowerSavingMode;
            // Auto mode comes before stabilization because drawPopUp forces position 1, which is
            // 1440P/30FPS in this list but 1080P/30FPS in the two-entry one.
            if (switchable && state_.autoModeOn()) row(SettingOptions::resolution1440FpsOptions(), resolution);
            else if (state_.isEISOn) row(SettingOptions::resolution1440Fps30Options(), mapped(resolution, {{1, 0}, {2, 1}}));
            else if (switchable) row(SettingOptions::resolutionOptionTitles(), resolution);
            else row(SettingOptions::resolution1440FpsOptions(), resolution);
        } else {
            row(SettingOptions::resolutionOptions(), resolution);
        }
    }

    // The switchable cameras show auto mode as 1440P/30FPS and tell the
    // power-saving resolutions apart.
    std::int64_t resolutionShown(std::int64_t position) const {
        // With stabilization on, the position has already been mapped to the two-entry list, and
        // recomputing it from the raw record would undo that.
        if (!state_.canSwitchAutoModeOrPowerSavingMode || !state_.isKV7454OrKV7452() || state_.isEISOn) return position;
        if (state_.autoModeOn()) return 1;
        // A stored 2 is shown as 3, the power-saving 1080P title, when that mode is on, and as 2
        // when it is off.
        return SettingOptions::resolutionCase(values_.RESOLUTION, state_.powerSavingModeOn());
    }

    void appendImageStabilizationRow() {
        const auto row = [&](const List& options, std::int64_t position) {
            append(tables_.video, Str::imageStabilization(), options, position, "QXR_EIS");
        };
        if (isOneOf(camera_.modelName, {"KV7454", "KV7452"})) {
            if (state_.autoModeOn()) row(SettingOptions::imageStabilizationAutoOptions(), values_.EIS);
            else row(SettingOptions::imageStabilizationOptions(), values_.EIS);
        } else if (state_.isKV7429) {
            // The counterpart of the power-management row: with power management on, the row is
            // appended at OFF instead of the stored value.
            row(SettingOptions::imageStabilizationOptions(), state_.isPowerManagementOn ? 0 : values_.EIS);
        } else {
            row(SettingOptions::imageStabilizationOptions(), values_.EIS);
        }
    }

    // Covers more than low resolutions, as the values count in each model's own list. For KV7488
    // and KV7489, 0 is 1440P/30FPS and 4 is 480P/30FPS; for KV7434, 0 is 1440P and 3 is 480P; for
    // KV7454 and KV7452, 0 and 1 are the two 1440P modes. All of these limit the buffer to 60
    // seconds.
    bool lowResolutionBuffer() const {
        const std::string& model = camera_.modelName;
        const std::int64_t resolution = values_.RESOLUTION;
        return (isOneOf(model, {"KV7488", "KV7489"}) && isOneOf(resolution, {0, 4})) ||
               (model == "KV7434" && isOneOf(resolution, {0, 3})) ||
               (isOneOf(model, {"KV7454", "KV7452"}) && isOneOf(resolution, {0, 1}));
    }
    // Firmware texts are compared as strings, as in the page state, and "1.2.1" itself still
    // counts as early. Resolution 2 is 1080P/30FPS on this model.
    bool earlyKV7452At1080() const {
        return camera_.modelName == "KV7452" && camera_.firmware <= "1.2.1" && values_.RESOLUTION == 2;
    }

    const List& bufferLengthOptions() const {
        if (lowResolutionBuffer() || camera_.modelName == "KV7429") return SettingOptions::bufferLength60Options();
        if (earlyKV7452At1080()) return SettingOptions::bufferLength90Options();
        return SettingOptions::bufferLengthOptions();
    }

    // The longest buffer the resolution allows, corrected in the record.
    std::int64_t bufferLength() {
        const std::int64_t stored = values_.BUFFERLENGTH;
        // Position 1 is 60 seconds, so a stored 3, 120 seconds, comes down to 1, while 0 and 1
        // stay as they are.
        if (lowResolutionBuffer() && stored >= 2) {
            tables_.correctedBufferLength = 1;
        } else if (earlyKV7452At1080() && stored >= 3) {
            tables_.correctedBufferLength = 2;
            // Only the 90-second limit can set this flag, and only if the camera knows the
            // command. The 60-second limit reports its corrected position without it.
            tables_.writeBufferLength = camera_.commands.contains("QXR_BUFFERLENGTH");
        }
        return tables_.correctedBufferLength.value_or(stored);
    }

    // The video stamp goes first because drawing it sets videoStampIndex, which the other three
    // rows read. If the camera reports no stamp, the index keeps its earlier value until
    // forgetCamera resets it.
    void appendStampRows() {
        auto& table = tables_.stamp;
        append(table, Str::videoStamp(), SettingOptions::videoStampOptions(), values_.VIDEOSTAMP, "QXR_VIDEOSTAMP");
        append(table, Str::dateFormat(), SettingOptions::dateFormatOptions(), values_.DATEFORMAT, "QXR_DATEFORMAT");
        append(table, Str::timeFormat(), SettingOptions::timeFormatOptions(), values_.TIMEFORMAT, "QXR_TIMEFORMAT");
        if (!timeLapseMode())
            append(table, Str::watermark(), SettingOptions::watermarkOptions(), values_.WATERMARK, "QXR_WATERMARK");
    }

    static bool isButtonRow(const std::string& identifier) {
        return isOneOf(identifier, {"QXR_SYNCTIME", "QXR_STEALTH", "QXR_TIME_LAPSE"});
    }

    void draw(Row& row) {
        Cell& cell = row.cell;
        cell.shownIndex = row.settings.selectedIndex;
        cell.enabled = !camera_.locked;
        const std::string& id = row.identifier();
        if (row.settings.isSeparator()) {
            cell.made = false;
        } else if (id == "QXR_TIME_LAPSE") {
            // No power-management row is appended in time-lapse mode, so the flag read here is the
            // one updateFlags took from the record.
            cell.enabled = !camera_.locked && !(state_.isKV7429 && state_.isPowerManagementOn);
        } else if (!isButtonRow(id)) {
            drawPopUp(id, cell);
        }
    }

    void drawPopUp(const std::string& id, Cell& cell) {
        SettingsPageState& s = state_;
        // Changes the cell alone: the row's selectedIndex keeps the appended position and the
        // record is untouched. The position is not checked against the options, so it must exist
        // in the list.
        const auto force = [&](int position) {
            cell.enabled = false;
            cell.shownIndex = position;
        };
        const bool autoModeCamera = s.isKV7454OrKV7452() && s.autoModeOn();
        if (id == "QXR_POWER_MANAGEMENT") {
            s.isPowerManagementOn = cell.shownIndex == 1;
            if (s.isKV7429 && (s.isTimeLapseOn() || s.isEISOn)) force(0);
        } else if (id == "QXR_AUTOMODE") {
            cell.imageButtonVisible = true;
            // This row is drawn before the stabilization row, so eisIndex still holds what
            // updateFlags or an earlier build left, not this build's result.
            if (s.eisIndex == 1 || s.powerSavingModeOn()) force(0);
        } else if (id == "QXR_RESOLUTION") {
            if (s.canSwitchAutoModeOrPowerSavingMode && autoModeCamera) force(1);
            // Stored after the forcing, so the buffer and stabilization rows judge by the position
            // shown, which may differ from the camera's value.
            s.resolutionIndex = cell.shownIndex;
        } else if (id == "QXR_MICROPHONE") {
            s.micIndex = cell.shownIndex;
        } else if (id == "QXR_RECORDINGMODE") {
            if (autoModeCamera) force(1);
            s.defaultRecordingModeIndex = cell.shownIndex;
        } else if (id == "QXR_BUFFERLENGTH") {
            // Default mode 1 is recording without buffering, so the row is not made at all. On
            // KV7429 it is made but disabled at position 0, which is 1080P/60FPS, or with
            // stabilization on.
            if (s.defaultRecordingModeIndex == 1) cell.made = false;
            else if (s.isKV7429 && (s.resolutionIndex == 0 || s.isEISOn)) cell.enabled = false;
        } else if (id == "QXR_BUFFERAUDIO") {
            // Without a microphone there is no audio to buffer, so the row shows OFF. micIndex is
            // current because the microphone row stands earlier in the same table.
            if (s.micIndex == 0) force(0);
            if (s.defaultRecordingModeIndex == 1) cell.made = false;
        } else if (id == "QXR_VIDEOLENGTH") {
            if (autoModeCamera) force(0);
        } else if (id == "QXR_VIDEOSTAMP") {
            s.videoStampIndex = cell.shownIndex;
        } else if (id == "QXR_WATERMARK") {
            if (s.videoStampIndex == 0) force(0);
        } else if (id == "QXR_DATEFORMAT" || id == "QXR_TIMEFORMAT") {
            // Unlike the watermark, which is forced to OFF, the formats keep showing their stored
            // choice and are merely disabled while the stamp is off.
            if (s.videoStampIndex == 0) cell.enabled = false;
        } else if (id == "QXR_EIS") {
            if (imageStabilizationForcedOff()) force(0);
            s.eisIndex = cell.shownIndex;
        }
    }

    bool imageStabilizationForcedOff() const {
        const SettingsPageState& s = state_;
        const bool powerManaged = s.isKV7429 && s.isPowerManagementOn;
        if (!s.isKV7454OrKV7452()) return powerManaged;
        if (s.canSwitchAutoModeOrPowerSavingMode) return s.autoModeOn() || s.powerSavingModeOn();
        // In the four-entry list, 0 is 1440P/60FPS and 3 is 720P/30FPS, the two that the
        // stabilization list lacks. With stabilization already on, the index counts in that
        // shorter list, where 0 is 1440P/30FPS, so the test must not apply.
        return (!s.isEISOn && (s.resolutionIndex == 0 || s.resolutionIndex == 3)) || powerManaged;
    }

    const SettingsRowRules& rules_;
    SettingsPageState& state_;
    const Camera& camera_;
    const sDeviceParam& values_;
    Tables tables_;
};

SettingsRowRules::Tables SettingsRowRules::build(SettingsPageState& state, const Camera& camera) const {
    return Builder(*this, state, camera).build();
}

// Measures the chosen text and not the longest option, so the width depends on the selection; the
// minimum keeps short texts such as "ON" from shrinking the pop-up.
double SettingsRowRules::contentWidth(const std::string& chosen) const {
    return std::max(kMinimumPopUpWidth, measure_(chosen) + kPopUpPadding);
}

// Undoes the mapping made for display, so the position must come from rows built with the same
// state. The second part of the result is the power-saving value that goes with the resolution, or
// nullopt where the camera has no such switch.
SettingsRowRules::ResolutionValue SettingsRowRules::resolutionDeviceValue(const SettingsPageState& state,
                                                                          int position) {
    if (state.isKV7429) return {state.isEISOn ? mapped(position, {{0, 1}, {1, 3}}) : position, std::nullopt};
    if (!state.isKV7454OrKV7452()) return {position, std::nullopt};
    const bool switchable = state.canSwitchAutoModeOrPowerSavingMode;
    const std::optional<std::int64_t> powerSavingOff = switchable ? std::optional<std::int64_t>(0) : std::nullopt;
    // Position 1 of the stabilization list, 1080P/30FPS, becomes camera value 2. On switchable
    // cameras power saving goes to 0 along with it.
    if (state.isEISOn) return {mapped(position, {{0, 1}, {1, 2}}), powerSavingOff};
    if (!switchable) return {position, std::nullopt};
    // Reverses resolutionCase: position 5 gives resolution 3 with power saving 1, position 4 the
    // same resolution with 0. Positions 0 to 2 already equal the camera's values.
    switch (position) {
    case 3: return {2, 1};
    case 4: return {3, 0};
    case 5: return {3, 1};
    default: return {position, 0};
    }
}
