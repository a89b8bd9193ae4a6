/*
 * Expands a table of recipes into fixed arrays of name and code pairs during compilation, and
 * searches those arrays linearly afterwards. A recipe takes the names of its base, drops some,
 * appends others, and only then gets a code for each name, looked up by its own set name and plan.
 * Aliases run on a separate track: the first rule that matches a set name yields a prebuilt list,
 * which find does not include, so a caller that wants both has to merge them. Inconsistent tables
 * stop the build instead of failing at run time.
 */
#pragma once

// The cameras' vendor command vocabulary: every command set of every model and
// firmware generation, with the one-byte code of each command name.
//
// Header-only and free of the rest of the application, so that the simulated
// camera answers by the very same tables. The sets are written the way the
// firmware generations grew (a plan's core or an earlier set, plus and minus a
// few names) and expanded at compile time; the expansion refuses a name
// without a code in its plan and a name or code that occurs twice in a set.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace QXRCommandSets {

// While a set is being expanded, code 0 is only a placeholder. In a finished set it is a real
// code: QXR_RESOLUTION is 0x00 in plan 3, so 0 must not be read as "missing".
struct Entry {
    std::string_view name;
    std::uint8_t code = 0;
};

// Inside one code plan a command name has one code, apart from a few
// set-specific codes of plan 3.
enum class Plan { One, Two, Three };

