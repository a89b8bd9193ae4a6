/*
 * Carries one choice from a settings pop-up to the camera, its record and the event log. apply
 * finds the setting's row, skips a choice that changes nothing, sends the value and updates the
 * record only once the camera accepts it. The effects on related settings follow, and read the
 * record, so they must run after that update. Resolution and image stabilization can trigger each
 * other through popUpButtonDidChange. A refused choice is logged as Settings_Failed and shown to
 * the user.
 */
#include "Stelvane_Body/Settings/SettingChange.h"

#include "CameraProtocol/EnumSettings.h"
#include "CameraProtocol/TIME_ZONE.h"
#include "Stelvane_Body/Settings/SettingsRowRules.h"

namespace {

using Field = std::int64_t sDeviceParam::*;

// The case name at the position, "" where the enumeration has none.
template <class E>
std::string caseAt(int index) {
    const auto value = fromRawValue<E>(index);
    return value ? std::string(caseName(*value)) : "";
}

std::string snapshotButtonAction(int index) {
    return index == 0 ? "Snapshot Button IR" : index == 1 ? "Snapshot Button Voice" : "";
}

std::string enabled(bool on) { return caseAt<IsEnableStatement>(on ? 1 : 0); }

}  // namespace

// What the camera's refusal of a missing command reports.
enum class MissingCommand { reportsNothing, reportsPrefix, reportsAll };

// Ties a pop-up's identifier, which is also the command's name, to its field in the record and to
// the wording of its event.
struct SettingChange::Row {
    const char* identifier;
    Field field;
    const char* prefix;
    std::string (*name)(int index);  // null: the option's title
    MissingCommand missing = MissingCommand::reportsNothing;

    std::string action(int index, const std::string& title) const {
        // The option's title counts only where `name` is null. A position outside the enumeration
        // adds nothing, leaving just the prefix.
        return prefix + (name ? name(index) : title);
    }
};

// The table is static, so the returned pointer stays valid for the rest of the program; an unknown
// identifier gives null.
const SettingChange::Row* SettingChange::rowNamed(const std::string& identifier) {
    static const Row rows[] = {
        {"QXR_TIMEFORMAT", &sDeviceParam::TIMEFORMAT, "Time Format ", caseAt<TIMEFORMAT>},
        {"QXR_DATEFORMAT", &sDeviceParam::DATEFORMAT, "Date Format ", caseAt<DATEFORMAT>},
        {"QXR_MICROPHONE", &sDeviceParam::MICROPHONE, "Microphone ", caseAt<IsEnableStatement>},
        {"QXR_LIGHTFREQ", &sDeviceParam::LIGHTFREQ, "Light Frequency ", caseAt<LIGHTFREQ>},
        {"QXR_IRSWITCH", &sDeviceParam::IRSWITCH, "Infrared LED ", caseAt<IRSWITCH>},
        {"QXR_RECORDINGMODE", &sDeviceParam::RECORDINGMODE, "Default Recording Mode ", caseAt<RECORDINGMODE>,
         MissingCommand::reportsPrefix},
        {"QXR_DEFAULT_RECORD_STATUS", &sDeviceParam::DEFAULT_RECORD_STATUS, "Default Recording Mode ",
         caseAt<DEFAULT_RECORDING_STATUS>, MissingCommand::reportsPrefix},
        {"QXR_AUTOMODE", &sDeviceParam::AUTOMODE, "Auto Mode ", caseAt<IsEnableStatement>},
        {"QXR_RESOLUTION", &sDeviceParam::RESOLUTION, "Resolution ", nullptr},
        {"QXR_BUFFERLENGTH", &sDeviceParam::BUFFERLENGTH, "Buffered Video Length ", caseAt<BUFFERLENGTH>},
        {"QXR_VIDEOLENGTH", &sDeviceParam::VIDEOLENGTH, "Video Length ", caseAt<VIDEOLENGTH>},
        {"QXR_VIDEOLOOPRECORD", &sDeviceParam::VIDEOLOOPRECORD, "Loop Recording ", caseAt<IsEnableStatement>},
        {"QXR_VIDEOSTAMP", &sDeviceParam::VIDEOSTAMP, "Video Stamp ", caseAt<IsEnableStatement>},
        {"QXR_WATERMARK", &sDeviceParam::WATERMARK, "Watermark ", caseAt<IsEnableStatement>},
        {"QXR_EIS", &sDeviceParam::EIS, "Image Stabilization ", caseAt<IsEnableStatement>},
        {"QXR_VOICE_RECORDING", &sDeviceParam::VOICE_RECORDING, "", snapshotButtonAction},
        {"QXR_VOICE_SAMPLERATE", &sDeviceParam::VOICE_SAMPLERATE, "Audio Sample Rate ", caseAt<VOICE_SAMPLERATE>},
        {"QXR_TIME_ZONE", &sDeviceParam::TIME_ZONE, "Time Zone ", caseAt<TIME_ZONE>},
        {"QXR_FILEFORMAT", &sDeviceParam::FILEFORMAT, "Video Format ", caseAt<FILEFORMAT>},
        {"QXR_BUFFERAUDIO", &sDeviceParam::BUFFERAUDIO, "Buffer Audio ", caseAt<IsEnableStatement>},
        {"QXR_GPS", &sDeviceParam::GPS, "GPS ", caseAt<IsEnableStatement>},
        {"QXR_BLUETOOTH", &sDeviceParam::BLUETOOTH, "Bluetooth ", caseAt<IsEnableStatement>,
         MissingCommand::reportsAll},
        {"QXR_POWER_MANAGEMENT", &sDeviceParam::POWER_MANAGEMENT, "Power Management ", caseAt<IsEnableStatement>,
         MissingCommand::reportsAll},
    };
    for (const Row& row : rows)
        if (identifier == row.identifier) return &row;
    return nullptr;
}

