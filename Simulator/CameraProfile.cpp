/*
 * Turns a camera's JSON description into a CameraProfile and judges whether the result is
 * consistent. The two steps are separate: fromJSON() throws at the first missing or wrongly typed
 * key it meets, while option positions, texts and sizes that do not fit the camera are stored as
 * they are and left to problems(), which gathers its findings in a list. named() and all() go
 * through folder() and load(), so an error carries the file's stem as the profile's name. The
 * command set found by commandSetName() decides which settings, time zone and label problems()
 * accepts.
 */
#include "Simulator/CameraProfile.h"

#include "CameraProtocol/EnumSettings.h"
#include "CameraProtocol/QXRCommandSets.h"
#include "CameraProtocol/QXRModels.h"
#include "CameraProtocol/TIME_ZONE.h"
#include "CameraProtocol/TimeLapseCodec.h"
#include "Simulator/FirmwareGenerations.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The one serial that problems() accepts although it does not contain the profile's uid.
constexpr std::string_view kPlaceholderSerial = "966110000000100";
constexpr std::size_t kLongestSerial = 29;
constexpr std::size_t kLongestTextAnswer = 199;  // a 200-byte reply with its terminating zero

// Builds the error without throwing it; the callers throw, so the end of each failing path shows
// where it happens.
std::runtime_error profileError(const std::string& name, const std::string& why) {
    return std::runtime_error("camera profile " + name + ": " + why);
}

// Typed access to the top-level keys of one profile. It keeps references, so the name and the
// document must outlive it, as fromJSON()'s parameters do.
class Reader {
public:
    Reader(const std::string& name, const json& document) : name_(name), document_(document) {}

    std::string text(const char* key) const {
        const auto value = optionalText(key);
        if (!value) throw profileError(name_, std::string("needs the text \"") + key + "\"");
        return *value;
    }
    // An absent key gives nullopt, but a key that is present with another type throws, null
    // included, so a mistyped value is not taken for a missing one.
    std::optional<std::string> optionalText(const char* key) const {
        if (!document_.contains(key)) return std::nullopt;
        if (!document_[key].is_string()) throw profileError(name_, std::string("\"") + key + "\" is not a text");
        return document_[key].get<std::string>();
    }
    bool flag(const char* key) const {
        if (!document_.contains(key)) return false;
        if (!document_[key].is_boolean()) throw profileError(name_, std::string("\"") + key + "\" is not true or false");
        return document_[key].get<bool>();
    }
    std::vector<std::string> texts(const char* key) const {
        if (!document_.contains(key)) return {};
        std::vector<std::string> list;
        // The JSON library iterates a lone value as one element and null as none, so a bare text
        // reads as a list of one.
        for (const auto& item : document_[key]) {
            if (!item.is_string()) throw profileError(name_, std::string("\"") + key + "\" holds a non-text");
            list.push_back(item.get<std::string>());
        }
        return list;
    }

private:
    const std::string& name_;
    const json& document_;
};

// A byte count of the "volume" object, or `fallback` when it names none.
std::int64_t volumeBytes(const std::string& name, const json& volume, const char* key, std::int64_t fallback) {
    if (!volume.contains(key)) return fallback;
    const json& value = volume[key];
    // Beyond the signed range an unsigned count reads as negative.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0)
        throw profileError(name, std::string("the volume's \"") + key + "\" is not a byte count");
    return value.get<std::int64_t>();
}

// The profile's present sizes serve as fallbacks, so a volume that names just "free" keeps the
// default capacity. Whether free exceeds capacity is left to problems().
void readVolume(CameraProfile& profile, const json& volume) {
    if (!volume.is_object()) throw profileError(profile.name, "\"volume\" is not an object");
    profile.volumeCapacityBytes = volumeBytes(profile.name, volume, "capacity", profile.volumeCapacityBytes);
    profile.volumeFreeBytes = volumeBytes(profile.name, volume, "free", profile.volumeFreeBytes);
}