namespace data {

// Lies outside the byte range because 0x00 is a code in use; this is why the table holds int and
// not uint8_t.
inline constexpr int none = -1;

struct PlanCodes {
    std::string_view name;
    // Indexed by the numeric value of Plan, so the columns must keep the order One, Two, Three.
    std::array<int, 3> code;  // by plan; `none` where no set of the plan has the name
};

// Two rows may share a code within a plan as long as no single set holds both names. In plan 2,
// WaterMark_Height_second and QXR_FILEFORMAT are both 0x66, so QXREMVCmd_4 removes the first as it
// adds the second.
inline constexpr PlanCodes planCodes[] = {
    {"QXR_SYNCDATE", {0x01, none, none}},
    {"QXR_SYNCTIME", {0x02, none, none}},
    {"QXR_FWVersion_Old", {0x04, none, none}},
    {"QXR_REBOOT", {0x05, 0x7B, 0x49}},
    {"QXR_GetPersonalStamp", {0x08, none, none}},
    {"QXR_FORMAT_AND_REBOOT", {0x19, none, none}},
    {"QXR_UNLOCK_READONLY", {0x1D, 0x86, 0x68}},
    {"QXR_IS_ENCRYPT", {0x1E, none, none}},
    {"QXR_MODEL", {0x28, none, none}},
    {"QXR_STATUS", {0x29, 0x60, 0x10}},
    {"QXR_HIDDENSTORAGE", {0x2A, 0x85, 0x67}},
    {"QXR_GET_PWDCHECK", {0x2B, 0x83, 0x65}},
    {"QXR_IS_PAIRED", {0x2C, none, none}},
    {"QXR_CLEAN", {0x2F, none, none}},
    {"QXR_FORMAT", {0x31, none, none}},
    {"QXR_SET_PWDCHECK", {0x33, none, none}},
    {"QXR_UID", {0x34, none, none}},
    {"QXR_FWVERSION", {0x35, 0x61, 0x11}},
    {"QXR_RESOLUTION", {0x36, 0x50, 0x00}},
    {"QXR_VIDEOSTAMP", {0x37, 0x57, 0x07}},
    {"QXR_USERLABEL", {0x38, none, none}},
    {"QXR_MICROPHONE", {0x39, 0x54, 0x04}},
    {"QXR_DATEFORMAT", {0x3A, 0x5C, 0x0C}},
    {"QXR_TIMEFORMAT", {0x3B, 0x5D, 0x0D}},
    {"QXR_LIGHTFREQ", {0x3C, 0x59, 0x09}},
    {"QXR_ISCHARGING", {0x3D, 0x5F, 0x0F}},
    {"QXR_FORMAT_1", {0x3E, 0x78, 0x46}},
    {"QXR_RESETALL", {0x3F, 0x7A, 0x48}},
    {"QXR_FINDDEVICE", {0x40, 0x7C, 0x4A}},
    {"QXR_IRSWITCH", {0x42, 0x56, 0x06}},
    {"QXR_VIDEOLOOPRECORD", {0x43, 0x51, 0x01}},
    {"QXR_VIDEOLENGTH", {0x44, 0x52, 0x02}},
    {"GET_SET_PWDCHECK", {0x33, none, none}},
    {"QXR_LED", {0x41, 0x8C, 0x2F}},
    {"QXR_UNICODE_USERLABEL", {0x45, none, none}},
    {"QXR_RESETPWDMODEL", {0x46, none, none}},
    {"QXR_CUSTOMIZEDPWDCHECK", {0x47, 0x88, none}},
    {"QXR_BUZZERSWITCH", {0x48, 0x8D, 0x30}},
    {"QXR_RESET", {0x49, 0x79, 0x47}},
    {"QXR_META_CATEGORY", {0x4B, 0x6F, 0x1F}},
    {"QXR_META_USERID", {0x4C, 0x70, 0x20}},
    {"QXR_VOICE_RECORDING", {0x50, 0x76, 0x26}},
    {"QXR_VOICE_SAMPLERATE", {0x51, 0x77, 0x27}},
    {"QXR_LOCK_CARD", {0x2D, none, none}},
    {"QXR_WATERMARK", {0x4F, 0x62, 0x12}},
    {"QXR_LOCKABLE", {0x52, 0x82, 0x64}},
    {"QXR_BATTERYLEVEL", {0x55, none, 0x34}},
    {"QXR_BUFFERLENGTH", {none, 0x53, 0x03}},
    {"QXR_STEALTH", {none, 0x55, 0x05}},
    {"QXR_UTF8_USERLABEL", {none, 0x58, 0x08}},
    {"QXR_EIS", {none, 0x5A, 0x0A}},
    {"QXR_SYNC_DATETIME", {none, 0x5B, none}},
    {"QXR_INFORMATION", {none, 0x5E, 0x0E}},
    {"WaterMark_Width", {none, 0x63, none}},
    {"WaterMark_Height", {none, 0x64, none}},
    {"WaterMark_Width_second", {none, 0x65, none}},
    {"WaterMark_Height_second", {none, 0x66, none}},
    {"WaterMark_Raw", {none, 0x67, none}},
    {"QXR_RECORDINGMODE", {none, 0x68, 0x18}},
    {"QXR_HWKEY_RESET", {none, 0x69, 0x19}},
    {"QXR_IMAGEFLIP", {none, 0x6C, none}},
    {"QXR_BATTERYCAPACITY", {none, 0x6D, 0x1D}},
    {"STM8SUpgrade", {none, 0x7D, none}},
    {"QXR_SET_PASSWORD", {none, 0x84, 0x66}},
    {"RestoreFormatLockVersion", {none, 0x87, none}},
    {"QXR_GYROSTATUS", {none, 0x73, none}},
    {"QXR_CMDLOCK", {none, 0x96, none}},
    {"QXR_PRODUCT_UUID", {none, 0xAC, none}},
    {"QXR_TEAMSYNC", {none, 0x74, 0x24}},
    {"QXR_TEAMSYNC_GROUP", {none, 0x75, 0x25}},
    {"QXR_FILEFORMAT", {none, 0x66, 0x16}},
    {"QXR_VIBRATOR", {none, 0x8E, 0x31}},
    {"QXR_BUFFERAUDIO", {none, 0x8F, 0x2E}},
    {"QXR_WEBCAMMODE", {none, 0xE1, 0xE1}},
    {"QXR_SYNC_DATETIME_STRING", {none, none, 0x0B}},
    {"QXR_TIME_ZONE", {none, none, 0x1E}},
    {"QXR_WIFI_FREQBANDS", {none, none, 0x28}},
    {"QXR_GPS_FUNCTION", {none, none, 0x29}},
    {"QXR_LOWLIGHT_FUNCTION", {none, none, 0x2B}},
    {"QXR_PROGRAMABLE_KEY_FUNCTION", {none, none, 0x2C}},
    {"QXR_BLE_TRIGGER_HOST", {none, none, 0x2A}},
    {"QXR_NETWORKMODE", {none, none, 0x70}},
    {"QXR_STA_HOSTSSID", {none, none, 0x71}},
    {"QXR_STA_HOSTPWD", {none, none, 0x72}},
    {"QXR_STA_DHCP", {none, none, 0x73}},
    {"QXR_STA_STATIC_IPADDR", {none, none, 0x74}},
    {"QXR_STA_RTSP_LVIEWSIZE", {none, none, 0x75}},
    {"QXR_STA_RTSP_LVIEWFPS", {none, none, 0x76}},
    {"QXR_BATTERYADCVALUE", {none, none, 0x1D}},
    {"QXR_GET_RESERVEDSPACEANDSIZE", {none, none, 0x39}},
    {"QXR_CLR_DIRTY_BIT", {none, none, 0x45}},
    {"QXR_BATTERY_RESET", {none, none, 0x4E}},
    {"QXR_POWER_MANAGEMENT", {none, none, 0x50}},
    {"QXR_TIME_LAPSE", {none, none, 0x51}},
    {"QXR_CARD_CAPACITY", {none, none, 0x53}},
    {"QXR_MSDC_RETRY", {none, none, 0xCC}},
    {"QXR_FW_UPGRADE", {none, none, 0x4D}},
    {"QXR_SD_CARD_STATUS", {none, none, 0x36}},
    {"QXR_DEFAULT_RECORD_STATUS", {none, none, 0x37}},
    {"QXR_BLUETOOTH", {none, none, 0x32}},
    {"QXR_GPS", {none, none, 0x29}},
    {"QXR_AUTOMODE", {none, none, 0x3A}},
    {"QXR_POWERSAVINGMODE", {none, none, 0x3B}},
};

// Plan-3 codes that hold only in the sets named.
struct SetSpecificCode {
    std::string_view name;
    std::uint8_t code;
    // Full set names, compared exactly. The QXR_LED row already fills all six slots, so a seventh
    // set needs a larger array.
    std::array<const char*, 6> sets;  // unused slots null
};

// These codes are not inherited by sets based on the ones named. KV7429Cmd_0 builds on
// KV7428Cmd_1, where QXR_LED is 0x21, but is not listed for it and so gets the plan code 0x2F.
// KV7452Cmd_0 has to be listed for QXR_RECORDINGMODE although its base is listed too.
inline constexpr SetSpecificCode setSpecificCodes[] = {
    {"QXR_REBOOT", 0x4D, {"KV7429Cmd_0"}},
    {"QXR_LED", 0x21, {"QXRALWCmd_0", "QXRALWCmd_1", "KV7426Cmd_0", "KV7426Cmd_1", "KV7428Cmd_0", "KV7428Cmd_1"}},
    {"QXR_BUZZERSWITCH", 0x22, {"QXRALWCmd_0", "QXRALWCmd_1", "KV7426Cmd_0", "KV7426Cmd_1", "KV7428Cmd_0", "KV7428Cmd_1"}},
    {"QXR_BATTERYLEVEL", 0x54, {"KV7429Cmd_0"}},
    {"QXR_RECORDINGMODE", 0x37, {"KV7429Cmd_0", "KV7454Cmd_0", "KV7454Cmd_1", "KV7452Cmd_0"}},
    {"QXR_LOWLIGHT_FUNCTION", 0x2A, {"QXRKEVCmd_1"}},
    {"QXR_PROGRAMABLE_KEY_FUNCTION", 0x2B, {"QXRKEVCmd_1"}},
};

// The names every set of a plan has (in plan 1, every set but QXRALCmd_0).
inline constexpr std::string_view plan1Core[] = {
    "QXR_SYNCDATE", "QXR_SYNCTIME", "QXR_FWVersion_Old", "QXR_REBOOT", "QXR_FORMAT_AND_REBOOT",
    "QXR_UNLOCK_READONLY", "QXR_IS_ENCRYPT", "QXR_MODEL", "QXR_STATUS", "QXR_HIDDENSTORAGE",
    "QXR_GET_PWDCHECK", "QXR_IS_PAIRED", "QXR_CLEAN", "QXR_FORMAT", "QXR_UID", "QXR_FWVERSION",
    "QXR_RESOLUTION", "QXR_VIDEOSTAMP", "QXR_MICROPHONE", "QXR_DATEFORMAT", "QXR_TIMEFORMAT",
    "QXR_LIGHTFREQ", "QXR_ISCHARGING", "QXR_FORMAT_1", "QXR_RESETALL", "QXR_FINDDEVICE",
    "QXR_VIDEOLOOPRECORD", "QXR_VIDEOLENGTH",
};
// WaterMark_Height_second is left out because only QXREMVCmd_1 to QXREMVCmd_3 have it. A name
// added to a core must be taken out of the recipes that add it themselves, or the build stops on
// the duplicate.
inline constexpr std::string_view plan2Core[] = {
    "QXR_RESOLUTION", "QXR_VIDEOLOOPRECORD", "QXR_VIDEOLENGTH", "QXR_BUFFERLENGTH", "QXR_MICROPHONE",
    "QXR_STEALTH", "QXR_IRSWITCH", "QXR_VIDEOSTAMP", "QXR_UTF8_USERLABEL", "QXR_LIGHTFREQ", "QXR_EIS",
    "QXR_SYNC_DATETIME", "QXR_DATEFORMAT", "QXR_TIMEFORMAT", "QXR_INFORMATION", "QXR_ISCHARGING",
    "QXR_STATUS", "QXR_FWVERSION", "QXR_WATERMARK", "WaterMark_Width", "WaterMark_Height",
    "WaterMark_Width_second", "WaterMark_Raw", "QXR_RECORDINGMODE", "QXR_HWKEY_RESET", "QXR_IMAGEFLIP",
    "QXR_BATTERYCAPACITY", "QXR_META_CATEGORY", "QXR_META_USERID", "QXR_VOICE_RECORDING",
    "QXR_VOICE_SAMPLERATE", "QXR_FORMAT_1", "QXR_RESET", "QXR_RESETALL", "QXR_REBOOT", "QXR_FINDDEVICE",
    "STM8SUpgrade", "QXR_GET_PWDCHECK", "QXR_SET_PASSWORD", "QXR_HIDDENSTORAGE", "QXR_UNLOCK_READONLY",
    "RestoreFormatLockVersion", "QXR_CUSTOMIZEDPWDCHECK",
};
// QXR_SYNC_DATETIME_STRING stands here in place of plan 2's QXR_SYNC_DATETIME, which has no plan 3
// code. Each name needs a code in the third column of planCodes or in setSpecificCodes.
inline constexpr std::string_view plan3Core[] = {
    "QXR_RESOLUTION", "QXR_VIDEOLOOPRECORD", "QXR_VIDEOLENGTH", "QXR_MICROPHONE", "QXR_VIDEOSTAMP",
    "QXR_UTF8_USERLABEL", "QXR_LIGHTFREQ", "QXR_SYNC_DATETIME_STRING", "QXR_DATEFORMAT",
    "QXR_TIMEFORMAT", "QXR_INFORMATION", "QXR_ISCHARGING", "QXR_STATUS", "QXR_FWVERSION",
    "QXR_WATERMARK", "QXR_HWKEY_RESET", "QXR_META_CATEGORY", "QXR_META_USERID", "QXR_VOICE_SAMPLERATE",
    "QXR_FORMAT_1", "QXR_RESETALL", "QXR_REBOOT", "QXR_FINDDEVICE",
};

// A set as its generation made it: a starting point plus and minus names.
inline constexpr std::string_view planCore = "<plan core>";
// Tested for before the base is looked up as a set name, so a recipe with this base consists of
// its added names alone.
inline constexpr std::string_view nothing = "";
using Names = std::array<const char*, 16>;  // unused slots null

// Rows can be reordered only while each base stays above the sets built on it. The order also
// fixes the positions in commandSets.
struct Recipe {
    std::string_view name;
    Plan plan;
    // Hands over names only; the codes are looked up afresh for the new set.
    std::string_view base;  // planCore, nothing, or an earlier set of the plan
    // Appended after the names that came from the base, in the order written.
    Names added{};
    // Applied before the additions. Each name must be present in the base, otherwise the build
    // stops.
    Names removed{};
};

// In the fixed list order of the sets.
inline constexpr Recipe recipes[] = {
    {"QXRALCmd_0", Plan::One, nothing,
     {"QXR_SYNCDATE", "QXR_SYNCTIME", "QXR_FWVersion_Old", "QXR_REBOOT", "QXR_GetPersonalStamp"}},
    {"QXRALCmd_1", Plan::One, planCore, {"QXR_SET_PWDCHECK", "QXR_USERLABEL", "QXR_IRSWITCH"}},
    {"QXRALCmd_2", Plan::One, planCore,
     {"GET_SET_PWDCHECK", "QXR_LED", "QXR_IRSWITCH", "QXR_UNICODE_USERLABEL", "QXR_RESETPWDMODEL",
      "QXR_CUSTOMIZEDPWDCHECK", "QXR_BUZZERSWITCH", "QXR_RESET"}},
    {"QXRALCmd_3", Plan::One, "QXRALCmd_2", {"QXR_META_CATEGORY", "QXR_META_USERID"}},
    {"QXRALCmd_4", Plan::One, "QXRALCmd_3", {"QXR_VOICE_RECORDING", "QXR_VOICE_SAMPLERATE"}},
    {"QXRDUCmd_0", Plan::One, "QXRALCmd_1", {"QXR_LOCK_CARD"}, {"QXR_IRSWITCH"}},
    {"QXRDUCmd_1", Plan::One, "QXRALCmd_3", {"QXR_LOCK_CARD", "QXR_SET_PWDCHECK"},
     {"GET_SET_PWDCHECK", "QXR_IRSWITCH"}},
    {"QXRDUCmd_2", Plan::One, "QXRDUCmd_1",
     {"QXR_WATERMARK", "QXR_VOICE_RECORDING", "QXR_VOICE_SAMPLERATE", "QXR_LOCKABLE"}},
    {"QXRDUCmd_3", Plan::One, "QXRDUCmd_2", {"QXR_BATTERYLEVEL"}},
    {"QXRISCmd_0", Plan::One, "QXRDUCmd_0"},
    {"QXRISCmd_1", Plan::One, "QXRDUCmd_1", {}, {"QXR_META_CATEGORY", "QXR_META_USERID"}},
    {"QXRISCmd_2", Plan::One, "QXRDUCmd_2"},
    {"QXRISCmd_3", Plan::One, "QXRDUCmd_3"},
    {"QXREMVCmd_1", Plan::Two, planCore, {"WaterMark_Height_second"}},
    {"QXREMVCmd_2", Plan::Two, "QXREMVCmd_1", {"QXR_GYROSTATUS", "QXR_CMDLOCK", "QXR_PRODUCT_UUID"}},
    {"QXREMVCmd_3", Plan::Two, "QXREMVCmd_2", {"QXR_TEAMSYNC", "QXR_TEAMSYNC_GROUP", "QXR_LOCKABLE"}},
    {"QXREMVCmd_4", Plan::Two, "QXREMVCmd_3", {"QXR_FILEFORMAT"}, {"WaterMark_Height_second"}},
    {"QXREMVCmd_5", Plan::Two, "QXREMVCmd_4",
     {"QXR_LED", "QXR_BUZZERSWITCH", "QXR_VIBRATOR", "QXR_BUFFERAUDIO"}},
    {"QXREMVCmd_6", Plan::Two, "QXREMVCmd_5", {"QXR_WEBCAMMODE"}},
    {"QXRKEVCmd_0", Plan::Three, planCore,
     {"QXR_BUFFERLENGTH", "QXR_STEALTH", "QXR_RECORDINGMODE", "QXR_BATTERYCAPACITY", "QXR_TIME_ZONE",
      "QXR_TEAMSYNC", "QXR_TEAMSYNC_GROUP", "QXR_WIFI_FREQBANDS", "QXR_RESET", "QXR_LOCKABLE",
      "QXR_GET_PWDCHECK", "QXR_SET_PASSWORD", "QXR_HIDDENSTORAGE", "QXR_UNLOCK_READONLY"}},
    {"QXRKEVCmd_1", Plan::Three, "QXRKEVCmd_0",
     {"QXR_GPS_FUNCTION", "QXR_LOWLIGHT_FUNCTION", "QXR_PROGRAMABLE_KEY_FUNCTION"},
     {"QXR_TEAMSYNC", "QXR_TEAMSYNC_GROUP"}},
    {"QXRKEVCmd_2", Plan::Three, "QXRKEVCmd_1",
     {"QXR_TEAMSYNC", "QXR_TEAMSYNC_GROUP", "QXR_BLE_TRIGGER_HOST", "QXR_NETWORKMODE", "QXR_STA_HOSTSSID",
      "QXR_STA_HOSTPWD", "QXR_STA_DHCP", "QXR_STA_STATIC_IPADDR", "QXR_STA_RTSP_LVIEWSIZE",
      "QXR_STA_RTSP_LVIEWFPS"}},
    {"QXRKEVCmd_3", Plan::Three, "QXRKEVCmd_2",
     {"QXR_BUFFERAUDIO", "QXR_LED", "QXR_BUZZERSWITCH", "QXR_VIBRATOR"}},
    {"QXRKEVCmd_4", Plan::Three, "QXRKEVCmd_3", {"QXR_WEBCAMMODE"}},
    {"QXRALWCmd_0", Plan::Three, planCore,
     {"QXR_IRSWITCH", "QXR_BATTERYADCVALUE", "QXR_LED", "QXR_BUZZERSWITCH", "QXR_VOICE_RECORDING"}},
    {"QXRALWCmd_1", Plan::Three, "QXRALWCmd_0", {"QXR_RESET"}},
    {"KV7426Cmd_0", Plan::Three, "QXRALWCmd_1", {"QXR_BATTERYLEVEL"}},
    {"KV7426Cmd_1", Plan::Three, "KV7426Cmd_0", {"QXR_WEBCAMMODE"}},
    {"KV7428Cmd_0", Plan::Three, "KV7426Cmd_0", {"QXR_GET_RESERVEDSPACEANDSIZE"}},
    {"KV7428Cmd_1", Plan::Three, "KV7426Cmd_1", {"QXR_GET_RESERVEDSPACEANDSIZE"}},
    {"KV7429Cmd_0", Plan::Three, "KV7428Cmd_1",
     {"QXR_BUFFERLENGTH", "QXR_EIS", "QXR_BUFFERAUDIO", "QXR_RECORDINGMODE", "QXR_CLR_DIRTY_BIT",
      "QXR_BATTERY_RESET", "QXR_POWER_MANAGEMENT", "QXR_TIME_LAPSE", "QXR_CARD_CAPACITY", "QXR_MSDC_RETRY"},
     {"QXR_BATTERYADCVALUE"}},
    {"KV7482Cmd_0", Plan::Three, "QXRKEVCmd_0",
     {"QXR_IRSWITCH", "QXR_FILEFORMAT", "QXR_VOICE_RECORDING", "QXR_BUFFERAUDIO", "QXR_LED",
      "QXR_BUZZERSWITCH", "QXR_VIBRATOR", "QXR_FW_UPGRADE"},
     {"QXR_TIME_ZONE", "QXR_WIFI_FREQBANDS"}},
    {"KV7482Cmd_1", Plan::Three, "KV7482Cmd_0", {"QXR_BLE_TRIGGER_HOST"}},
    {"KV7482Cmd_2", Plan::Three, "KV7482Cmd_1", {"QXR_WEBCAMMODE"}},
    {"KV7486Cmd_0", Plan::Three, "KV7482Cmd_0"},
    {"KV7486Cmd_1", Plan::Three, "KV7482Cmd_0", {"QXR_SD_CARD_STATUS", "QXR_WEBCAMMODE"}},
    {"KV7488Cmd_0", Plan::Three, "KV7486Cmd_1", {"QXR_DEFAULT_RECORD_STATUS", "QXR_GET_RESERVEDSPACEANDSIZE"}},
    {"KV7488Cmd_1", Plan::Three, "KV7488Cmd_0", {"QXR_BLUETOOTH"}},
    {"KV7489Cmd_0", Plan::Three, "KV7486Cmd_1", {"QXR_EIS", "QXR_DEFAULT_RECORD_STATUS"}},
    {"KV7489Cmd_1", Plan::Three, "KV7489Cmd_0"},
    {"KV7472Cmd_0", Plan::Three, "QXRKEVCmd_3"},
    {"KV7472Cmd_1", Plan::Three, "QXRKEVCmd_4"},
    {"KV7476Cmd_0", Plan::Three, "QXRKEVCmd_3"},
    {"KV7476Cmd_1", Plan::Three, "QXRKEVCmd_4"},
    {"KV7434Cmd_0", Plan::Three, "QXRKEVCmd_4",
     {"QXR_FILEFORMAT", "QXR_DEFAULT_RECORD_STATUS", "QXR_GET_RESERVEDSPACEANDSIZE"},
     {"QXR_WIFI_FREQBANDS", "QXR_BLE_TRIGGER_HOST"}},
    {"KV7434Cmd_1", Plan::Three, "KV7434Cmd_0", {"QXR_GPS", "QXR_BLUETOOTH"}, {"QXR_GPS_FUNCTION"}},
    {"KV7454Cmd_0", Plan::Three, "KV7488Cmd_1", {"QXR_EIS", "QXR_TIME_ZONE", "QXR_GPS", "QXR_BLE_TRIGGER_HOST"},
     {"QXR_DEFAULT_RECORD_STATUS"}},
    {"KV7454Cmd_1", Plan::Three, "KV7454Cmd_0", {"QXR_AUTOMODE", "QXR_POWERSAVINGMODE"}},
    {"KV7452Cmd_0", Plan::Three, "KV7454Cmd_1"},
};

// Extra names the application gives some codes (the alias entries of its
// command dictionaries), by the first rule whose text a set name contains.
struct Alias {
    // Null marks an unused slot, which expandAliases skips.
    const char* name;
    int code;
};

struct AliasRule {
    // Matches anywhere in the set name, not just at its start, and one matching text is enough.
    // Null slots are ignored.
    std::array<const char*, 6> anyOf;
    std::array<Alias, 3> aliases;
    // A set name containing this text passes the rule by and goes on to the later ones. "QXRAL"
    // also occurs in "QXRALWCmd_0", which must reach the QXRALW rule to get 0x4D for
    // QXR_FW_UPGRADE instead of 0x05.
    const char* unless = nullptr;
};

// Row order matters, since the search ends at the first match. The last rule has no QXR_FW_UPGRADE
// because its sets carry that name themselves, from KV7482Cmd_0 onwards, with code 0x4D.
inline constexpr AliasRule aliasRules[] = {
    {{"QXRAL"}, {{{"QXR_FW_UPGRADE", 0x05}}}, "QXRALW"},
    {{"QXRDU"}, {{{"QXR_SET_PASSWORD", 0x2B}, {"QXR_FW_UPGRADE", 0x05}}}},
    {{"QXREM"}, {{{"QXR_IS_ENCRYPT", 0x82}, {"QXR_SET_PWDCHECK", 0x83}, {"QXR_FW_UPGRADE", 0x7F}}}},
    {{"QXRIS"}, {{{"QXR_SET_PASSWORD", 0x2B}, {"QXR_FW_UPGRADE", 0x05}}}},
    {{"QXRKE", "KV7472", "KV7476", "KV7434"},
     {{{"QXR_IS_ENCRYPT", 0x64}, {"QXR_SET_PWDCHECK", 0x65}, {"QXR_FW_UPGRADE", 0x4D}}}},
    {{"QXRALW", "KV7426", "KV7428", "KV7429"}, {{{"QXR_FW_UPGRADE", 0x4D}}}},
    {{"KV7482", "KV7486", "KV7488", "KV7489", "KV7454", "KV7452"},
     {{{"QXR_IS_ENCRYPT", 0x64}, {"QXR_SET_PWDCHECK", 0x65}}}},
};

}  // namespace data

