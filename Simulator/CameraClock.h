#pragma once

#include "Platform/Foundation/Clock.h"
#include "Simulator/CommandSetResponder.h"

#include <chrono>
#include <mutex>

// A camera's clock: a date and time of day without a zone, which runs on the
// host's clock from the moment it was set. The application sets it in one of
// three forms (a date word then a time word, both words together, or a text
// of 14 digits) and reads it back as text. A value that is no date or time is
// refused and changes nothing.
//
// The read-backs lead with letters, never a byte that equals the number of
// characters after it, so the host's text read keeps every character.
class CameraClock {
public:
    using LocalTime = std::chrono::local_seconds;

    // 1 January 2024, 00:00:00 until it is set.
    CameraClock();

    void answer(CommandSetResponder& commands);

    LocalTime now() const;
    void set(LocalTime time);

private:
    LocalTime nowLocked() const;
    void setLocked(LocalTime time);
    VendorAnswer setDate(const VendorCommand& command);
    VendorAnswer setTime(const VendorCommand& command);
    VendorAnswer setDateTime(const VendorCommand& command);
    VendorAnswer setDateTimeText(const VendorCommand& command);

    mutable std::mutex mutex_;
    LocalTime setTo_;
    Clock::Time setAt_;
};
