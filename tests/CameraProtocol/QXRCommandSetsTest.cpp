// The command sets against an independent transcription of the vocabulary:
// codes by plan in hexadecimal text, the set-specific codes, the plan cores,
// and each set as its base with "+name"/"-name" changes.
#include "CameraProtocol/QXRCommandSets.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Dictionary = std::map<std::string, int>;

// Splits at whitespace, however much of it there is. An empty text gives an empty list, which is
// how a set whose changes are "" stays equal to its base.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// One command's code in each of the three plans, as hexadecimal text without a prefix; "-" means
// the plan has no code for it.
struct PlanRow {
    const char* name;
    const char* plan1;
    const char* plan2;
    const char* plan3;
};

// A name may appear in one row only, since expectedCode() stops at the first match. Codes may
// repeat within a column as long as no set holds both names: 66 in plan 2 is both
// WaterMark_Height_second and QXR_FILEFORMAT, and QXREMVCmd_4 drops the first as it adds the
// second.
const PlanRow kCodesByPlan[] = {
    {"QXR_SYNCDATE", "01", "-", "-"}, {"QXR_SYNCTIME", "02", "-", "-"},
    {"QXR_FWVersion_Old", "04", "-", "-"}, {"QXR_REBOOT", "05", "7B", "49"},
    {"QXR_GetPersonalStamp", "08", "-", "-"}, {"QXR_FORMAT_AND_REBOOT", "19", "-", "-"},
    {"QXR_UNLOCK_READONLY", "1D", "86", "68"}, {"QXR_IS_ENCRYPT", "1E", "-", "-"},
    {"QXR_MODEL", "28", "-", "-"}, {"QXR_STATUS", "29", "60", "10"},
    {"QXR_HIDDENSTORAGE", "2A", "85", "67"}, {"QXR_GET_PWDCHECK", "2B", "83", "65"},
    {"QXR_IS_PAIRED", "2C", "-", "-"}, {"QXR_CLEAN", "2F", "-", "-"},
    {"QXR_FORMAT", "31", "-", "-"}, {"QXR_SET_PWDCHECK", "33", "-", "-"},
    {"QXR_UID", "34", "-", "-"}, {"QXR_FWVERSION", "35", "61", "11"},
    {"QXR_RESOLUTION", "36", "50", "00"}, {"QXR_VIDEOSTAMP", "37", "57", "07"},
    {"QXR_USERLABEL", "38", "-", "-"}, {"QXR_MICROPHONE", "39", "54", "04"},
    {"QXR_DATEFORMAT", "3A", "5C", "0C"}, {"QXR_TIMEFORMAT", "3B", "5D", "0D"},
    {"QXR_LIGHTFREQ", "3C", "59", "09"}, {"QXR_ISCHARGING", "3D", "5F", "0F"},
    {"QXR_FORMAT_1", "3E", "78", "46"}, {"QXR_RESETALL", "3F", "7A", "48"},
    {"QXR_FINDDEVICE", "40", "7C", "4A"}, {"QXR_IRSWITCH", "42", "56", "06"},
    {"QXR_VIDEOLOOPRECORD", "43", "51", "01"}, {"QXR_VIDEOLENGTH", "44", "52", "02"},
    {"GET_SET_PWDCHECK", "33", "-", "-"}, {"QXR_LED", "41", "8C", "2F"},
    {"QXR_UNICODE_USERLABEL", "45", "-", "-"}, {"QXR_RESETPWDMODEL", "46", "-", "-"},
    {"QXR_CUSTOMIZEDPWDCHECK", "47", "88", "-"}, {"QXR_BUZZERSWITCH", "48", "8D", "30"},
    {"QXR_RESET", "49", "79", "47"}, {"QXR_META_CATEGORY", "4B", "6F", "1F"},
    {"QXR_META_USERID", "4C", "70", "20"}, {"QXR_VOICE_RECORDING", "50", "76", "26"},
    {"QXR_VOICE_SAMPLERATE", "51", "77", "27"}, {"QXR_LOCK_CARD", "2D", "-", "-"},
    {"QXR_WATERMARK", "4F", "62", "12"}, {"QXR_LOCKABLE", "52", "82", "64"},
    {"QXR_BATTERYLEVEL", "55", "-", "34"}, {"QXR_BUFFERLENGTH", "-", "53", "03"},
    {"QXR_STEALTH", "-", "55", "05"}, {"QXR_UTF8_USERLABEL", "-", "58", "08"},
    {"QXR_EIS", "-", "5A", "0A"}, {"QXR_SYNC_DATETIME", "-", "5B", "-"},
    {"QXR_INFORMATION", "-", "5E", "0E"}, {"WaterMark_Width", "-", "63", "-"},
    {"WaterMark_Height", "-", "64", "-"}, {"WaterMark_Width_second", "-", "65", "-"},
    {"WaterMark_Height_second", "-", "66", "-"}, {"WaterMark_Raw", "-", "67", "-"},
    {"QXR_RECORDINGMODE", "-", "68", "18"}, {"QXR_HWKEY_RESET", "-", "69", "19"},
    {"QXR_IMAGEFLIP", "-", "6C", "-"}, {"QXR_BATTERYCAPACITY", "-", "6D", "1D"},
    {"STM8SUpgrade", "-", "7D", "-"}, {"QXR_SET_PASSWORD", "-", "84", "66"},
    {"RestoreFormatLockVersion", "-", "87", "-"}, {"QXR_GYROSTATUS", "-", "73", "-"},
    {"QXR_CMDLOCK", "-", "96", "-"}, {"QXR_PRODUCT_UUID", "-", "AC", "-"},
    {"QXR_TEAMSYNC", "-", "74", "24"}, {"QXR_TEAMSYNC_GROUP", "-", "75", "25"},
    {"QXR_FILEFORMAT", "-", "66", "16"}, {"QXR_VIBRATOR", "-", "8E", "31"},
    {"QXR_BUFFERAUDIO", "-", "8F", "2E"}, {"QXR_WEBCAMMODE", "-", "E1", "E1"},
    {"QXR_SYNC_DATETIME_STRING", "-", "-", "0B"}, {"QXR_TIME_ZONE", "-", "-", "1E"},
    {"QXR_WIFI_FREQBANDS", "-", "-", "28"}, {"QXR_GPS_FUNCTION", "-", "-", "29"},
    {"QXR_LOWLIGHT_FUNCTION", "-", "-", "2B"}, {"QXR_PROGRAMABLE_KEY_FUNCTION", "-", "-", "2C"},
    {"QXR_BLE_TRIGGER_HOST", "-", "-", "2A"}, {"QXR_NETWORKMODE", "-", "-", "70"},
    {"QXR_STA_HOSTSSID", "-", "-", "71"}, {"QXR_STA_HOSTPWD", "-", "-", "72"},
    {"QXR_STA_DHCP", "-", "-", "73"}, {"QXR_STA_STATIC_IPADDR", "-", "-", "74"},
    {"QXR_STA_RTSP_LVIEWSIZE", "-", "-", "75"}, {"QXR_STA_RTSP_LVIEWFPS", "-", "-", "76"},
    {"QXR_BATTERYADCVALUE", "-", "-", "1D"}, {"QXR_GET_RESERVEDSPACEANDSIZE", "-", "-", "39"},
    {"QXR_CLR_DIRTY_BIT", "-", "-", "45"}, {"QXR_BATTERY_RESET", "-", "-", "4E"},
    {"QXR_POWER_MANAGEMENT", "-", "-", "50"}, {"QXR_TIME_LAPSE", "-", "-", "51"},
    {"QXR_CARD_CAPACITY", "-", "-", "53"}, {"QXR_MSDC_RETRY", "-", "-", "CC"},
    {"QXR_FW_UPGRADE", "-", "-", "4D"}, {"QXR_SD_CARD_STATUS", "-", "-", "36"},
    {"QXR_DEFAULT_RECORD_STATUS", "-", "-", "37"}, {"QXR_BLUETOOTH", "-", "-", "32"},
    {"QXR_GPS", "-", "-", "29"}, {"QXR_AUTOMODE", "-", "-", "3A"},
    {"QXR_POWERSAVINGMODE", "-", "-", "3B"},
};

