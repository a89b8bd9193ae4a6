#pragma once

#include "Stelvane_Body/Device/sDeviceParam.h"
#include "CameraProtocol/TimeLapseSettingModel.h"

#include <optional>
#include <string>

// What the settings page knows of the camera it shows beyond its record: the
// model and mode flags, the time-lapse schedule, and the values its rows
// leave for the rows drawn after them. Plain data, owned by the page.
struct SettingsPageState {
    bool isKV7454 = false;
    bool isKV7452 = false;
    bool isKV7429 = false;
    bool isKPA = false;  // customer firmware editions
    bool isMRT = false;
    bool canSwitchAutoModeOrPowerSavingMode = false;
    std::optional<bool> isAutoModeOn;  // unset until a camera reports both modes
    std::optional<bool> isPowerSavingModeOn;
    bool isEISOn = false;
    bool isPowerManagementOn = false;
    std::optional<TimeLapseSettingModel> timeLapseSettingModel;

    int videoStampIndex = -1;
    int micIndex = -1;
    int resolutionIndex = -1;
    int eisIndex = -1;
    int defaultRecordingModeIndex = -1;

    // Unset modes count as off.
    bool autoModeOn() const { return isAutoModeOn.value_or(false); }
    bool powerSavingModeOn() const { return isPowerSavingModeOn.value_or(false); }
    bool isKV7454OrKV7452() const { return isKV7454 || isKV7452; }
    // Without a schedule there is nothing to record by, and nothing the
    // way back to normal recording could write.
    bool isTimeLapseOn() const { return timeLapseSettingModel && timeLapseSettingModel->timeLapseInterval != 0; }

    // The flags of a camera of this model and firmware text and its settings
    // (none when the record has none); modes and schedule the settings do not
    // report keep their values.
    void updateFlags(const std::string& modelName, const std::string& firmware, const sDeviceParam* settings);
    // Drops what one camera carried over to the next: its schedule, modes and
    // the microphone and video-stamp positions.
    void forgetCamera();
};