std::int64_t timeLapseWord(const std::string& name, const json& value) {
    // The parser stores non-negative integers as unsigned, so a negative number matches neither
    // branch and reaches the throw.
    if (value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        char* end = nullptr;
        // Base 0 lets the prefix choose the radix: "0x10" is 16, "16" is 16 and "010" is octal 8.
        // An overflowing text yields the largest unsigned long long, which the range test refuses;
        // the empty text needs its own test because it also leaves end at the terminator.
        const unsigned long long word = std::strtoull(text.c_str(), &end, 0);
        if (!text.empty() && *end == '\0' && word <= 0xFFFF'FFFF) return static_cast<std::int64_t>(word);
    }
    throw profileError(name, "TIME_LAPSE is not a 32-bit word");
}

// Checks the type of each value but not its range: position 9 of a two-option setting is stored
// here and reported by problems(). An unknown setting name throws at once, since there is no key
// to store it under.
void readSettings(CameraProfile& profile, const json& settings) {
    if (!settings.is_object()) throw profileError(profile.name, "\"settings\" is not an object");
    for (const auto& [key, value] : settings.items()) {
        const auto setting = fromCaseName<EnumSettings>(key);
        if (!setting) throw profileError(profile.name, "no setting is called " + key);
        // The time zone is a text and the settings map holds integers, so it goes to its own
        // field, and problems() checks it apart from the map.
        if (*setting == EnumSettings::TIME_ZONE) {
            if (!value.is_string()) throw profileError(profile.name, "TIME_ZONE is not an offset text");
            profile.timeZone = value.get<std::string>();
        } else if (*setting == EnumSettings::TIME_LAPSE) {
            profile.settings[*setting] = timeLapseWord(profile.name, value);
        } else {
            if (!value.is_number_integer()) throw profileError(profile.name, key + " is not an option position");
            profile.settings[*setting] = value.get<std::int64_t>();
        }
    }
}

// The length of the camera's full resolution list, by model.
std::int64_t resolutionOptionCount(std::string_view model) {
    static const std::map<std::string_view, std::int64_t> counts{
        {"QXREMV", 3}, {"QXRKEV", 3}, {"KV7472", 3}, {"KV7476", 3}, {"KV7426", 4}, {"KV7428", 4},
        {"KV7429", 4}, {"KV7482", 5}, {"KV7486", 5}, {"KV7488", 5}, {"KV7489", 5}, {"KV7434", 4},
        {"KV7454", 4}, {"KV7452", 4},
    };
    // Models outside the table count as having two resolutions, so an unknown model still gets an
    // answer here; problems() reports the model itself.
    const auto found = counts.find(model);
    return found == counts.end() ? 2 : found->second;
}

// Matches either mark anywhere in the firmware text; such firmware offers four video lengths
// instead of the full enumeration.
bool isCustomerEdition(std::string_view firmware) {
    return firmware.find("I0919") != std::string_view::npos || firmware.find("I0823") != std::string_view::npos;
}

// How many options a setting has on this camera; on/off for the rest.
std::int64_t optionCount(const CameraProfile& profile, EnumSettings setting) {
    switch (setting) {
    case EnumSettings::RESOLUTION: return resolutionOptionCount(profile.model);
    case EnumSettings::VIDEOLENGTH: return isCustomerEdition(profile.firmware) ? 4 : caseCount<VIDEOLENGTH>();
    case EnumSettings::BUFFERLENGTH: return caseCount<BUFFERLENGTH>();
    case EnumSettings::TIMEFORMAT: return caseCount<TIMEFORMAT>();
    case EnumSettings::DATEFORMAT: return caseCount<DATEFORMAT>();
    case EnumSettings::LIGHTFREQ: return caseCount<LIGHTFREQ>();
    case EnumSettings::IRSWITCH: return caseCount<IRSWITCH>();
    case EnumSettings::RECORDINGMODE: return caseCount<RECORDINGMODE>();
    case EnumSettings::DEFAULT_RECORD_STATUS: return caseCount<DEFAULT_RECORDING_STATUS>();
    case EnumSettings::VOICE_SAMPLERATE: return caseCount<VOICE_SAMPLERATE>();
    case EnumSettings::FILEFORMAT: return caseCount<FILEFORMAT>();
    case EnumSettings::TEAMSYNC_GROUP: return 11;  // off, then groups 1 to 10
    default: return caseCount<IsEnableStatement>();
    }
}

// A schedule is valid when both hours are 0 to 23 and encoding the decoded fields gives the same
// word again. The round trip refuses words with bits that decoding drops or changes. The word for
// no schedule is accepted before any decoding.
bool isTimeLapseSchedule(std::int64_t word) {
    if (word == kTimeLapseNotSet) return true;
    const TimeLapseSettingModel schedule = decodeTimeLapseSetting(word);
    return schedule.startHour <= 23 && schedule.endHour <= 23 &&
           encodeTimeLapseSetting(schedule.startHour, schedule.endHour, schedule.days,
                                  schedule.timeLapseInterval) == word;
}

// The label command the application reads first, of those the set has.
std::optional<std::string_view> labelCommand(const QXRCommandSets::CommandSet& set) {
    // The order is the priority: a set with both the UTF-8 and the plain label command is judged
    // by the UTF-8 one.
    for (std::string_view command :
         {"QXR_UTF8_USERLABEL", "QXR_UNICODE_USERLABEL", "QXR_USERLABEL", "QXR_GetPersonalStamp"})
        if (set.code(command)) return command;
    return std::nullopt;
}

// Returns the first thing that keeps the set from carrying the label, or nullopt. The limit
// depends on the label command, and a set without one accepts just the empty label.
std::optional<std::string> labelProblem(const CameraProfile& profile, const QXRCommandSets::CommandSet& set) {
    const auto command = labelCommand(set);
    if (!command) return profile.label.empty() ? std::nullopt : std::optional<std::string>("its set reads no label");
    // Text answers end at a zero byte, so one inside the label would cut it short.
    if (profile.label.find('\0') != std::string::npos) return "the label holds a zero byte";
    if (*command != "QXR_UNICODE_USERLABEL")
        return profile.label.size() > kLongestTextAnswer ? std::optional<std::string>("the label is too long")
                                                          : std::nullopt;
    // Four hex digits a character after a two-character marker: the basic plane only.
    std::size_t characters = 0;
    for (unsigned char byte : profile.label) {
        // UTF-8 continuation bytes are skipped, so a two-byte letter counts once. Lead bytes from
        // 0xF0 start four-byte sequences, which lie beyond four hex digits.
        if ((byte & 0xC0) != 0x80) ++characters;
        if (byte >= 0xF0) return "the label leaves the basic plane its set can carry";
    }
    // 49 characters need 2 + 196 = 198 bytes and fit; 50 need 202 and do not.
    if (2 + 4 * characters > kLongestTextAnswer) return "the label is too long";
    return std::nullopt;
}

}  // namespace