// A code that the listed sets use in place of their plan's code. The sets are full names separated
// by spaces, without wildcards, so a new set of the same model must be added by hand.
struct OwnCode {
    const char* name;
    const char* code;
    const char* sets;
};

// Some of these keep codes apart within a set. KV7454Cmd_0 has QXR_RECORDINGMODE at 37, the plan 3
// code of QXR_DEFAULT_RECORD_STATUS, which that set removes. QXRKEVCmd_1 has QXR_LOWLIGHT_FUNCTION
// at 2A; QXRKEVCmd_2 adds QXR_BLE_TRIGGER_HOST at 2A and falls back to the plan's 2B for the
// low-light command.
const OwnCode kOwnCodes[] = {
    {"QXR_REBOOT", "4D", "KV7429Cmd_0"},
    {"QXR_LED", "21", "QXRALWCmd_0 QXRALWCmd_1 KV7426Cmd_0 KV7426Cmd_1 KV7428Cmd_0 KV7428Cmd_1"},
    {"QXR_BUZZERSWITCH", "22", "QXRALWCmd_0 QXRALWCmd_1 KV7426Cmd_0 KV7426Cmd_1 KV7428Cmd_0 KV7428Cmd_1"},
    {"QXR_BATTERYLEVEL", "54", "KV7429Cmd_0"},
    {"QXR_RECORDINGMODE", "37", "KV7429Cmd_0 KV7454Cmd_0 KV7454Cmd_1 KV7452Cmd_0"},
    {"QXR_LOWLIGHT_FUNCTION", "2A", "QXRKEVCmd_1"},
    {"QXR_PROGRAMABLE_KEY_FUNCTION", "2B", "QXRKEVCmd_1"},
};

