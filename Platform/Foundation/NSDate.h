#pragma once

#include <chrono>
#include <optional>

// The computer's date and time. The system's, unless a test has given the
// date at which the run-time clock started: then that date, advancing with
// the (virtual) clock.
class NSDate {
public:
    using Time = std::chrono::sys_time<std::chrono::nanoseconds>;

    static NSDate date();
    static void setStartDate(std::optional<Time> start);

    explicit NSDate(Time time) : time_(time) {}
    Time time() const { return time_; }

private:
    Time time_;
};
