/*
 * Identifies the camera behind a driver service by probing command sets, then reads its card
 * status, label, lock state and settings into one record. Gathering drives the run. CameraReader
 * sends each command, puts its outcome in the caller's success flag and throws when the command
 * timed out, which untilACommandTimesOut turns into an early end that keeps what was already
 * stored. Identification has to come first, because model and firmware choose the command set for
 * everything after it. readDeviceSettings and readUserLabel use the same readers with a set
 * supplied by the caller.
 */
#include "Stelvane_Body/Device/Device_Info_Setting_Gather.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/UnicodeText.h"
#include "CameraProtocol/EnumSettings.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "CameraProtocol/QXRModels.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "CameraProtocol/TIME_ZONE.h"
#include "CameraProtocol/TimeLapseCodec.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Device/DiskFormatDialogOpener.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The command sets in the order they are probed. QXRALCmd_0, the set of the
// oldest firmware, comes late, after the other QXRAL sets.
constexpr std::array<std::string_view, 49> kProbeOrder{
    "QXRALWCmd_0", "QXRALWCmd_1", "KV7426Cmd_0", "KV7426Cmd_1", "KV7428Cmd_0", "KV7428Cmd_1", "KV7429Cmd_0",
    "QXREMVCmd_1", "QXREMVCmd_2", "QXREMVCmd_3", "QXREMVCmd_4", "QXREMVCmd_5", "QXREMVCmd_6", "QXRKEVCmd_0",
    "QXRKEVCmd_1", "QXRKEVCmd_2", "QXRKEVCmd_3", "QXRKEVCmd_4", "KV7482Cmd_0", "KV7482Cmd_1", "KV7482Cmd_2",
    "KV7486Cmd_0", "KV7486Cmd_1", "KV7488Cmd_0", "KV7488Cmd_1", "KV7489Cmd_0", "KV7489Cmd_1", "KV7472Cmd_0",
    "KV7472Cmd_1", "KV7476Cmd_0", "KV7476Cmd_1", "KV7434Cmd_0", "KV7434Cmd_1", "QXRALCmd_1", "QXRALCmd_2",
    "QXRALCmd_3", "QXRALCmd_4", "QXRDUCmd_0", "QXRDUCmd_1", "QXRDUCmd_2", "QXRDUCmd_3", "QXRISCmd_0",
    "QXRISCmd_1", "QXRISCmd_2", "QXRISCmd_3", "QXRALCmd_0", "KV7454Cmd_0", "KV7454Cmd_1", "KV7452Cmd_0",
};

constexpr Duration kCommandPause = 50ms;
constexpr Duration kEncryptionPause = 150ms;
constexpr std::uint32_t kTextLength = 200;
constexpr std::uint32_t kFlagLength = 20;
constexpr std::uint32_t kSettingLength = 20;
constexpr std::uint32_t kTimeLapseLength = 4;
// Counted in characters; a shorter answer to a unique id probe is refused.
constexpr std::size_t kShortestUID = 12;

void pause(Duration duration) { Clock::shared().sleepFor(duration); }

// The dictionary as the system prints one: ["QXR_UID": 52, ...].
std::string printed(const CommandDictionary* commands) {
    // The log tells two cases apart: "nil" is a set the cache does not hold, "[:]" a set that is
    // there but empty.
    if (!commands) return "nil";
    if (commands->empty()) return "[:]";
    std::string text = "[";
    for (const auto& [name, code] : *commands) {
        if (text.size() > 1) text += ", ";
        text += "\"" + name + "\": " + std::to_string(code);
    }
    return text + "]";
}

std::string printed(io_service_t service) { return std::to_string(service); }

// The pointer leads into the cache, so the cache must be kept alive while it is used.
const CommandDictionary* setIn(const CommandSetCache& cache, std::string_view name) {
    const auto found = cache.find(name);
    return found == cache.end() ? nullptr : &found->second;
}

// Letters, marks and digits only.
bool isAlphanumeric(const std::string& utf8) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    // The number mask covers every Unicode number category, not just decimal digits.
    constexpr std::uint32_t alphanumerics = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    // Steps by code point, so a surrogate pair is judged as one character. An empty text passes;
    // probeUID has already refused it by length.
    for (int i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        if ((U_GET_GC_MASK(text.char32At(i)) & alphanumerics) == 0) return false;
    return true;
}