CameraProfile CameraProfile::fromJSON(const std::string& name, const json& document) {
    if (!document.is_object()) throw profileError(name, "is not a JSON object");
    const Reader read(name, document);
    CameraProfile profile;
    // Set before the settings and volume are read, because their errors take the name from the
    // profile.
    profile.name = name;
    profile.model = read.text("model");
    profile.firmware = read.text("firmware");
    profile.uid = read.text("uid");
    profile.commandSet = read.optionalText("commandSet");
    // Needs the uid read above, which stands in when no serial is given.
    profile.serial = read.optionalText("serial").value_or(profile.uid);
    profile.information = read.optionalText("information");
    profile.firmwareLengthDigit = read.flag("firmwareLengthDigit");
    profile.label = read.optionalText("label").value_or("");
    profile.locked = read.flag("locked");
    profile.encrypted = read.flag("encrypted");
    profile.cardError = read.flag("cardError");
    profile.volumeFolders = read.texts("volumeFolders");
    if (document.contains("settings")) readSettings(profile, document["settings"]);
    if (document.contains("volume")) readVolume(profile, document["volume"]);
    profile.document = document;
    return profile;
}

CameraProfile CameraProfile::load(const fs::path& file) {
    const std::string name = file.stem().string();
    std::ifstream in(file);
    if (!in) throw profileError(name, "cannot read " + file.string());
    // With exceptions off, a syntax error gives a discarded value, so the error thrown next can
    // name the profile.
    json document = json::parse(in, nullptr, false);
    if (document.is_discarded()) throw profileError(name, "is not valid JSON");
    return fromJSON(name, document);
}