// Starting points for building sets, not sets themselves: a core's key never appears in the
// command-set list. The digit matches the plan of the sets built on it, but the plan is still
// worked out from the set's name by planOf().
const std::map<std::string, std::string> kCores = {
    {"core1",
     "QXR_SYNCDATE QXR_SYNCTIME QXR_FWVersion_Old QXR_REBOOT QXR_FORMAT_AND_REBOOT QXR_UNLOCK_READONLY "
     "QXR_IS_ENCRYPT QXR_MODEL QXR_STATUS QXR_HIDDENSTORAGE QXR_GET_PWDCHECK QXR_IS_PAIRED QXR_CLEAN "
     "QXR_FORMAT QXR_UID QXR_FWVERSION QXR_RESOLUTION QXR_VIDEOSTAMP QXR_MICROPHONE QXR_DATEFORMAT "
     "QXR_TIMEFORMAT QXR_LIGHTFREQ QXR_ISCHARGING QXR_FORMAT_1 QXR_RESETALL QXR_FINDDEVICE "
     "QXR_VIDEOLOOPRECORD QXR_VIDEOLENGTH"},
    {"core2",
     "QXR_RESOLUTION QXR_VIDEOLOOPRECORD QXR_VIDEOLENGTH QXR_BUFFERLENGTH QXR_MICROPHONE QXR_STEALTH "
     "QXR_IRSWITCH QXR_VIDEOSTAMP QXR_UTF8_USERLABEL QXR_LIGHTFREQ QXR_EIS QXR_SYNC_DATETIME QXR_DATEFORMAT "
     "QXR_TIMEFORMAT QXR_INFORMATION QXR_ISCHARGING QXR_STATUS QXR_FWVERSION QXR_WATERMARK WaterMark_Width "
     "WaterMark_Height WaterMark_Width_second WaterMark_Raw QXR_RECORDINGMODE QXR_HWKEY_RESET QXR_IMAGEFLIP "
     "QXR_BATTERYCAPACITY QXR_META_CATEGORY QXR_META_USERID QXR_VOICE_RECORDING QXR_VOICE_SAMPLERATE "
     "QXR_FORMAT_1 QXR_RESET QXR_RESETALL QXR_REBOOT QXR_FINDDEVICE STM8SUpgrade QXR_GET_PWDCHECK "
     "QXR_SET_PASSWORD QXR_HIDDENSTORAGE QXR_UNLOCK_READONLY RestoreFormatLockVersion QXR_CUSTOMIZEDPWDCHECK"},
    {"core3",
     "QXR_RESOLUTION QXR_VIDEOLOOPRECORD QXR_VIDEOLENGTH QXR_MICROPHONE QXR_VIDEOSTAMP QXR_UTF8_USERLABEL "
     "QXR_LIGHTFREQ QXR_SYNC_DATETIME_STRING QXR_DATEFORMAT QXR_TIMEFORMAT QXR_INFORMATION QXR_ISCHARGING "
     "QXR_STATUS QXR_FWVERSION QXR_WATERMARK QXR_HWKEY_RESET QXR_META_CATEGORY QXR_META_USERID "
     "QXR_VOICE_SAMPLERATE QXR_FORMAT_1 QXR_RESETALL QXR_REBOOT QXR_FINDDEVICE"},
};