void SettingChange::popUpButtonDidChange(int index, const std::string& identifier, const std::string& title) {
    apply(index, identifier, title);
    // Runs after every choice, also an unchanged or failed one. When one change triggers another,
    // the inner one calls it first and the outer one again at its end.
    ports_.closing();
}

void SettingChange::apply(int index, const std::string& identifier, const std::string& title) {
    const Row* row = rowNamed(identifier);
    if (!row) return fail("", "");
    if (isUnchanged(*row, index, camera_.read())) return;
    const std::string action = row->action(index, title);
    const std::string& label = camera_.modelName;
    const auto code = camera_.commands.find(identifier);
    if (code == camera_.commands.end()) {
        // A missing BLUETOOTH command reports the full action and the model name, a missing
        // RECORDINGMODE just "Default Recording Mode ", and a missing GPS two empty texts.
        const bool prefix = row->missing == MissingCommand::reportsPrefix;
        const bool all = row->missing == MissingCommand::reportsAll;
        return fail(all ? action : prefix ? row->prefix : "", all ? label : "");
    }
    if (identifier == "QXR_RESOLUTION") {
        // The value sent can differ from the position in the pop-up, so the record takes
        // value.resolution while the effects below still work with the position.
        const auto value = SettingsRowRules::resolutionDeviceValue(state_, index);
        if (!ports_.sendSettingValue(camera_.uid, code->second, value.resolution)) return fail(action, label);
        ports_.sendEvent("Settings", {{"action", action}, {"label", label}});
        // Power saving goes with the resolution only once the camera took it.
        camera_.change([&](sDeviceParam& settings) {
            settings.RESOLUTION = value.resolution;
            if (value.powerSavingMode) settings.POWERSAVINGMODE = *value.powerSavingMode;
        });
        return resolutionEffects(index, title, label);
    }
    // A time zone's position doubles as its TIME_ZONE raw value and has a sender of its own; the
    // other settings go out as plain numbers.
    const bool sent = identifier == "QXR_TIME_ZONE" ? ports_.sendTimeZone(camera_.uid, code->second, index)
                                                    : ports_.sendSettingValue(camera_.uid, code->second, index);
    if (!sent) return fail(action, label);
    // Keeps the page's own index in step with the record, and only after the camera has accepted
    // the choice.
    if (identifier == "QXR_DEFAULT_RECORD_STATUS") state_.defaultRecordingModeIndex = index;
    ports_.sendEvent("Settings", {{"action", action}, {"label", label}});
    camera_.change([&](sDeviceParam& settings) { settings.*(row->field) = index; });
    otherEffects(*row, index);
}

bool SettingChange::isUnchanged(const Row& row, int index, const sDeviceParam& values) const {
    const std::string identifier = row.identifier;
    // Choosing the auto mode is sent every time, even when the record already holds that position.
    if (identifier == "QXR_AUTOMODE") return false;
    // Where the row maps its positions, a position equal to the camera's value is no sign of no change.
    const bool mappedResolution = state_.isEISOn && (state_.isKV7429 || state_.isKV7454OrKV7452());
    if (identifier == "QXR_RESOLUTION" && (state_.canSwitchAutoModeOrPowerSavingMode || mappedResolution))
        return false;
    // A setting still at -1 equals no position from 0 up, so a first choice for it goes on to be
    // sent.
    return values.*(row.field) == index;
}