// The fullest sets, QXREMVCmd_6 and KV7434Cmd_1, have 55 names. For QXREMVCmd_6 that is 43 from
// the plan core, plus 1, 3 and 3, then one swapped for another, plus 4 and 1.
inline constexpr std::size_t maxEntries = 64;

// One expanded set: each name once, each code once.
struct CommandSet {
    std::string_view name;
    // Fixed storage, so that a set can be a compile-time constant. Only the first `size` slots
    // count; later ones may hold defaults or leftovers of a removal.
    std::array<Entry, maxEntries> held{};
    std::size_t size = 0;

    // The span points into this object and must not outlive it. For the elements of commandSets it
    // stays valid for the whole run.
    constexpr std::span<const Entry> entries() const { return {held.data(), size}; }

    // The optional separates "not in this set" from code 0x00. The expansion also uses it as a
    // plain presence test while the codes are still placeholders.
    constexpr std::optional<std::uint8_t> code(std::string_view command) const {
        for (const Entry& e : entries())
            if (e.name == command) return e.code;
        return std::nullopt;
    }

    // Which name a code stands for in this set.
    constexpr std::optional<std::string_view> command(std::uint8_t code) const {
        // At most one entry can match, because the expansion rejects shared codes. Aliases are not
        // seen here: 0x05 in QXRALCmd_1 gives QXR_REBOOT, although QXR_FW_UPGRADE is an alias for
        // the same code.
        for (const Entry& e : entries())
            if (e.code == code) return e.name;
        return std::nullopt;
    }
};