// One set described as a difference from another. QXRDUCmd_1, for example, starts from the 38
// names of QXRALCmd_3, adds two and removes two, and so has 38 again.
struct Membership {
    const char* set;
    // Written down separately rather than computed from base and changes, so it checks the
    // production set's size on its own.
    std::size_t entries;
    const char* base;  // a core, an earlier set, or "" for nothing
    // Applied from left to right. Adding a name already present or removing one that is absent
    // changes nothing and raises no error here; such a slip shows only when the result is compared
    // with the real set.
    const char* changes;
};

// In the sets' list order.
const Membership kSets[] = {
    {"QXRALCmd_0", 5, "",
     "+QXR_SYNCDATE +QXR_SYNCTIME +QXR_FWVersion_Old +QXR_REBOOT +QXR_GetPersonalStamp"},
    {"QXRALCmd_1", 31, "core1", "+QXR_SET_PWDCHECK +QXR_USERLABEL +QXR_IRSWITCH"},
    {"QXRALCmd_2", 36, "core1",
     "+GET_SET_PWDCHECK +QXR_LED +QXR_IRSWITCH +QXR_UNICODE_USERLABEL +QXR_RESETPWDMODEL "
     "+QXR_CUSTOMIZEDPWDCHECK +QXR_BUZZERSWITCH +QXR_RESET"},
    {"QXRALCmd_3", 38, "QXRALCmd_2", "+QXR_META_CATEGORY +QXR_META_USERID"},
    {"QXRALCmd_4", 40, "QXRALCmd_3", "+QXR_VOICE_RECORDING +QXR_VOICE_SAMPLERATE"},
    {"QXRDUCmd_0", 31, "QXRALCmd_1", "+QXR_LOCK_CARD -QXR_IRSWITCH"},
    {"QXRDUCmd_1", 38, "QXRALCmd_3", "+QXR_LOCK_CARD +QXR_SET_PWDCHECK -GET_SET_PWDCHECK -QXR_IRSWITCH"},
    {"QXRDUCmd_2", 42, "QXRDUCmd_1", "+QXR_WATERMARK +QXR_VOICE_RECORDING +QXR_VOICE_SAMPLERATE +QXR_LOCKABLE"},
    {"QXRDUCmd_3", 43, "QXRDUCmd_2", "+QXR_BATTERYLEVEL"},
    {"QXRISCmd_0", 31, "QXRDUCmd_0", ""},
    {"QXRISCmd_1", 36, "QXRDUCmd_1", "-QXR_META_CATEGORY -QXR_META_USERID"},
    {"QXRISCmd_2", 42, "QXRDUCmd_2", ""},
    {"QXRISCmd_3", 43, "QXRDUCmd_3", ""},
    {"QXREMVCmd_1", 44, "core2", "+WaterMark_Height_second"},
    {"QXREMVCmd_2", 47, "QXREMVCmd_1", "+QXR_GYROSTATUS +QXR_CMDLOCK +QXR_PRODUCT_UUID"},
    {"QXREMVCmd_3", 50, "QXREMVCmd_2", "+QXR_TEAMSYNC +QXR_TEAMSYNC_GROUP +QXR_LOCKABLE"},
    {"QXREMVCmd_4", 50, "QXREMVCmd_3", "+QXR_FILEFORMAT -WaterMark_Height_second"},
    {"QXREMVCmd_5", 54, "QXREMVCmd_4", "+QXR_LED +QXR_BUZZERSWITCH +QXR_VIBRATOR +QXR_BUFFERAUDIO"},
    {"QXREMVCmd_6", 55, "QXREMVCmd_5", "+QXR_WEBCAMMODE"},
    {"QXRKEVCmd_0", 37, "core3",
     "+QXR_BUFFERLENGTH +QXR_STEALTH +QXR_RECORDINGMODE +QXR_BATTERYCAPACITY +QXR_TIME_ZONE +QXR_TEAMSYNC "
     "+QXR_TEAMSYNC_GROUP +QXR_WIFI_FREQBANDS +QXR_RESET +QXR_LOCKABLE +QXR_GET_PWDCHECK +QXR_SET_PASSWORD "
     "+QXR_HIDDENSTORAGE +QXR_UNLOCK_READONLY"},
    {"QXRKEVCmd_1", 38, "QXRKEVCmd_0",
     "+QXR_GPS_FUNCTION +QXR_LOWLIGHT_FUNCTION +QXR_PROGRAMABLE_KEY_FUNCTION -QXR_TEAMSYNC -QXR_TEAMSYNC_GROUP"},
    {"QXRKEVCmd_2", 48, "QXRKEVCmd_1",
     "+QXR_TEAMSYNC +QXR_TEAMSYNC_GROUP +QXR_BLE_TRIGGER_HOST +QXR_NETWORKMODE +QXR_STA_HOSTSSID "
     "+QXR_STA_HOSTPWD +QXR_STA_DHCP +QXR_STA_STATIC_IPADDR +QXR_STA_RTSP_LVIEWSIZE +QXR_STA_RTSP_LVIEWFPS"},
    {"QXRKEVCmd_3", 52, "QXRKEVCmd_2", "+QXR_BUFFERAUDIO +QXR_LED +QXR_BUZZERSWITCH +QXR_VIBRATOR"},
    {"QXRKEVCmd_4", 53, "QXRKEVCmd_3", "+QXR_WEBCAMMODE"},
    {"QXRALWCmd_0", 28, "core3",
     "+QXR_IRSWITCH +QXR_BATTERYADCVALUE +QXR_LED +QXR_BUZZERSWITCH +QXR_VOICE_RECORDING"},
    {"QXRALWCmd_1", 29, "QXRALWCmd_0", "+QXR_RESET"},
    {"KV7426Cmd_0", 30, "QXRALWCmd_1", "+QXR_BATTERYLEVEL"},
    {"KV7426Cmd_1", 31, "KV7426Cmd_0", "+QXR_WEBCAMMODE"},
    {"KV7428Cmd_0", 31, "KV7426Cmd_0", "+QXR_GET_RESERVEDSPACEANDSIZE"},
    {"KV7428Cmd_1", 32, "KV7426Cmd_1", "+QXR_GET_RESERVEDSPACEANDSIZE"},
    {"KV7429Cmd_0", 41, "KV7428Cmd_1",
     "+QXR_BUFFERLENGTH +QXR_EIS +QXR_BUFFERAUDIO +QXR_RECORDINGMODE +QXR_CLR_DIRTY_BIT +QXR_BATTERY_RESET "
     "+QXR_POWER_MANAGEMENT +QXR_TIME_LAPSE +QXR_CARD_CAPACITY +QXR_MSDC_RETRY -QXR_BATTERYADCVALUE"},
    {"KV7482Cmd_0", 43, "QXRKEVCmd_0",
     "+QXR_IRSWITCH +QXR_FILEFORMAT +QXR_VOICE_RECORDING +QXR_BUFFERAUDIO +QXR_LED +QXR_BUZZERSWITCH "
     "+QXR_VIBRATOR +QXR_FW_UPGRADE -QXR_TIME_ZONE -QXR_WIFI_FREQBANDS"},
    {"KV7482Cmd_1", 44, "KV7482Cmd_0", "+QXR_BLE_TRIGGER_HOST"},
    {"KV7482Cmd_2", 45, "KV7482Cmd_1", "+QXR_WEBCAMMODE"},
    {"KV7486Cmd_0", 43, "KV7482Cmd_0", ""},
    {"KV7486Cmd_1", 45, "KV7482Cmd_0", "+QXR_SD_CARD_STATUS +QXR_WEBCAMMODE"},
    {"KV7488Cmd_0", 47, "KV7486Cmd_1", "+QXR_DEFAULT_RECORD_STATUS +QXR_GET_RESERVEDSPACEANDSIZE"},
    {"KV7488Cmd_1", 48, "KV7488Cmd_0", "+QXR_BLUETOOTH"},
    {"KV7489Cmd_0", 47, "KV7486Cmd_1", "+QXR_EIS +QXR_DEFAULT_RECORD_STATUS"},
    {"KV7489Cmd_1", 47, "KV7489Cmd_0", ""},
    {"KV7472Cmd_0", 52, "QXRKEVCmd_3", ""},
    {"KV7472Cmd_1", 53, "QXRKEVCmd_4", ""},
    {"KV7476Cmd_0", 52, "QXRKEVCmd_3", ""},
    {"KV7476Cmd_1", 53, "QXRKEVCmd_4", ""},
    {"KV7434Cmd_0", 54, "QXRKEVCmd_4",
     "+QXR_FILEFORMAT +QXR_DEFAULT_RECORD_STATUS +QXR_GET_RESERVEDSPACEANDSIZE -QXR_WIFI_FREQBANDS "
     "-QXR_BLE_TRIGGER_HOST"},
    {"KV7434Cmd_1", 55, "KV7434Cmd_0", "+QXR_GPS +QXR_BLUETOOTH -QXR_GPS_FUNCTION"},
    {"KV7454Cmd_0", 51, "KV7488Cmd_1",
     "+QXR_EIS +QXR_TIME_ZONE +QXR_GPS +QXR_BLE_TRIGGER_HOST -QXR_DEFAULT_RECORD_STATUS"},
    {"KV7454Cmd_1", 53, "KV7454Cmd_0", "+QXR_AUTOMODE +QXR_POWERSAVINGMODE"},
    {"KV7452Cmd_0", 53, "KV7454Cmd_1", ""},
};

