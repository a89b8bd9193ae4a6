/*
 * Keeps one countdown for each kind of fault: failNext sets it, shouldFail uses it up and reset
 * clears it, all under one mutex.
 */
#include "Platform/Kernel/KernelFaults.h"

#include <array>
#include <mutex>

namespace {

struct Pending {
    std::mutex mutex;
    // Indexed by the enumerator's value, so adding a KernelFault needs a larger array.
    std::array<int, 3> remaining{};
};

Pending& pending() {
    static Pending* p = new Pending();
    return *p;
}

}  // namespace

void KernelFaults::failNext(KernelFault fault, int count) {
    std::lock_guard lock(pending().mutex);
    // Replaces what is left rather than adding: 2 followed by 1 leaves 1.
    pending().remaining[static_cast<std::size_t>(fault)] = count;
}

bool KernelFaults::shouldFail(KernelFault fault) {
    std::lock_guard lock(pending().mutex);
    int& remaining = pending().remaining[static_cast<std::size_t>(fault)];
    if (remaining == 0) return false;
    --remaining;
    return true;
}

void KernelFaults::reset() {
    std::lock_guard lock(pending().mutex);
    pending().remaining.fill(0);
}
