/*
 * Asks SystemConfiguration once for the flags of the IPv4 wildcard address. A target that cannot
 * be created, or flags that cannot be read, count as unreachable.
 */
#include "Stelvane_Body/Shell/IsNetworkReachable.h"

#include "Platform/SystemConfiguration/SCNetworkReachability.h"

#include <netinet/in.h>

bool isNetworkReachable() {
    sockaddr_in anyNetwork{};  // port 0, address 0.0.0.0
    anyNetwork.sin_family = AF_INET;
    SCNetworkReachabilityRef target =
        SCNetworkReachabilityCreateWithAddress(nullptr, reinterpret_cast<const sockaddr*>(&anyNetwork));
    if (!target) return false;
    SCNetworkReachabilityFlags flags = 0;
    const bool read = SCNetworkReachabilityGetFlags(target, &flags);
    // The Create call hands over ownership, so the target is released whether or not the read
    // succeeded.
    SCNetworkReachabilityRelease(target);
    return read && flags == kSCNetworkReachabilityFlagsReachable;
}