// Empty fields are kept: "A-B--C" gives "A", "B", "" and "C". A text without a dash is its own
// single field, so the result is never empty.
std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t dash; (dash = text.find('-', start)) != std::string::npos; start = dash + 1)
        fields.push_back(text.substr(start, dash - start));
    fields.push_back(text.substr(start));
    return fields;
}

// A reported model name when it is one of the eighteen; QXREMZ is a QXREMV.
std::string acceptedModel(const std::string& reported) {
    const std::string model = reported == "QXREMZ" ? "QXREMV" : reported;
    // An unlisted name becomes empty, which makes identify ask again through findModel.
    return QXRModels::find(model) ? model : "";
}

// The old firmware may put a digit before its version giving the text's
// length - 1.
std::string oldFirmwareVersion(const std::string& text) {
    // The text must not be empty. "51.0.2" has six characters and starts with 5, so it becomes
    // "1.0.2"; "1.0.2" has five and starts with 1, so it is returned whole.
    const auto digit = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text.front()) - '0');
    const auto characters = UnicodeText::characters(UnicodeText::decodeUTF8(text));
    if (characters.empty() || digit != characters.size() - 1) return text;
    return std::accumulate(characters.begin() + 1, characters.end(), std::string());
}

std::string bytesUpToZero(const std::uint8_t* bytes, std::size_t length) {
    // Without a zero byte the search stops at the length and the whole buffer becomes the text.
    const auto* end = std::find(bytes, bytes + length, 0);
    return std::string(bytes, end);
}

// A command the camera never reported finished: it is not answering, and
// every command after it would cost another minute.
struct CommandTimedOut {
    std::uint8_t code;
};

// Runs reads of the camera; a read that timed out ends them, with a console
// line saying why. False then.
template <class Reads>
bool untilACommandTimesOut(Reads reads) {
    // Catches only CommandTimedOut; any other exception passes through to the caller.
    try {
        reads();
        return true;
    } catch (const CommandTimedOut& timedOut) {
        Log::line("[Debug] Device_Info_Setting_Gather gives up: the camera did not finish command " +
                  std::to_string(timedOut.code));
        return false;
    }
}

// One camera command after another, each leaving its outcome in the caller's
// success flag; a command that timed out throws CommandTimedOut.
class CameraReader {
public:
    // Keeps the handle without releasing it and refers to the caller's flag, which must outlive
    // the reader. Each command overwrites the flag, so it speaks for the latest one only.
    CameraReader(io_service_t service, bool& success) : service_(service), success_(success) {}

    io_service_t service() const { return service_; }
    bool& success() { return success_; }

    // The answer by one of NvUSBcmd's text reads.
    template <class Read>
    auto textRead(Read read, std::uint8_t code) {
        auto answer = read(service_, code, kTextLength, success_);
        // Has to follow the read at once, since the timeout state belongs to the last command
        // sent. On a timeout the answer is dropped.
        finished(code);
        return answer;
    }

    // NvUSBcmd::readString, then the pause that follows most reads.
    std::optional<std::string> text(std::uint8_t code) {
        auto answer = textRead(&NvUSBcmd::readString, code);
        pause(kCommandPause);
        return answer;
    }

    // The reply bytes, zeros where the camera sent nothing.
    template <std::size_t N>
    std::array<std::uint8_t, N> bytes(std::uint8_t code) {
        // Cleared first, so that a caller looking at the first byte never sees leftover memory.
        std::array<std::uint8_t, N> reply{};
        success_ = readCommand(service_, code, reply.data(), N);
        finished(code);
        return reply;
    }

    // Only a first byte of exactly 1 counts as set; a reply left at zeros gives false.
    bool flag(std::uint8_t code, Duration after) {
        const auto reply = bytes<kFlagLength>(code);
        pause(after);
        return reply[0] == 1;
    }

private:
    static void finished(std::uint8_t code) {
        if (lastCommandTimedOut()) throw CommandTimedOut{code};
    }

