/*
 * Checks how camera settings convert between enum cases, names, raw numbers, offset texts and a
 * packed 32-bit word. The enum tests read each list through namesOf, so a case added, dropped or
 * moved shows up as a difference. The schedule tests decode the word, encode it, and then do both
 * in turn to show that the two directions agree on the bit layout.
 */
#include "CameraProtocol/EnumSettings.h"
#include "CameraProtocol/TIME_ZONE.h"
#include "CameraProtocol/TimeLapseCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the names in the order allCases gives them. The views own no characters, so the text
// behind caseName has to outlive the returned vector.
template <class E>
std::vector<std::string_view> namesOf() {
    std::vector<std::string_view> names;
    for (E value : allCases<E>()) names.push_back(caseName(value));
    return names;
}

TEST(EnumSettings, ListsTheFortySettingsInFieldOrderWithTheirCommands) {
    const std::vector<std::string_view> expected{
        "RESOLUTION", "VIDEOLENGTH", "BUFFERLENGTH", "VIDEOSTAMP", "WATERMARK", "VIDEOLOOPRECORD", "TIMEFORMAT",
        "DATEFORMAT", "MICROPHONE", "LIGHTFREQ", "STEALTH", "EIS", "IRSWITCH", "BUZZERSWITCH", "LED",
        "RECORDINGMODE", "DEFAULT_RECORD_STATUS", "HWKEY_RESET", "VOICE_RECORDING", "VOICE_SAMPLERATE",
        "IMAGEFLIP", "GYROSTATUS", "TEAMSYNC", "TEAMSYNC_GROUP", "WIFI_FREQBANDS", "TIME_ZONE",
        "BLE_TRIGGER_HOST", "NETWORKMODE", "STA_DHCP", "STA_RTSP_LVIEWSIZE", "STA_RTSP_LVIEWFPS", "FILEFORMAT",
        "VIBRATOR", "BUFFERAUDIO", "GPS", "BLUETOOTH", "AUTOMODE", "POWERSAVINGMODE", "POWER_MANAGEMENT",
        "TIME_LAPSE"};
    EXPECT_EQ(namesOf<EnumSettings>(), expected);
    EXPECT_EQ(commandName(EnumSettings::DEFAULT_RECORD_STATUS), "QXR_DEFAULT_RECORD_STATUS");
    EXPECT_EQ(commandName(EnumSettings::TIME_LAPSE), "QXR_TIME_LAPSE");
}

TEST(SettingOptionEnums, RawValuesArePositionsAndOutsideValuesGiveNone) {
    EXPECT_EQ(namesOf<TIMEFORMAT>(), (std::vector<std::string_view>{"Format_24HR", "Format_AMPM"}));
    EXPECT_EQ(namesOf<DATEFORMAT>(),
              (std::vector<std::string_view>{"Format_YYYYMMDD", "Format_MMDDYYYY", "Format_DDMMYYYY"}));
    EXPECT_EQ(namesOf<LIGHTFREQ>(), (std::vector<std::string_view>{"Freq_50HZ", "Freq_60HZ"}));
    EXPECT_EQ(namesOf<IRSWITCH>(), (std::vector<std::string_view>{"Status_Manual", "Status_Auto"}));
    EXPECT_EQ(namesOf<RECORDINGMODE>(), (std::vector<std::string_view>{"Mode_Buffer", "Mode_Record"}));
    EXPECT_EQ(namesOf<DEFAULT_RECORDING_STATUS>(), (std::vector<std::string_view>{"STATUS_Buffer", "STATUS_Record"}));
    EXPECT_EQ(namesOf<BUFFERLENGTH>(),
              (std::vector<std::string_view>{"Seconds_30", "Seconds_60", "Seconds_90", "Seconds_120"}));
    EXPECT_EQ(namesOf<VIDEOLENGTH>(), (std::vector<std::string_view>{"Minutes_3", "Minutes_5", "Minutes_10"}));
    EXPECT_EQ(namesOf<VOICE_SAMPLERATE>(),
              (std::vector<std::string_view>{"SR_48000", "SR_44100", "SR_32000", "SR_24000", "SR_22050"}));
    EXPECT_EQ(namesOf<FILEFORMAT>(), (std::vector<std::string_view>{"MOV", "MP4"}));
    EXPECT_EQ(namesOf<IsEnableStatement>(), (std::vector<std::string_view>{"DISABLE", "ENABLE"}));

    // Raw values count from 0, so the fourth buffer length has 3, and 4 is the first value
    // outside. Moving a case in its enum therefore changes its raw value.
    EXPECT_EQ(fromRawValue<BUFFERLENGTH>(3), BUFFERLENGTH::Seconds_120);
    EXPECT_EQ(rawValue(VOICE_SAMPLERATE::SR_22050), 4);
    EXPECT_EQ(fromRawValue<BUFFERLENGTH>(4), std::nullopt);
    EXPECT_EQ(fromRawValue<FILEFORMAT>(-1), std::nullopt);
    EXPECT_EQ(fromCaseName<IsEnableStatement>("ENABLE"), IsEnableStatement::ENABLE);
    EXPECT_EQ(fromCaseName<IsEnableStatement>("enable"), std::nullopt);
}

