/*
 * Picks the clock form by the first of QXR_SYNCDATE, QXR_SYNC_DATETIME and
 * QXR_SYNC_DATETIME_STRING in the command set, in the same order for writing and reading. Each
 * runs inside one sendToCamera call, so one driver service serves the whole exchange. Writing
 * turns a single moment into texts and checks them before the first command. Reading cuts a fixed
 * count of characters per form off the reply and inserts separators. A failed step ends in false
 * or an empty text.
 */
#include "Stelvane_Body/Settings/CameraClockSync.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "CameraProtocol/TIME_ZONE.h"
#include "Stelvane_Body/Settings/CameraSettingWrites.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace CameraClockSync {

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kClockReplyLength = 20;
constexpr auto kShortPause = 50ms;
constexpr auto kTimeSettlePause = 800ms;

bool has(const CommandDictionary& cmdDic, const char* command) { return cmdDic.contains(command); }

// The whole text must be one unsigned 32-bit number: an empty text, a sign, a trailing character
// or a value above 4294967295 gives nullopt. Leading zeros do not survive, so "090507" becomes
// 90507.
std::optional<std::uint32_t> number(const std::string& digits) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

bool isDigits(const std::string& text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

void pause(Duration duration) { Clock::shared().sleepFor(duration); }

// The caller has checked for QXR_SYNCDATE, without which `at` would throw. Both texts are parsed
// before anything is sent, so an unusable time does not leave the camera with a new date alone.
bool writeSeparate(io_service_t service, const CommandDictionary& cmdDic, const ClockTexts& texts) {
    const auto date = number(texts.date);
    const auto time = number(texts.time);
    if (!date || !time) return false;
    const bool dateWritten = NvUSBcmd::writeUInt32Array(service, cmdDic.at("QXR_SYNCDATE"), {*date});
    pause(kShortPause);
    // Without QXR_SYNCTIME the result is false even though the date has already been written.
    if (!dateWritten || !has(cmdDic, "QXR_SYNCTIME")) return false;
    const bool timeWritten = NvUSBcmd::writeUInt32Array(service, cmdDic.at("QXR_SYNCTIME"), {*time});
    pause(kTimeSettlePause);
    return timeWritten;
}

bool writeCombined(io_service_t service, const CommandDictionary& cmdDic, const ClockTexts& texts) {
    const auto date = number(texts.date);
    const auto time = number(texts.time);
    if (!date || !time) return false;
    const bool written = NvUSBcmd::writeUInt32Array(service, cmdDic.at("QXR_SYNC_DATETIME"), {*date, *time});
    pause(kShortPause);
    return written;
}

// Captures copies because the block runs after the caller has returned. The record is looked up
// inside the block, since the camera may have left by then, and DeviceParam may be absent.
void storeTimeZone(const std::string& registryKey, int timeZone) {
    DispatchQueue::main().async([registryKey, timeZone] {
        const auto record = parametersForKey(registryKey);
        if (!record) return;
        changeFields(*record, [timeZone](DiskDriver_Parameter& fields) {
            if (fields.DeviceParam) fields.DeviceParam->TIME_ZONE = timeZone;
        });
    });
}

bool writeText(io_service_t service, const CommandDictionary& cmdDic, const ClockTexts& texts,
               const std::string& registryKey) {
    const std::string dateTime = texts.date + texts.time;
    if (!isDigits(dateTime)) return false;
    const std::uint8_t dateTimeCode = cmdDic.at("QXR_SYNC_DATETIME_STRING");
    if (!has(cmdDic, "QXR_TIME_ZONE")) return NvUSBcmd::writeBytes(service, dateTimeCode, NvUSBcmd::bytesOf(dateTime));
    // One offset text serves both the camera and the record, so the two agree. It goes out before
    // the date and time, and a refusal stops the sequence with the clock unsent and the record
    // unchanged.
    const std::string offset = computerUTCOffsetText();
    if (!NvUSBcmd::writeBytes(service, cmdDic.at("QXR_TIME_ZONE"), NvUSBcmd::bytesOf(offset))) return false;
    if (!NvUSBcmd::writeBytes(service, dateTimeCode, NvUSBcmd::bytesOf(dateTime))) return false;
    storeTimeZone(registryKey, parseTimeZoneOffset(offset));
    return true;
}

// One 20-byte text read and its pause; empty for no answer.
std::string readReply(io_service_t service, std::uint8_t code) {
    bool success = false;
    const auto reply = NvUSBcmd::readString(service, code, kClockReplyLength, success);
    // The pause follows a failed read too, so the next command keeps its distance either way.
    pause(kShortPause);
    return success && reply ? *reply : "";
}

// The reply without `front` leading and `back` trailing characters; empty
// when it has no more than those.
std::string trimmed(const std::string& reply, std::size_t front, std::size_t back) {
    if (reply.empty() || reply.size() < front + back) return "";
    return reply.substr(front, reply.size() - front - back);
}

// Inserts each mark after its count of the text's characters, where the text is that long.
std::string marked(std::string text, std::initializer_list<std::pair<std::size_t, char>> marks) {
    // Works from the last mark to the first, because an insertion shifts everything behind it.
    // "20240501" with marks at 4 and 6 becomes "202405/01", then "2024/05/01"; the other order
    // would put the second slash one place too early.
    for (auto mark = std::rbegin(marks); mark != std::rend(marks); ++mark)
        if (mark->first <= text.size()) text.insert(mark->first, 1, mark->second);
    return text;
}

std::string readSeparate(io_service_t service, const CommandDictionary& cmdDic) {
    const std::string date = trimmed(readReply(service, cmdDic.at("QXR_SYNCDATE")), 1, 0);
    if (date.empty() || !has(cmdDic, "QXR_SYNCTIME")) return "";
    // Drops one leading character and the two digits of the seconds: a seven-character reply
    // ending in "134507" leaves "1345", shown as "13:45".
    const std::string time = trimmed(readReply(service, cmdDic.at("QXR_SYNCTIME")), 1, 2);
    if (time.empty()) return "";
    return marked(date, {{4, '/'}, {6, '/'}}) + " " + marked(time, {{2, ':'}});
}

// Expects 12 digits, year to minute: "202405011345" becomes "2024/05/01 13:45". A shorter text
// gets just the marks that lie within its length.
std::string dateTimeMarked(const std::string& digits) {
    if (digits.empty()) return "";
    return marked(digits, {{4, '/'}, {6, '/'}, {8, ' '}, {10, ':'}});
}

}  // namespace

