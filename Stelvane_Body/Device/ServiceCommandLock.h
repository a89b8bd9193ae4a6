#pragma once

#include "Platform/IOKit/IOKitLib.h"

#include <cstdint>
#include <memory>

// Keeps the commands to one camera from overlapping: held from a command's
// first connection to its last, keyed by the driver service's registry entry.
// A second thread's command to the same camera waits (on the clock); commands
// to different cameras run side by side.
class ServiceCommandLock {
public:
    explicit ServiceCommandLock(io_service_t service);
    ~ServiceCommandLock();
    ServiceCommandLock(const ServiceCommandLock&) = delete;
    ServiceCommandLock& operator=(const ServiceCommandLock&) = delete;

    struct Entry;

private:
    std::uint64_t key_ = 0;
    std::shared_ptr<Entry> entry_;
};
