#pragma once

#include "Platform/IOKit/IOKitLib.h"

#include <cstdint>
#include <memory>

// Keeps the commands to one camera from overlapping: held from a command's
// first connection to its last, keyed by the driver service's registry entry.
// A worker's command to a camera another command holds waits its turn (on the
// clock); one on the main thread does not wait, it gets no turn and fails, so
// the window never freezes behind a worker's command. Commands to different
// cameras run side by side.
class ServiceCommandLock {
public:
    explicit ServiceCommandLock(io_service_t service);
    ~ServiceCommandLock();
    ServiceCommandLock(const ServiceCommandLock&) = delete;
    ServiceCommandLock& operator=(const ServiceCommandLock&) = delete;

    // False when the command is not to run: another held the camera.
    explicit operator bool() const { return held_; }

    struct Entry;

private:
    std::uint64_t key_ = 0;
    std::shared_ptr<Entry> entry_;
    bool held_ = false;
};
