/*
 * Answers the offset from UTC at a date. A zone copies the process-wide default under a mutex when
 * it is made, so a default set later leaves existing zones alone; without one, it asks the system.
 */
#include "Platform/Foundation/NSTimeZone.h"

#include <ctime>
#include <mutex>

namespace {

std::mutex defaultMutex;
std::optional<std::chrono::seconds> defaultOffset;

}  // namespace

NSTimeZone NSTimeZone::localTimeZone() {
    std::lock_guard lock(defaultMutex);
    return NSTimeZone(defaultOffset);
}

void NSTimeZone::setDefaultOffset(std::optional<std::chrono::seconds> offset) {
    std::lock_guard lock(defaultMutex);
    defaultOffset = offset;
}

std::chrono::seconds NSTimeZone::secondsFromGMT(const NSDate& at) const {
    if (fixed_) return *fixed_;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(at.time()));
    std::tm local{};
    // The offset is looked up for this date, so it follows daylight saving time.
    localtime_r(&seconds, &local);
    return std::chrono::seconds(local.tm_gmtoff);
}
