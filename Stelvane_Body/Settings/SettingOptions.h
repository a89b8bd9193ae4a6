#pragma once

#include <string>
#include <vector>

// The fixed option lists of the settings pop-ups and dialogs. An option's
// position is what the camera stores for most settings, so the order of every
// list is part of the camera protocol. Each list is made on its first use,
// from any thread, and then kept: its localized entries are the texts of that
// moment.
class SettingOptions {
public:
    using List = std::vector<std::string>;

    SettingOptions() = delete;

    static const List& timeZoneOptions();
    static const List& syncTimeButtonOptions();
    static const List& deviceAlertsButtonOptions();
    static const List& timeLapseButtonOptions();
    static const List& gpsOptions();
    static const List& bluetoothOptions();
    static const List& powerManagementOptions();
    static const List& lightFrequencyOptions();
    static const List& snapshotButtonOptions();
    static const List& snapshotButtonWifiOptions();
    static const List& infraredLEDOptions();
    static const List& audioSampleRateOptions();
    static const List& autoModeOptions();
    static const List& resolutionOptions();
    static const List& resolution480Options();
    static const List& resolutionFpsOptions();
    static const List& resolutionFps30Options();
    static const List& resolutionFps480Options();
    static const List& resolution1440Fps480Options();
    static const List& resolution1440Options();
    static const List& resolution1440FpsOptions();
    static const List& resolution1440Fps30Options();
    static const List& imageStabilizationOptions();
    static const List& imageStabilizationAutoOptions();
    static const List& videoLengthOptions();
    static const List& videoLengthExtendedOptions();
    static const List& loopRecordingOptions();
    static const List& videoFormatOptions();
    static const List& microphoneOptions();
    static const List& defaultRecordingModeOptions();
    static const List& bufferLengthOptions();
    static const List& bufferLength90Options();
    static const List& bufferLength60Options();
    static const List& bufferingAudioOptions();
    static const List& videoStampOptions();
    static const List& dateFormatOptions();
    static const List& timeFormatOptions();
    static const List& watermarkOptions();
    static const List& stealthOptions();
    static const List& ledOptions();
    static const List& buzzerOptions();
    static const List& vibratorOptions();
    static const List& timeLapseIntervalOptions();
    static const List& timeLapseHourOptions();
    // "OFF", then "1" to "10": the position is the team-sync group (0 = off).
    static const List& teamSyncGroupOptions();

    // The six resolutions of the cameras that switch between normal and
    // power-saving recording (made afresh on every call).
    static List resolutionOptionTitles();
    // The position in resolutionOptionTitles of a camera resolution value:
    // 0 and 1 as they are, 2 and 3 the 1080P and 720P titles (their
    // power-saving ones with powerSaving), anything else 720P.
    static int resolutionCase(long long resolution, bool powerSaving);
};
