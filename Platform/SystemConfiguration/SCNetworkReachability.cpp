/*
 * Answers reachability queries from simulated, process-wide state rather than a real network. The
 * setters store the flags and the creation switch under one mutex, which creating and reading take
 * too. A reference carries no data of its own, so new flags show at once through references made
 * earlier.
 */
#include "Platform/SystemConfiguration/SCNetworkReachability.h"

#include <atomic>
#include <mutex>
#include <sys/socket.h>

struct SCNetworkReachability {};

namespace {

std::mutex gMutex;
std::optional<SCNetworkReachabilityFlags> gFlags = kSCNetworkReachabilityFlagsReachable;
bool gCreationFails = false;
std::atomic<int> gLive{0};

}  // namespace

SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const void*, const sockaddr* address) {
    std::lock_guard lock(gMutex);
    // Only IPv4 addresses get a reference; a null address is refused before its family is read.
    if (gCreationFails || address == nullptr || address->sa_family != AF_INET) return nullptr;
    ++gLive;
    return new SCNetworkReachability();
}

bool SCNetworkReachabilityGetFlags(SCNetworkReachabilityRef target, SCNetworkReachabilityFlags* flags) {
    std::lock_guard lock(gMutex);
    if (!target || !flags || !gFlags) return false;
    *flags = *gFlags;
    return true;
}

void SCNetworkReachabilityRelease(SCNetworkReachabilityRef target) {
    if (!target) return;
    // The count is atomic because releasing takes no lock.
    --gLive;
    delete target;
}

void SimulatedNetwork::setFlags(std::optional<SCNetworkReachabilityFlags> flags) {
    std::lock_guard lock(gMutex);
    gFlags = flags;
}

void SimulatedNetwork::setCreationFails(bool fails) {
    std::lock_guard lock(gMutex);
    gCreationFails = fails;
}

int SimulatedNetwork::liveReferences() { return gLive.load(); }