TEST(TimeZone, ThirtyNineZonesFromWestToEast) {
    const auto names = namesOf<TIME_ZONE>();
    ASSERT_EQ(names.size(), 39u);
    EXPECT_EQ(names.front(), "N_12_00");
    // Position 14 is UTC, after the fourteen zones west of it; the parsing test below expects the
    // same 14 for +00:00.
    EXPECT_EQ(names[14], "P_00_00");
    EXPECT_EQ(names[23], "P_05_45");
    EXPECT_EQ(names[36], "P_12_45");
    EXPECT_EQ(names.back(), "P_14_00");
}

// The hour is read from the second and third characters, the minutes from the fifth and sixth. In
// 6+08:00 these are "+0" and ":0", which match no zone. The result is a position in TIME_ZONE, or
// -1.
TEST(TimeZone, ParsesOffsetTexts) {
    const struct {
        const char* text;
        int zone;
    } cases[] = {
        {"+05:30", 22}, {"-03:30", 10}, {"+00:00", 14}, {"-12:00", 0}, {"+14:00", 38}, {"+05:45", 23},
        {"-00:00", -1},  // no such zone west of UTC
        {"+05:15", -1},  // no zone at a quarter past
        {"x05y30+", 22},  // the sign is a "+" anywhere; the first and fourth characters are not looked at
        {"6+08:00", -1},  // a length prefix is the reader's to take off
        {"+0", -1}, {"", -1}, {"+05:3", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(parseTimeZoneOffset(c.text), c.zone) << c.text;
}

// The interval is in bits 0-2, the days in bits 8-14, the start hour in bits 15-19 and the end
// hour in bits 20-24. In 0x1243E04 the end hour is 0x12 = 18, the start hour 8, the days 0x3E,
// which sets positions 1 to 5, and the interval 4.
TEST(TimeLapseCodec, DecodesTheCameraWord) {
    const TimeLapseSettingModel allWeek{0, 10, {true, true, true, true, true, true, true}, 1};
    EXPECT_EQ(decodeTimeLapseSetting(0xA07F01), allWeek);
    const TimeLapseSettingModel weekdays{8, 18, {false, true, true, true, true, true, false}, 4};
    EXPECT_EQ(decodeTimeLapseSetting(0x1243E04), weekdays);
    // Bits 3-7 and 25-31 are not part of the schedule.
    EXPECT_EQ(decodeTimeLapseSetting(0xFE0000F8 | 0xA07F01), allWeek);
}

TEST(TimeLapseCodec, ValuesThatAreNoWordDecodeAsOff) {
    const TimeLapseSettingModel off{};
    // Here -1 lies below the range of an unsigned 32-bit word, and 1 << 32 is the first value
    // above it.
    for (std::int64_t value : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1} << 32, std::int64_t{kTimeLapseNotSet}})
        EXPECT_EQ(decodeTimeLapseSetting(value), off) << value;
}

TEST(TimeLapseCodec, EncodesMaskingEachField) {
    const std::array<bool, 7> sundaySaturday{true, false, false, false, false, false, true};
    // End hour 6 goes to bit 20, start hour 22 to bit 15, days 0x41 to bit 8 and interval 3 to bit
    // 0. The end hour may be smaller than the start hour.
    EXPECT_EQ(encodeTimeLapseSetting(22, 6, sundaySaturday, 3), 0x6B4103u);
    const std::array<bool, 7> allDays{true, true, true, true, true, true, true};
    EXPECT_EQ(encodeTimeLapseSetting(0, 0, allDays, 1), 0x7F01u);
    // Out-of-range fields are masked to their width: -1 fills them, 32 clears them.
    EXPECT_EQ(encodeTimeLapseSetting(-1, -1, {}, -1), (31u << 20) | (31u << 15) | 7u);
    // 32 & 31 is 0, 33 & 31 is 1 and 8 & 7 is 0, so only the lowest bit of the end hour is left.
    EXPECT_EQ(encodeTimeLapseSetting(32, 33, {}, 8), 1u << 20);
    // Days beyond the seventh are ignored; missing ones are off.
    const std::array<bool, 9> nineDays{false, false, false, false, false, false, true, true, true};
    // The seventh day is bit 14. If they were not ignored, the eighth and ninth would spill into
    // bits 15 and 16, which belong to the start hour.
    EXPECT_EQ(encodeTimeLapseSetting(0, 0, nineDays, 0), 0x4000u);
    const std::array<bool, 2> twoDays{false, true};
    EXPECT_EQ(encodeTimeLapseSetting(0, 0, twoDays, 0), 0x200u);
}

TEST(TimeLapseCodec, EncodingADecodedScheduleGivesItsWordBack) {
    // These words use only the bits of the four fields, since a bit outside them is dropped on
    // decoding and would not come back. 0x1FFFF07 has every field bit set.
    for (std::uint32_t word : {0x6B4103u, 0x1243E04u, 0xA07F01u, 0u, 0x1FFFF07u}) {
        const TimeLapseSettingModel model = decodeTimeLapseSetting(word);
        EXPECT_EQ(encodeTimeLapseSetting(model.startHour, model.endHour, model.days, model.timeLapseInterval), word)
            << std::hex << word;
    }
}

}  // namespace