// Derives the plan from the set's name alone. Names that match no prefix, which includes the KV
// sets, fall through to plan 3, so a new plan 1 or plan 2 family needs its own test here.
int planOf(const std::string& set) {
    // "QXRALW" also starts with "QXRAL" but belongs to plan 3. Without the second condition
    // QXRALWCmd_0 would be given plan 1 codes, such as 05 instead of 49 for QXR_REBOOT.
    if (set.starts_with("QXRAL") && !set.starts_with("QXRALW")) return 1;
    if (set.starts_with("QXRDU") || set.starts_with("QXRIS")) return 1;
    return set.starts_with("QXREMV") ? 2 : 3;
}

// Looks for a set-specific code first and then for the plan's, returning -1 if there is neither.
// QXR_RECORDINGMODE is 0x37 in KV7454Cmd_0 through kOwnCodes, but 0x18 in KV7488Cmd_0 through the
// plan 3 column.
int expectedCode(const std::string& set, const std::string& name) {
    // This has to come before the plan table, which also has a row for each of these commands and
    // would otherwise hide the exception. Set names are compared as whole words, so KV7426Cmd_0
    // doesn't match KV7426Cmd_1.
    for (const OwnCode& own : kOwnCodes)
        for (const std::string& s : words(own.sets))
            if (own.name == name && s == set) return std::stoi(own.code, nullptr, 16);
    for (const PlanRow& row : kCodesByPlan) {
        if (row.name != name) continue;
        // The column follows the set being asked about, not the set or core the name was inherited
        // from.
        const std::string code = planOf(set) == 1 ? row.plan1 : planOf(set) == 2 ? row.plan2 : row.plan3;
        // A name listed in a set whose plan has no code for it stays in the expected dictionary
        // with -1 instead of vanishing, so the mistake shows up in the comparison.
        return code == "-" ? -1 : std::stoi(code, nullptr, 16);
    }
    return -1;
}

