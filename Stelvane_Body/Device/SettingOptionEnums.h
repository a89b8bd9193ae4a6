#pragma once

// The option positions of the settings that have fixed option lists: a
// case's raw value is the position the camera stores, its name the text the
// settings usage events quote.

#include "Stelvane_Body/Device/SettingEnum.h"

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
