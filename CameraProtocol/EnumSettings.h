#pragma once

#include "CameraProtocol/SettingEnum.h"

#include <string>

// The camera's 40 settings, in the field order of sDeviceParam and the order
// they are read. A case's camera command is "QXR_" followed by its name.
SETTING_ENUM(EnumSettings,
             RESOLUTION, VIDEOLENGTH, BUFFERLENGTH, VIDEOSTAMP, WATERMARK, VIDEOLOOPRECORD, TIMEFORMAT,
             DATEFORMAT, MICROPHONE, LIGHTFREQ, STEALTH, EIS, IRSWITCH, BUZZERSWITCH, LED, RECORDINGMODE,
             DEFAULT_RECORD_STATUS, HWKEY_RESET, VOICE_RECORDING, VOICE_SAMPLERATE, IMAGEFLIP, GYROSTATUS,
             TEAMSYNC, TEAMSYNC_GROUP, WIFI_FREQBANDS, TIME_ZONE, BLE_TRIGGER_HOST, NETWORKMODE, STA_DHCP,
             STA_RTSP_LVIEWSIZE, STA_RTSP_LVIEWFPS, FILEFORMAT, VIBRATOR, BUFFERAUDIO, GPS, BLUETOOTH, AUTOMODE,
             POWERSAVINGMODE, POWER_MANAGEMENT, TIME_LAPSE);

inline std::string commandName(EnumSettings setting) {
    return "QXR_" + std::string(caseName(setting));
}

// The option positions of the settings that have fixed option lists: a
// case's raw value is the position the camera stores, its name the text the
// settings usage events quote.
SETTING_ENUM(TIMEFORMAT, Format_24HR, Format_AMPM);
SETTING_ENUM(DATEFORMAT, Format_YYYYMMDD, Format_MMDDYYYY, Format_DDMMYYYY);
SETTING_ENUM(LIGHTFREQ, Freq_50HZ, Freq_60HZ);
SETTING_ENUM(IRSWITCH, Status_Manual, Status_Auto);
SETTING_ENUM(RECORDINGMODE, Mode_Buffer, Mode_Record);
SETTING_ENUM(DEFAULT_RECORDING_STATUS, STATUS_Buffer, STATUS_Record);
SETTING_ENUM(BUFFERLENGTH, Seconds_30, Seconds_60, Seconds_90, Seconds_120);
SETTING_ENUM(VIDEOLENGTH, Minutes_3, Minutes_5, Minutes_10);
SETTING_ENUM(VOICE_SAMPLERATE, SR_48000, SR_44100, SR_32000, SR_24000, SR_22050);
SETTING_ENUM(FILEFORMAT, MOV, MP4);
SETTING_ENUM(IsEnableStatement, DISABLE, ENABLE);