// Each set's names from the transcription, with their codes.
std::map<std::string, Dictionary> expectedSets() {
    // Filled in the order of kSets, which lets a set build on any set above it.
    std::map<std::string, std::set<std::string>> names;
    for (const Membership& m : kSets) {
        std::set<std::string> current;
        // The three kinds of base are told apart here: a core's key, then any other non-empty text
        // as an earlier set, and "" leaves the names empty, as for QXRALCmd_0.
        if (kCores.contains(m.base)) {
            const auto core = words(kCores.at(m.base));
            current.insert(core.begin(), core.end());
        } else if (*m.base) {
            // Copies the finished names of the base, so the changes below don't reach back into
            // it. A base listed further down, or misspelled, makes at() throw and fails the test.
            current = names.at(m.base);
        }
        // words() never yields an empty string, so change[0] exists. Only '+' is checked; a change
        // with any other first character counts as a removal, and substr(1) drops that character
        // either way.
        for (const std::string& change : words(m.changes)) {
            if (change[0] == '+') current.insert(change.substr(1));
            else current.erase(change.substr(1));
        }
        names[m.set] = current;
    }
    // Codes are looked up only after membership is settled, under each set's own name. KV7429Cmd_0
    // inherits QXR_REBOOT from KV7428Cmd_1, where it is 0x49, yet gets its own 0x4D.
    std::map<std::string, Dictionary> sets;
    for (const auto& [set, members] : names)
        for (const std::string& name : members) sets[set][name] = expectedCode(set, name);
    return sets;
}