    io_service_t service_;
    bool& success_;
};

std::int64_t readSetting(CameraReader& camera, EnumSettings setting, std::uint8_t code) {
    switch (setting) {
    case EnumSettings::TIME_LAPSE: {
        const auto reply = camera.bytes<kTimeLapseLength>(code);
        // Least significant byte first: 2C 01 00 00 gives 44 + 256 = 300. The top byte is made
        // unsigned before the shift so that a value from 0x80 up does not run into an int's sign
        // bit.
        const std::uint32_t word = reply[0] | reply[1] << 8 | reply[2] << 16 | static_cast<std::uint32_t>(reply[3]) << 24;
        if (!camera.success() || word == kTimeLapseNotSet) return -1;  // not as the unsigned word's -1
        // Widened from unsigned, so a word with its top bit set stays positive.
        return word;
    }
    case EnumSettings::TIME_ZONE:
        return parseTimeZoneOffset(camera.textRead(&NvUSBcmd::readLengthPrefixedString, code));
    default: {
        // The byte is signed: 0x05 gives 5, while 0xFF gives -1, the same value as a failed read.
        const auto value = static_cast<std::int8_t>(camera.bytes<kSettingLength>(code)[0]);
        return camera.success() ? value : -1;
    }
    }
}

void readSettingsInto(CameraReader& camera, const CommandDictionary& commands, sDeviceParam& settings) {
    for (EnumSettings setting : allCases<EnumSettings>()) {
        const auto code = commandCode(commands, commandName(setting));
        // A setting this set has no command for keeps the value the new sDeviceParam gave it.
        if (!code) continue;
        // The enum value is the position in the table of member pointers, so sDeviceParam::fields
        // must stay in the order of EnumSettings.
        settings.*sDeviceParam::fields[static_cast<std::size_t>(setting)] = readSetting(camera, setting, *code);
        pause(kCommandPause);
    }
}

std::string readLabel(CameraReader& camera, const CommandDictionary& commands) {
    struct Form {
        std::string_view command;
        bool hexUnicode;
    };
    // In order of preference: a set that has both QXR_UTF8_USERLABEL and QXR_USERLABEL is asked
    // only by the first.
    constexpr Form forms[] = {{"QXR_UTF8_USERLABEL", false},
                              {"QXR_UNICODE_USERLABEL", true},
                              {"QXR_USERLABEL", false},
                              {"QXR_GetPersonalStamp", false}};
    std::string label;
    for (const Form& form : forms) {
        const auto code = commandCode(commands, form.command);
        if (!code) continue;
        label = form.hexUnicode ? camera.textRead(&NvUSBcmd::readHexUnicodeString, *code)
                                : camera.textRead(&NvUSBcmd::readString, *code).value_or("");
        // Stops at the first command the set has, even when the answer is empty; replacing an
        // empty label is left to the caller.
        break;
    }
    pause(kCommandPause);
    return label;
}

// An empty model or firmware means not known yet and leads to a further search. The uid has two
// blank states: absent for the old firmware, which is identified without one, and empty when no
// probe succeeded.
struct Identity {
    std::string model;
    std::string firmware;
    std::optional<std::string> uid;
    bool isOldFirmware = false;
};

class Gathering {
public:
    Gathering(io_service_t service, bool& success) : camera_(service, success) {}

    std::shared_ptr<DiskDriver_Parameter> run();

private:
    void gather();
    void identify();
    void readCamera(const CommandDictionary& commands);
    bool probe(const CommandDictionary& commands);
    bool probeUID(std::uint8_t code);
    bool probeInformation(std::uint8_t code);
    bool probeOldFirmware(std::uint8_t code);
    std::optional<std::pair<std::uint8_t, std::string>> firstAnswer(std::string_view command, std::string_view family);
    void findModel();
    void findFirmware();
    bool readCard(const CommandDictionary& commands);
    void readLockState(const CommandDictionary& commands);

    CameraReader camera_;
    // Held for the whole run, since the command dictionaries in use are pointers into it.
    std::shared_ptr<const CommandSetCache> cache_ = QXRCommand::commandSetCache();
    // Shared, because the card dialog queued by readCamera can outlive this object.
    std::shared_ptr<DiskDriver_Parameter> record_ = std::make_shared<DiskDriver_Parameter>();
    Identity identity_;
};

