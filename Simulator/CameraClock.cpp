/*
 * Keeps a simulated camera's time as the value last set plus the host clock time elapsed since, so
 * nothing has to tick. Four vendor commands reach it through answer: a write is decoded and
 * checked in full before the mutex is taken and the value replaced, while a read formats the
 * current time. The decoding helpers return an empty optional for input that is too short or out
 * of range, and the setters turn that into a refusal.
 */
#include "Simulator/CameraClock.h"

#include "CameraProtocol/ClockTexts.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

using namespace std::chrono;
using Bytes = std::vector<std::uint8_t>;

// Reads the 32-bit word at an index, lowest byte first: 03 D7 34 01 is 0x0134D703, or 20240131.
// Word 1 needs at least 8 bytes of data.
std::optional<std::uint32_t> word(const Bytes& data, std::size_t index) {
    const std::size_t at = index * 4;
    if (data.size() < at + 4) return std::nullopt;
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// yyyyMMdd as a number.
std::optional<local_days> dateOf(std::optional<std::uint32_t> number) {
    if (!number) return std::nullopt;
    // 20240229 splits into 2024, 2 and 29; ok() knows leap years, so 20230229 is rejected.
    const year_month_day date{year(static_cast<int>(*number / 10000)), month(*number / 100 % 100),
                              day(*number % 100)};
    if (!date.ok()) return std::nullopt;
    return local_days(date);
}

// HHmmss as a number.
std::optional<seconds> timeOfDayOf(std::optional<std::uint32_t> number) {
    if (!number) return std::nullopt;
    // Leading zeros are lost in a number, which the divisions allow for: 93005 gives 9, 30 and 5.
    const std::uint32_t h = *number / 10000, m = *number / 100 % 100, s = *number % 100;
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return hours(h) + minutes(m) + seconds(s);
}

// yyyyMMddHHmmss.
std::string dateTimeText(CameraClock::LocalTime at) {
    const ClockTexts texts = ClockTexts::of(at);
    return texts.date + texts.time;
}

// The 14-digit text yyyyMMddHHmmss up to the first zero byte.
std::optional<CameraClock::LocalTime> dateTimeOfText(const Bytes& data) {
    const std::string text(data.begin(), std::find(data.begin(), data.end(), std::uint8_t{0}));
    // Checked before std::stoul, which would throw on text that starts without a number and accept
    // one that is only partly numeric.
    if (text.size() != 14 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto date = dateOf(static_cast<std::uint32_t>(std::stoul(text.substr(0, 8))));
    const auto time = timeOfDayOf(static_cast<std::uint32_t>(std::stoul(text.substr(8))));
    if (!date || !time) return std::nullopt;
    return *date + *time;
}

}  // namespace

CameraClock::CameraClock()
    : setTo_(local_days(year(2024) / January / 1)), setAt_(Clock::shared().now()) {}

void CameraClock::answer(CommandSetResponder& commands) {
    const auto handler = [this](VendorAnswer (CameraClock::*write)(const VendorCommand&),
                                std::string (*read)(LocalTime)) {
        // The handler keeps this and two plain function pointers, so the clock has to outlive the
        // responder's use of it.
        return [this, write, read](const VendorCommand& command) {
            if (command.kind == VendorCommand::Kind::Write) return (this->*write)(command);
            VendorAnswer reply;
            reply.data = terminated(read(now()));
            return reply;
        };
    };
    commands.on("QXR_SYNCDATE", handler(&CameraClock::setDate, [](LocalTime t) { return "D" + ClockTexts::of(t).date; }));
    commands.on("QXR_SYNCTIME", handler(&CameraClock::setTime, [](LocalTime t) { return "T" + ClockTexts::of(t).time; }));
    commands.on("QXR_SYNC_DATETIME", handler(&CameraClock::setDateTime, [](LocalTime t) { return "DT" + dateTimeText(t); }));
    commands.on("QXR_SYNC_DATETIME_STRING", handler(&CameraClock::setDateTimeText, dateTimeText));
}

CameraClock::LocalTime CameraClock::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

void CameraClock::set(LocalTime time) {
    std::lock_guard lock(mutex_);
    setLocked(time);
}

CameraClock::LocalTime CameraClock::nowLocked() const {
    // Whole seconds only: 1.9 s after a setting, the clock shows one second more.
    return setTo_ + floor<seconds>(Clock::shared().now() - setAt_);
}

void CameraClock::setLocked(LocalTime time) {
    setTo_ = time;
    setAt_ = Clock::shared().now();
}

VendorAnswer CameraClock::setDate(const VendorCommand& command) {
    const auto date = dateOf(word(command.data, 0));
    if (!date) return VendorAnswer::refused();
    std::lock_guard lock(mutex_);
    // One reading serves both uses, so midnight can't fall between them; setting 20240315 at
    // 10:20:30 keeps 10:20:30 on the new day.
    const LocalTime current = nowLocked();
    setLocked(*date + (current - floor<days>(current)));
    return {};
}

VendorAnswer CameraClock::setTime(const VendorCommand& command) {
    const auto time = timeOfDayOf(word(command.data, 0));
    if (!time) return VendorAnswer::refused();
    // Held across the read and the set, so that no other setting comes in between.
    std::lock_guard lock(mutex_);
    setLocked(floor<days>(nowLocked()) + *time);
    return {};
}

VendorAnswer CameraClock::setDateTime(const VendorCommand& command) {
    const auto date = dateOf(word(command.data, 0));
    const auto time = timeOfDayOf(word(command.data, 1));
    // Both parts have to be valid before anything changes. set takes the mutex itself, so it must
    // not be held here.
    if (!date || !time) return VendorAnswer::refused();
    set(*date + *time);
    return {};
}

VendorAnswer CameraClock::setDateTimeText(const VendorCommand& command) {
    const auto time = dateTimeOfText(command.data);
    if (!time) return VendorAnswer::refused();
    set(*time);
    return {};
}
