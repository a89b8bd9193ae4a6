#pragma once

#include "Platform/Foundation/NSDate.h"

#include <chrono>
#include <optional>

// The computer's time zone, as its offset from UTC at a date. The system's,
// unless a default offset has been set.
class NSTimeZone {
public:
    static NSTimeZone localTimeZone();
    static void setDefaultOffset(std::optional<std::chrono::seconds> offset);

    std::chrono::seconds secondsFromGMT(const NSDate& at) const;

private:
    explicit NSTimeZone(std::optional<std::chrono::seconds> fixed) : fixed_(fixed) {}
    std::optional<std::chrono::seconds> fixed_;
};