// Never returns null. After a timeout or without a matching command set, the record holds what was
// gathered up to then and the success flag is false.
std::shared_ptr<DiskDriver_Parameter> Gathering::run() {
    Log::line("[Debug] Device_Info_Setting_Gather start");
    Log::breadcrumb("Device_Info_Setting_Gather start");
    // The timed-out command left the success flag false.
    untilACommandTimesOut([this] { gather(); });
    return record_;
}

void Gathering::gather() {
    identify();
    auto& record = *record_;
    // The set index depends on both values; with either missing, cut keeps its initial value.
    if (!identity_.model.empty() && !identity_.firmware.empty()) {
        Log::line("[Debug] model=[" + identity_.model + "] fw=[" + identity_.firmware +
                  "] valid=" + (QXRModels::find(identity_.model) ? "true" : "false"));
        record.cut = QXRModels::commandSetIndex(identity_.model, identity_.firmware);
    }
    // Stored before the command set is looked up, so a camera without a matching set still reports
    // who it is.
    record.UID = identity_.uid;
    record.ModelName = identity_.model;
    record.FWVersion = identity_.firmware;
    record.isOldFirmware = identity_.isOldFirmware;
    Log::line("deviceUID = " + identity_.uid.value_or("nil") + ", deviceModel = " + identity_.model +
              ", deviceFWVersionStr = " + identity_.firmware);

    const CommandDictionary* commands = setIn(*cache_, QXRModels::commandSetName(identity_.model, record.cut));
    Log::line("[Debug] cmdDic=" + printed(commands));
    Log::breadcrumb("Device_Info_Setting_Gather cmdDic=" + printed(commands));
    if (commands) {
        readCamera(*commands);
    } else {
        // No command was sent here, so the flag would otherwise still show the outcome of the last
        // probe.
        camera_.success() = false;
    }
}

// The model, firmware and unique id: from the first set whose probe the
// camera answers, then from any set's model and firmware commands.
void Gathering::identify() {
    bool identified = false;
    for (std::string_view setName : kProbeOrder) {
        const CommandDictionary* commands = setIn(*cache_, setName);
        Log::line("[Debug] Device_Info_Setting_Gather cmdName: " + std::string(setName) + ", dic: " + printed(commands));
        Log::breadcrumb("Device_Info_Setting_Gather dic: " + printed(commands));
        // The first set that gets a usable answer ends the search, which makes the order of
        // kProbeOrder part of the result.
        if (commands && !commands->empty() && probe(*commands)) {
            identified = true;
            break;
        }
    }
    if (!identified) identity_.uid = "";
    // probeOldFirmware has already filled in the model and version.
    if (identity_.isOldFirmware) return;
    // Still empty after a unique id probe, which learns no model, or after an information answer
    // naming an unlisted one.
    if (identity_.model.empty()) findModel();
    if (!QXRModels::find(identity_.model)) Log::line("Invalid");
    // Must come after findModel, because the search is limited to sets named after the model.
    if (identity_.firmware.empty()) findFirmware();
}

// Card, label, lock and encryption, settings, in the camera's own set.
void Gathering::readCamera(const CommandDictionary& commands) {
    auto& record = *record_;
    if (readCard(commands)) {
        // The lambda owns the record and a copy of the commands, as it runs on the main thread
        // while the gathering goes on or after it has ended.
        DispatchQueue::main().async([record = record_, commands] { showSDCardErrorFormatDialog(record, commands); });
    }
    std::string label = readLabel(camera_, commands);
    if (label.empty()) {
        // A model without a default label ends the reading as a failure, before lock state and
        // settings, and leaves DeviceParam unset.
        const auto fallback = QXRModels::defaultUserLabelByModel(identity_.model);
        if (!fallback) {
            camera_.success() = false;
            return;
        }
        label = *fallback;
    }
    record.UserLabel = label;
    record.isCustomizedFirmware = identity_.firmware.find('_') != std::string::npos;
    record.FWVersionNumber = QXRModels::versionNumber(identity_.firmware);
    record.isSupportRussian = commands.contains("QXR_UTF8_USERLABEL") || commands.contains("QXR_UNICODE_USERLABEL");
    readLockState(commands);
    record.DeviceParam = std::make_shared<sDeviceParam>();
    readSettingsInto(camera_, commands, *record.DeviceParam);
    // Comes after the settings so that they are in the record when the file is written. A timeout
    // in any earlier command skips both the file and the change date.
    record.writeDeviceConfigFile();
    lastDeviceChangeDate() = Clock::shared().now();
}

