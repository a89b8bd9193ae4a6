#pragma once

#include <array>
#include <cstdint>

// A camera's 40 setting values, named and ordered like the cases of
// EnumSettings. -1: the camera lacks the setting's command, or it was not read.
// Otherwise the option position the camera reports; TIME_ZONE holds the raw
// value of its case, TIME_LAPSE the packed time-lapse word.
struct sDeviceParam {
    std::int64_t RESOLUTION = -1;
    std::int64_t VIDEOLENGTH = -1;
    std::int64_t BUFFERLENGTH = -1;
    std::int64_t VIDEOSTAMP = -1;
    std::int64_t WATERMARK = -1;
    std::int64_t VIDEOLOOPRECORD = -1;
    std::int64_t TIMEFORMAT = -1;
    std::int64_t DATEFORMAT = -1;
    std::int64_t MICROPHONE = -1;
    std::int64_t LIGHTFREQ = -1;
    std::int64_t STEALTH = -1;
    std::int64_t EIS = -1;
    std::int64_t IRSWITCH = -1;
    std::int64_t BUZZERSWITCH = -1;
    std::int64_t LED = -1;
    std::int64_t RECORDINGMODE = -1;
    std::int64_t DEFAULT_RECORD_STATUS = -1;
    std::int64_t HWKEY_RESET = -1;
    std::int64_t VOICE_RECORDING = -1;
    std::int64_t VOICE_SAMPLERATE = -1;
    std::int64_t IMAGEFLIP = -1;
    std::int64_t GYROSTATUS = -1;
    std::int64_t TEAMSYNC = -1;
    std::int64_t TEAMSYNC_GROUP = -1;
    std::int64_t WIFI_FREQBANDS = -1;
    std::int64_t TIME_ZONE = -1;
    std::int64_t BLE_TRIGGER_HOST = -1;
    std::int64_t NETWORKMODE = -1;
    std::int64_t STA_DHCP = -1;
    std::int64_t STA_RTSP_LVIEWSIZE = -1;
    std::int64_t STA_RTSP_LVIEWFPS = -1;
    std::int64_t FILEFORMAT = -1;
    std::int64_t VIBRATOR = -1;
    std::int64_t BUFFERAUDIO = -1;
    std::int64_t GPS = -1;
    std::int64_t BLUETOOTH = -1;
    std::int64_t AUTOMODE = -1;
    std::int64_t POWERSAVINGMODE = -1;
    std::int64_t POWER_MANAGEMENT = -1;
    std::int64_t TIME_LAPSE = -1;

    // Every field in EnumSettings order, for code that walks the settings.
    static const std::array<std::int64_t sDeviceParam::*, 40> fields;
};
