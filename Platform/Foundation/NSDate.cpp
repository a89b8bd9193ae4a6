/*
 * Returns the system time, or the set start date plus the run-time clock's reading.
 */
#include "Platform/Foundation/NSDate.h"

#include "Platform/Foundation/Clock.h"

#include <mutex>

namespace {

std::mutex startMutex;
std::optional<NSDate::Time> startDate;

}  // namespace

NSDate NSDate::date() {
    std::unique_lock lock(startMutex);
    const auto start = startDate;
    // Released before the clock is asked, so the two locks are never nested here.
    lock.unlock();
    if (!start) return NSDate(std::chrono::system_clock::now());
    return NSDate(*start + Clock::shared().now());
}

void NSDate::setStartDate(std::optional<Time> start) {
    std::lock_guard lock(startMutex);
    startDate = start;
}