// True when this set's answer identifies the camera.
bool Gathering::probe(const CommandDictionary& commands) {
    // Each set gets one kind of probe, chosen by the commands it has: when QXR_UID is present and
    // its answer is refused, QXR_INFORMATION is not tried.
    if (const auto code = commandCode(commands, "QXR_UID")) return probeUID(*code);
    if (const auto code = commandCode(commands, "QXR_INFORMATION")) return probeInformation(*code);
    const auto oldFirmware = commandCode(commands, "QXR_FWVersion_Old");
    // The version command alone is not enough; the set must also have QXR_GetPersonalStamp to
    // count as old firmware.
    if (oldFirmware && commands.contains("QXR_GetPersonalStamp")) return probeOldFirmware(*oldFirmware);
    return false;
}

bool Gathering::probeUID(std::uint8_t code) {
    const auto text = camera_.text(code);
    if (!text) return false;
    const std::size_t length = UnicodeText::characterCount(*text);
    if (length < kShortestUID) return false;
    const std::string fields = "service = " + printed(camera_.service()) + ", cmd = " + std::to_string(code) +
                               ", uid = " + *text + ", length = " + std::to_string(length);
    Log::line("XXXXXXX " + fields);
    // Checked after the first log line, so a long enough answer with other characters shows up in
    // the log although it is refused.
    if (!isAlphanumeric(*text)) return false;
    Log::line(fields);
    identity_.uid = *text;
    return true;
}

bool Gathering::probeInformation(std::uint8_t code) {
    const auto text = camera_.text(code);
    if (!text || UnicodeText::characterCount(*text) < 2) return false;
    const auto fields = fieldsOf(*text);
    // "QXREMZ-1.05-X-ABC123" gives model QXREMV, firmware 1.05 and uid ABC123. With more fields
    // the uid is still the last one; with fewer than four, identity_ is left untouched.
    if (fields.size() < 4) return false;
    identity_.firmware = fields[1];
    identity_.uid = fields.back();
    identity_.model = acceptedModel(fields[0]);
    Log::line("service = " + printed(camera_.service()) + ", cmd = " + std::to_string(code) + ", uid = " + *text);
    return true;
}

bool Gathering::probeOldFirmware(std::uint8_t code) {
    const auto reply = camera_.bytes<kTextLength>(code);
    const std::string text = bytesUpToZero(reply.data(), reply.size());
    pause(kCommandPause);
    // An answer starting with a zero byte counts as none, and the next set is probed.
    if (text.empty()) return false;
    // Replaces the whole identity. The old-firmware mark also keeps readLockState from sending its
    // commands.
    identity_ = {"QXRAL", oldFirmwareVersion(text), std::nullopt, true};
    return true;
}

// The first non-empty answer to the command among the sets whose name holds
// `family`, with the code that got it.
std::optional<std::pair<std::uint8_t, std::string>> Gathering::firstAnswer(std::string_view command,
                                                                           std::string_view family) {
    // Goes in the cache's own order, not kProbeOrder, and moves on to the next set after a missing
    // or empty answer.
    for (const auto& [setName, commands] : *cache_) {
        if (setName.find(family) == std::string::npos) continue;
        const auto code = commandCode(commands, command);
        if (!code) continue;
        if (auto text = camera_.text(*code); text && !text->empty()) return std::pair(*code, std::move(*text));
    }
    return std::nullopt;
}

// Any set's model command will do.
void Gathering::findModel() {
    // An empty family is found in every name, so no set is passed over.
    const auto answer = firstAnswer("QXR_MODEL", "");
    if (!answer) return;
    identity_.model = answer->second;
    Log::line("service = " + printed(camera_.service()) + ", cmd = " + std::to_string(answer->first) +
              ", Get Model = " + identity_.model);
}

