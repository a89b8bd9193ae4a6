#pragma once

#include "Stelvane_Body/Device/SettingEnum.h"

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