fs::path CameraProfile::folder() {
    if (const char* configured = std::getenv("STELVANE_CAMERA_PROFILES")) return configured;
    return STELVANE_CAMERA_PROFILES_DIR;
}

CameraProfile CameraProfile::named(const std::string& name) { return load(folder() / (name + ".json")); }

std::vector<std::string> CameraProfile::names() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder()))
        if (entry.path().extension() == ".json") found.push_back(entry.path().stem().string());
    // Directory iteration has no specified order; sorting makes names() and all() repeatable.
    std::ranges::sort(found);
    return found;
}

std::vector<CameraProfile> CameraProfile::all() {
    std::vector<CameraProfile> profiles;
    // One unreadable or malformed profile throws out of the whole call; inconsistent ones are
    // still returned.
    for (const auto& name : names()) profiles.push_back(named(name));
    return profiles;
}

std::string CameraProfile::commandSetName() const {
    // An explicit commandSet wins even where model and firmware would choose a set themselves.
    return commandSet.value_or(FirmwareGenerations::commandSetOf(model, firmware));
}

std::string CameraProfile::informationText() const {
    return information.value_or(model + "-" + firmware + "-0-" + uid);
}

VirtualCamera::Identity CameraProfile::identity() const {
    // Fields not assigned below keep the defaults of Identity. The volume is named after the uid,
    // not the serial, so uid "123" gives "QXR_123" whatever the serial.
    VirtualCamera::Identity identity;
    identity.productName = "QXR Camera " + model;
    identity.serialNumber = serial;
    identity.volumeName = "QXR_" + uid;
    identity.volumeCapacityBytes = volumeCapacityBytes;
    identity.volumeFreeBytes = volumeFreeBytes;
    return identity;
}

bool CameraProfile::isOption(EnumSettings setting, std::int64_t value) const {
    if (setting == EnumSettings::TIME_LAPSE) return isTimeLapseSchedule(value);
    // Positions count from zero: a KV7482 has five resolutions, so 0 to 4 are accepted and 5 is
    // not.
    return value >= 0 && value < optionCount(*this, setting);
}

bool CameraProfile::isTimeZone(std::string_view offset) {
    return offset.size() == 6 && parseTimeZoneOffset(offset) >= 0;
}

std::vector<std::string> CameraProfile::problems() const {
    std::vector<std::string> found;
    if (!QXRModels::find(model)) found.push_back("the model " + model + " is not one of the eighteen");
    if (volumeFreeBytes > volumeCapacityBytes) found.push_back("its volume has more bytes free than it holds");
    const QXRCommandSets::CommandSet* set = QXRCommandSets::find(commandSetName());
    if (!set) {
        found.push_back(commandSetName().empty() ? "its firmware speaks no command set"
                                                 : "its firmware speaks " + commandSetName() + ", which no camera has");
        // The remaining checks look commands up in the set, so they cannot run without one; the
        // findings so far are still returned.
        return found;
    }
    for (const auto& [setting, value] : settings) {
        const std::string command = commandName(setting);
        // Both tests run for each setting, so one entry can add two findings.
        if (!set->code(command)) found.push_back("it holds " + command + ", which its set lacks");
        if (!isOption(setting, value)) found.push_back(command + " " + std::to_string(value) + " is none of its options");
    }
    if (timeZone) {
        if (!set->code("QXR_TIME_ZONE")) found.push_back("it holds a time zone its set cannot read");
        if (!isTimeZone(*timeZone)) found.push_back("the time zone " + *timeZone + " is none of the camera's");
    }
    if (const auto label = labelProblem(*this, *set)) found.push_back(*label);
    const bool ascii = std::ranges::all_of(serial, [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
    // An empty serial passes the character test, as there is nothing to fail it, so it is refused
    // separately.
    if (serial.empty() || serial.size() > kLongestSerial || !ascii)
        found.push_back("the serial is not 1 to 29 ASCII characters");
    if (serial != kPlaceholderSerial && serial.find(uid) == std::string::npos)
        found.push_back("the serial does not hold the unique id");
    return found;
}