// Turns a production set into the form expectedSets() uses, so the two compare as maps, regardless
// of entry order. emplace keeps the first of two entries with the same name, so a duplicate makes
// the map smaller than the set's size.
Dictionary entriesOf(const QXRCommandSets::CommandSet& set) {
    Dictionary out;
    for (const auto& e : set.entries()) out.emplace(std::string(e.name), e.code);
    return out;
}

// Compares position, size and contents. Size is checked apart from contents because a duplicate
// entry with the right first code would disappear in entriesOf() and leave the maps equal.
TEST(QXRCommandSets, EverySetInListOrderWithItsEntriesAndCodes) {
    const auto expected = expectedSets();
    // Must stop the test on failure, because the loop indexes both lists with the length of kSets.
    ASSERT_EQ(std::size(QXRCommandSets::commandSets), std::size(kSets));
    for (std::size_t i = 0; i < std::size(kSets); ++i) {
        const auto& actual = QXRCommandSets::commandSets[i];
        // Also fatal: after one inserted or missing set each later position would be compared with
        // the wrong row, and the messages would bury the cause.
        ASSERT_EQ(actual.name, kSets[i].set) << "position " << i;
        EXPECT_EQ(actual.size, kSets[i].entries) << actual.name;
        EXPECT_EQ(entriesOf(actual), expected.at(kSets[i].set)) << actual.name;
    }
}

// Works from the production sets; only planOf() comes from the transcription. For each name it
// gathers the plans it occurs in and the codes it has anywhere, then keeps the names that span
// plans with a single code.
TEST(QXRCommandSets, HoldsTheWholeVocabularyAndOnlyTheWebcamCommandKeepsItsCodeAcrossPlans) {
    std::map<std::string, std::set<int>> plans;
    std::map<std::string, std::set<int>> codes;
    for (const auto& set : QXRCommandSets::commandSets)
        for (const auto& e : set.entries()) {
            // Sets rather than counters, so a command found in ten sets of one plan still counts
            // as one plan.
            plans[std::string(e.name)].insert(planOf(std::string(set.name)));
            codes[std::string(e.name)].insert(e.code);
        }
    // Equals the number of rows in kCodesByPlan, so a command added to the vocabulary needs a row
    // there as well as a new total here.
    EXPECT_EQ(plans.size(), 103u);
    std::vector<std::string> inSeveralPlans;
    std::vector<std::string> keepingTheirCode;
    for (const auto& [name, inPlans] : plans) {
        // A name found in one plan has no second plan to differ from, so keeping its code there
        // would say nothing.
        if (inPlans.size() < 2) continue;
        inSeveralPlans.push_back(name);
        // The codes include the set-specific ones, so a command equal across plans but different
        // in one set wouldn't count as keeping its code. QXR_WEBCAMMODE is 0xE1 in plans 2 and 3
        // and has no exceptions.
        if (codes[name].size() == 1) keepingTheirCode.push_back(name);
    }
    EXPECT_EQ(inSeveralPlans.size(), 45u);
    // Both the name and the number of names are pinned. If more are ever expected, they must be
    // listed alphabetically, the order in which the map is walked.
    EXPECT_EQ(keepingTheirCode, std::vector<std::string>{"QXR_WEBCAMMODE"});
}