ClockTexts clockTexts(const NSDate& date, std::chrono::seconds offsetFromUTC) {
    using namespace std::chrono;
    // Adds the offset to the UTC time and relabels the sum as local time, so no time zone database
    // is consulted. floor rounds towards the past, also before 1970.
    return ClockTexts::of(local_seconds(floor<seconds>(date.time()).time_since_epoch() + offsetFromUTC));
}

std::string utcOffsetText(std::chrono::seconds offsetFromUTC) {
    // Seconds are dropped, and the modulus keeps the hours to two digits. For -12600 seconds this
    // gives 210 minutes, printed as "-03:30"; the sign is taken from the original offset because
    // the minutes are absolute.
    const int minutes = static_cast<int>(std::chrono::abs(offsetFromUTC).count() / 60 % (100 * 60));
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", offsetFromUTC.count() < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

std::string computerUTCOffsetText() {
    return utcOffsetText(NSTimeZone::localTimeZone().secondsFromGMT(NSDate::date()));
}

bool syncCameraClock(const std::string& uid, const CommandDictionary& cmdDic, const std::string& registryKey) {
    return CameraSettingWrites::sendToCamera(uid, [&](io_service_t service) {
        const NSDate now = NSDate::date();
        // The offset is asked for the same moment that is converted, so a daylight saving change
        // between two clock readings cannot mix them.
        const ClockTexts texts = clockTexts(now, NSTimeZone::localTimeZone().secondsFromGMT(now));
        if (has(cmdDic, "QXR_SYNCDATE")) return writeSeparate(service, cmdDic, texts);
        if (has(cmdDic, "QXR_SYNC_DATETIME")) return writeCombined(service, cmdDic, texts);
        if (has(cmdDic, "QXR_SYNC_DATETIME_STRING")) return writeText(service, cmdDic, texts, registryKey);
        Log::line("Not support device");
        return false;
    });
}

std::string readCameraClock(const std::string& uid, const CommandDictionary& cmdDic) {
    std::string clock;
    // The callback finishes before sendToCamera returns, so it can fill `clock` by reference. Its
    // result is ignored: without a service or a usable reply, `clock` just stays empty.
    CameraSettingWrites::sendToCamera(uid, [&](io_service_t service) {
        if (has(cmdDic, "QXR_SYNCDATE")) clock = readSeparate(service, cmdDic);
        else if (has(cmdDic, "QXR_SYNC_DATETIME"))
            clock = dateTimeMarked(trimmed(readReply(service, cmdDic.at("QXR_SYNC_DATETIME")), 2, 2));
        else if (has(cmdDic, "QXR_SYNC_DATETIME_STRING"))
            clock = dateTimeMarked(trimmed(readReply(service, cmdDic.at("QXR_SYNC_DATETIME_STRING")), 0, 2));
        else Log::line("Not support device");
        return true;
    });
    return clock;
}

}  // namespace CameraClockSync
