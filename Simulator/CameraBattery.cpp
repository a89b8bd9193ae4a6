/*
 * Models a battery as a charge at one moment and a constant rate since then, so no timer runs: a
 * reading works the charge out from the shared clock. The command handlers that answer registers
 * call the public methods, and one mutex guards the state. Methods ending in Locked expect the
 * caller to hold it.
 */
#include "Simulator/CameraBattery.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

enum Level : std::uint8_t { full = 0, high = 1, medium = 2, low = 3, exhausted = 4 };

// The value is fetched at each read, not when the handler is registered; a write gets an answer
// without data.
CommandSetResponder::Handler readingByte(std::function<std::uint8_t()> value) {
    return [value = std::move(value)](const VendorCommand& command) {
        VendorAnswer reply;
        if (command.kind != VendorCommand::Kind::Write) reply.data = {value()};
        return reply;
    };
}

}  // namespace

CameraBattery::CameraBattery(const nlohmann::json& profile) : since_(Clock::shared().now()) {
    if (!profile.is_object()) return;
    percentageSince_ = std::clamp(profile.value("percentage", percentageSince_), 0.0, 100.0);
    charger_ = profile.value("charger", false);
}

void CameraBattery::answer(CommandSetResponder& commands) {
    commands.on("QXR_ISCHARGING", readingByte([this] { return std::uint8_t(isChargerAttached()); }));
    commands.on("QXR_BATTERYCAPACITY", readingByte([this] { return capacityByte(); }));
    commands.on("QXR_BATTERYLEVEL", readingByte([this] { return levelCode(); }));
}

double CameraBattery::percentageLocked(Clock::Time now) const {
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - since_).count();
    // From 80 % without a charger, 30 minutes give 80 - 30 = 50; with one, 15 minutes give 80 + 30
    // = 110, which the clamp holds at 100.
    const double change = charger_ ? kChargePerMinute * minutes : -kDrainPerMinute * minutes;
    return std::clamp(percentageSince_ + change, 0.0, 100.0);
}

void CameraBattery::rebaseLocked() {
    const Clock::Time now = Clock::shared().now();
    percentageSince_ = percentageLocked(now);
    since_ = now;
}

double CameraBattery::percentage() const {
    std::lock_guard lock(mutex_);
    return percentageLocked(Clock::shared().now());
}

void CameraBattery::setPercentage(double percentage) {
    std::lock_guard lock(mutex_);
    since_ = Clock::shared().now();
    percentageSince_ = std::clamp(percentage, 0.0, 100.0);
}

bool CameraBattery::isChargerAttached() const {
    std::lock_guard lock(mutex_);
    return charger_;
}

void CameraBattery::attachCharger(bool attached) {
    std::lock_guard lock(mutex_);
    // The time so far has to be settled at the old rate before the flag changes, or the new rate
    // would apply to it as well.
    rebaseLocked();
    charger_ = attached;
}

void CameraBattery::setReplyByte(std::optional<std::uint8_t> reply) {
    std::lock_guard lock(mutex_);
    reply_ = reply;
}

std::uint8_t CameraBattery::capacityByte() const {
    std::lock_guard lock(mutex_);
    if (reply_) return *reply_;
    return static_cast<std::uint8_t>(std::lround(percentageLocked(Clock::shared().now())));
}

std::uint8_t CameraBattery::levelCode() const {
    std::lock_guard lock(mutex_);
    if (reply_) return *reply_;
    const double charge = percentageLocked(Clock::shared().now());
    // Empty is tested before the charger, so 0 % is exhausted even while charging; 20 % without a
    // charger reads full, 50 % with one reads medium.
    if (charge <= 0) return exhausted;
    if (!charger_ || charge >= 100) return full;
    if (charge >= 67) return high;
    if (charge >= 34) return medium;
    return low;
}