namespace detail {

constexpr std::span<const std::string_view> core(Plan plan) {
    switch (plan) {
    case Plan::One: return data::plan1Core;
    case Plan::Two: return data::plan2Core;
    case Plan::Three: return data::plan3Core;
    }
    // Reached only by a value that is none of the three enumerators.
    return {};
}

// A set-specific code takes precedence over the plan column. For QXR_LOWLIGHT_FUNCTION,
// QXRKEVCmd_1 gets 0x2A while QXRKEVCmd_2, which is not listed, falls through to 0x2B.
consteval std::uint8_t codeIn(std::string_view set, Plan plan, std::string_view name) {
    for (const auto& special : data::setSpecificCodes)
        if (special.name == name)
            for (const char* s : special.sets)
                if (s && s == set) return special.code;
    for (const auto& row : data::planCodes)
        if (row.name == name && row.code[static_cast<int>(plan)] != data::none)
            return static_cast<std::uint8_t>(row.code[static_cast<int>(plan)]);
    // In a consteval function, reaching a throw makes the call no constant expression, so the
    // compiler rejects the table. No exception exists at run time; the same holds for the other
    // throws here.
    throw "a command of the set has no code in its plan";
}

// Searches only the rows above the set being built. A set based on itself or on a later one is
// therefore rejected here, before it could lead to endless template recursion.
consteval std::size_t recipeBefore(std::size_t built, std::string_view name) {
    for (std::size_t i = 0; i < built; ++i)
        if (data::recipes[i].name == name) return i;
    throw "a set is based on a set that does not come before it";
}

consteval void add(CommandSet& set, std::string_view name) {
    // Works although added entries all have code 0, since only the presence of a result is tested.
    if (set.code(name)) throw "a command occurs twice in a set";
    if (set.size == maxEntries) throw "a set outgrows maxEntries";
    // The real code is filled in by expandSet once the list of names is final.
    set.held[set.size++] = {name, 0};
}

consteval void remove(CommandSet& set, std::string_view name) {
    for (std::size_t i = 0; i < set.size; ++i)
        if (set.held[i].name == name) {
            // Closes the gap by shifting, which keeps the order of the remaining names. The last
            // slot keeps its old content, but lies beyond the reduced size and is overwritten by
            // the next add.
            for (std::size_t j = i + 1; j < set.size; ++j) set.held[j - 1] = set.held[j];
            --set.size;
            return;
        }
    throw "a set drops a command its base does not have";
}

template <std::size_t I>
consteval CommandSet expandSet();

// Each set is a constant evaluation of its own, so that no compiler's limit
// on the steps of one evaluation has to hold all of them at once.
template <std::size_t I>
inline constexpr CommandSet expanded = expandSet<I>();

template <std::size_t I>
consteval CommandSet expandSet() {
    // Has to be constexpr itself, because the `if constexpr` tests and the template argument below
    // need its base as a constant.
    constexpr const data::Recipe& recipe = data::recipes[I];
    CommandSet set;
    set.name = recipe.name;
    // The branches not taken are not instantiated. With an ordinary if, recipeBefore would also be
    // evaluated for the planCore marker and stop the build.
    if constexpr (recipe.base == data::planCore) {
        for (std::string_view name : core(recipe.plan)) add(set, name);
    } else if constexpr (recipe.base != data::nothing) {
        // Naming expanded<...> makes the compiler build the base first, and its base before that.
        // For QXRALCmd_3, row 3, recipeBefore returns 2, the row of QXRALCmd_2. The codes of the
        // base are deliberately not copied.
        for (const Entry& e : expanded<recipeBefore(I, recipe.base)>.entries()) add(set, e.name);
    }
    // Removing first means the size never exceeds the larger of the base and the result, and a
    // name both removed and added moves to the end.
    for (const char* name : recipe.removed)
        if (name) remove(set, name);
    for (const char* name : recipe.added)
        if (name) add(set, name);
    // Runs after all name changes, so names that share a code but never stay together cause no
    // error. Each code is compared only with those before it, because later slots still hold the
    // placeholder 0, which would look like a clash with a real 0x00.
    for (std::size_t k = 0; k < set.size; ++k) {
        set.held[k].code = codeIn(set.name, recipe.plan, set.held[k].name);
        for (std::size_t j = 0; j < k; ++j)
            if (set.held[j].code == set.held[k].code) throw "two commands of a set share a code";
    }
    return set;
}

template <std::size_t... I>
consteval auto expandAll(std::index_sequence<I...>) {
    return std::array<CommandSet, sizeof...(I)>{expanded<I>...};
}

// The count comes from the table, so a new recipe row is enough to create a set.
consteval auto expand() { return expandAll(std::make_index_sequence<std::size(data::recipes)>{}); }

// Builds one list per rule, at the same index as the rule. The entries bypass add and codeIn:
// their codes are taken from the rule as written, and the name of each list stays empty.
consteval auto expandAliases() {
    std::array<CommandSet, std::size(data::aliasRules)> sets{};
    for (std::size_t i = 0; i < sets.size(); ++i)
        for (const data::Alias& alias : data::aliasRules[i].aliases)
            if (alias.name) sets[i].held[sets[i].size++] = {alias.name, static_cast<std::uint8_t>(alias.code)};
    return sets;
}

// Has static storage, so the spans that aliasEntries returns stay valid.
inline constexpr auto aliasSets = expandAliases();

}  // namespace detail

// Every set, in the fixed list order.
inline constexpr auto commandSets = detail::expand();

// Matches the full name, case included. The pointer goes into a static array and needs no release;
// it is null for names such as QXREMVCmd_0, which has no recipe.
constexpr const CommandSet* find(std::string_view setName) {
    for (const CommandSet& set : commandSets)
        if (set.name == setName) return &set;
    return nullptr;
}

// The alias entries the application adds to a set's dictionary. An alias may
// share its code with a command of the set, and some name a code the set
// itself does not have.
constexpr std::span<const Entry> aliasEntries(std::string_view setName) {
    // Goes by text alone, without asking whether the set exists. QXREMVCmd_0 still gets the three
    // QXREM aliases although find returns null for it.
    for (std::size_t i = 0; i < std::size(data::aliasRules); ++i) {
        const data::AliasRule& rule = data::aliasRules[i];
        // Tested before the matching texts, so an exclusion overrides a match in the same rule.
        if (rule.unless && setName.find(rule.unless) != std::string_view::npos) continue;
        for (const char* text : rule.anyOf)
            if (text && setName.find(text) != std::string_view::npos) return detail::aliasSets[i].entries();
    }
    // No rule matched, so the set has no aliases.
    return {};
}

}  // namespace QXRCommandSets