// Covers near misses: a set number that doesn't exist, since the QXREMV sets begin at 1, and names
// that differ only in case.
TEST(QXRCommandSets, LooksUpSetsAndNamesExactly) {
    EXPECT_EQ(QXRCommandSets::find("QXREMVCmd_0"), nullptr);
    EXPECT_EQ(QXRCommandSets::find("qxralcmd_1"), nullptr);
    const auto* set = QXRCommandSets::find("QXRALCmd_1");
    ASSERT_NE(set, nullptr);
    // These two names are close enough to be confused by loose matching, yet have different codes,
    // 0x04 and 0x35. A lookup that ignored case would also accept the two spellings below.
    EXPECT_EQ(set->code("QXR_FWVersion_Old"), 0x04);
    EXPECT_EQ(set->code("QXR_FWVERSION"), 0x35);
    EXPECT_EQ(set->code("qxr_fwversion"), std::nullopt);
    EXPECT_EQ(set->code("QXR_Fwversion_old"), std::nullopt);
}

// The reverse lookup depends on the set, since one code stands for different commands: 0x1D is
// QXR_UNLOCK_READONLY in plan 1, but in plan 3 it is QXR_BATTERYCAPACITY or QXR_BATTERYADCVALUE,
// depending on which one the set holds.
TEST(QXRCommandSets, NamesTheCommandACodeStandsForInOneSet) {
    struct Case {
        const char* set;
        int code;
        const char* name;  // nullptr: the set lacks the code
    };
    // The cases without a name use codes that exist elsewhere. 0x0E is QXR_INFORMATION in plan 3
    // only, and 0x34 is QXR_UID in plan 1, but QXRALCmd_0 doesn't contain that command. A lookup
    // across the whole vocabulary would wrongly find them.
    const Case cases[] = {
        {"QXRALCmd_1", 0x1D, "QXR_UNLOCK_READONLY"},
        {"QXRKEVCmd_0", 0x1D, "QXR_BATTERYCAPACITY"},
        {"QXRALWCmd_0", 0x1D, "QXR_BATTERYADCVALUE"},
        {"QXRALCmd_1", 0x29, "QXR_STATUS"},
        {"QXRKEVCmd_1", 0x29, "QXR_GPS_FUNCTION"},
        {"KV7434Cmd_1", 0x29, "QXR_GPS"},
        {"QXREMVCmd_3", 0x66, "WaterMark_Height_second"},
        {"QXREMVCmd_4", 0x66, "QXR_FILEFORMAT"},
        {"QXRALCmd_2", 0x33, "GET_SET_PWDCHECK"},
        {"QXRALCmd_1", 0x0E, nullptr},
        {"QXREMVCmd_6", 0x0E, nullptr},
        {"QXRALCmd_0", 0x34, nullptr},
    };
    for (const Case& c : cases) {
        const auto* set = QXRCommandSets::find(c.set);
        // Fatal, because the set is dereferenced on the next line.
        ASSERT_NE(set, nullptr) << c.set;
        const auto name = set->command(static_cast<std::uint8_t>(c.code));
        if (c.name) EXPECT_EQ(name, std::optional<std::string_view>(c.name)) << c.set << " " << c.code;
        else EXPECT_EQ(name, std::nullopt) << c.set << " " << c.code;
    }
}

}  // namespace