void SettingChange::fail(const std::string& action, const std::string& label) {
    ports_.sendEvent("Settings_Failed", {{"action", action}, {"label", label}});
    ports_.showFailure();
}

// Sends a follow-up value without logging or showing a failure. A command the camera lacks gives
// false and sends nothing.
bool SettingChange::write(const char* command, std::int64_t value) {
    const auto code = camera_.commands.find(command);
    return code != camera_.commands.end() && ports_.sendSettingValue(camera_.uid, code->second, value);
}

void SettingChange::resolutionEffects(int index, const std::string& title, const std::string& label) {
    // The POWERSAVINGMODE sent here is the one apply has just put into the record. The event is
    // logged only if the camera takes it, and its on or off comes from the option's title.
    if (state_.isKV7454OrKV7452() && state_.canSwitchAutoModeOrPowerSavingMode &&
        write("QXR_POWERSAVINGMODE", camera_.read().POWERSAVINGMODE)) {
        const bool powerSaving = title.find("Power Saving") != std::string::npos;
        ports_.sendEvent("Settings", {{"action", "Power Saving " + enabled(powerSaving)}, {"label", label}});
    }
    if (state_.isKV7429) {
        // The record is cleared first because the write below sends what the record holds. With
        // stabilization off and a resolution other than 0, the existing buffer length is sent
        // again.
        if (state_.isEISOn || camera_.read().RESOLUTION == 0)
            camera_.change([](sDeviceParam& settings) { settings.BUFFERLENGTH = 0; });
        write("QXR_BUFFERLENGTH", camera_.read().BUFFERLENGTH);
    }
    // On these models only position 1 leaves stabilization on. The nested choice of 0 cannot come
    // back here, since imageStabilizationEffects changes the resolution only for index 1.
    if (label.find("7489") != std::string::npos && index != 1 && camera_.read().EIS == 1)
        popUpButtonDidChange(0, "QXR_EIS", "res2eis_disable");
}

void SettingChange::imageStabilizationEffects(int index) {
    // Turning stabilization on moves the resolution to position 1, for which resolutionEffects
    // does not turn it off again, so the two calls end. The resolution row has no name function,
    // so this title appears in the logged action.
    if (index == 1 && camera_.read().RESOLUTION != 1) popUpButtonDidChange(1, "QXR_RESOLUTION", "eis2res_1080p60fps");
    // Reads the resolution again, as the nested choice may have changed it. With stabilization off
    // and resolution 2 nothing more happens; with resolution 0 the two fields below are cleared.
    if (!state_.isKV7429 || (index != 1 && camera_.read().RESOLUTION != 0)) return;
    camera_.change([](sDeviceParam& settings) {
        settings.BUFFERLENGTH = 0;
        settings.POWER_MANAGEMENT = 0;
    });
    // The two values go out together or not at all: if either command is missing, only the record
    // changes.
    if (!camera_.commands.contains("QXR_BUFFERLENGTH") || !camera_.commands.contains("QXR_POWER_MANAGEMENT")) return;
    const sDeviceParam values = camera_.read();
    write("QXR_BUFFERLENGTH", values.BUFFERLENGTH);
    write("QXR_POWER_MANAGEMENT", values.POWER_MANAGEMENT);
}

void SettingChange::otherEffects(const Row& row, int index) {
    const std::string identifier = row.identifier;
    if (identifier == "QXR_EIS") {
        imageStabilizationEffects(index);
    } else if (identifier == "QXR_VOICE_SAMPLERATE") {
        // Changes the record alone: a snapshot button at 0 (IR) becomes 1 (Voice), with no command
        // sent.
        if (state_.isKPA && camera_.read().VOICE_RECORDING == 0)
            camera_.change([](sDeviceParam& settings) { settings.VOICE_RECORDING = 1; });
    } else if (identifier == "QXR_POWER_MANAGEMENT" && index == 1) {
        // Turning power management on turns stabilization off directly, not through
        // popUpButtonDidChange, so there is no event, no failure message and no effect on the
        // resolution.
        camera_.change([](sDeviceParam& settings) { settings.EIS = 0; });
        write("QXR_EIS", 0);
    }
}