// Any of the model's sets will do.
void Gathering::findFirmware() {
    // The "Cmd" suffix keeps similar models apart: "QXRALCmd" matches QXRALCmd_1 but not
    // QXRALWCmd_0.
    const auto answer = firstAnswer("QXR_FWVERSION", identity_.model + "Cmd");
    if (!answer) return;
    identity_.firmware = answer->second;
    Log::line("service = " + printed(camera_.service()) + ",cmd = " + std::to_string(answer->first) +
              ", Get Version = " + identity_.firmware);
}

// True for a card in error. No pause follows this read.
bool Gathering::readCard(const CommandDictionary& commands) {
    const auto code = commandCode(commands, "QXR_SD_CARD_STATUS");
    if (!code) return false;
    const auto status = static_cast<std::int8_t>(camera_.bytes<kTextLength>(*code)[0]);
    Log::line("[Debug] SD card status = " + std::to_string(status));
    // Only status 1 is an error; every other value, including the zero of an absent reply, is not.
    record_->isSDCardError = status == 1;
    return record_->isSDCardError;
}

void Gathering::readLockState(const CommandDictionary& commands) {
    bool locked = false;
    bool encrypted = false;
    // Old firmware is not asked, and both states stay false, as they do when the set lacks the
    // command.
    if (!identity_.isOldFirmware) {
        if (const auto code = commandCode(commands, "QXR_HIDDENSTORAGE")) locked = camera_.flag(*code, kCommandPause);
        if (const auto code = commandCode(commands, "QXR_IS_ENCRYPT")) encrypted = camera_.flag(*code, kEncryptionPause);
    }
    // Both are stored after both reads, so a timeout at the encryption command leaves the lock
    // state unrecorded too.
    record_->isLockStatus = locked;
    record_->isDeviceEncryption = encrypted;
}

}  // namespace

// Works on the calling thread and blocks it through every probe and pause.
std::shared_ptr<DiskDriver_Parameter> Device_Info_Setting_Gather(io_service_t service, bool& success) {
    return Gathering(service, success).run();
}

std::shared_ptr<sDeviceParam> readDeviceSettings(io_service_t service, const CommandDictionary& commands,
                                                 bool& success) {
    auto settings = std::make_shared<sDeviceParam>();
    CameraReader camera(service, success);
    // After a timeout the settings already read are still returned. A set without any setting
    // command leaves the caller's flag as it was.
    untilACommandTimesOut([&] { readSettingsInto(camera, commands, *settings); });
    return settings;
}

std::string readUserLabel(io_service_t service, const CommandDictionary& commands, bool& success) {
    CameraReader camera(service, success);
    std::string label;
    // An empty result can mean no label command, an empty answer or a timeout; no default label is
    // filled in here, unlike in the gathering.
    untilACommandTimesOut([&] { label = readLabel(camera, commands); });
    return label;
}

// The dialog addresses the camera whose card is in error: its own entry, not
// the first registered camera. One that is no longer registered gets none.
void showSDCardErrorFormatDialog(const std::shared_ptr<DiskDriver_Parameter>& record,
                                 const CommandDictionary& commands) {
    assert(MainLoop::isMainThread());
    // Looked at again because this runs from a queue, and the record may have changed since the
    // card was read.
    if (!readFields(*record, [](const DiskDriver_Parameter& r) { return r.isSDCardError; })) return;
    const auto entries = trDevice().copy();
    // Compares the shared record itself, not its contents, so two cameras with equal values are
    // not confused.
    const auto entry = std::ranges::find_if(entries, [&](const TrDeviceEntry& e) { return parametersForKey(e.key()) == record; });
    if (entry == entries.end()) {
        Log::line("[Debug] showSDCardErrorFormatDialog: the camera is no longer registered");
        return;
    }
    // The dialog gets the entry's position in the copied list.
    DiskFormatDialogOpener::shared().open(static_cast<int>(entry - entries.begin()), commands,
                                          LocalizedString::Msg::text("SD_CARD_ERROR"));
}
