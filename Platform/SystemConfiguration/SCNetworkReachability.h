#pragma once

#include <cstdint>
#include <optional>

struct sockaddr;

using SCNetworkReachabilityFlags = std::uint32_t;

constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsTransientConnection = 1u << 0;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsReachable = 1u << 1;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionOnTraffic = 1u << 3;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsInterventionRequired = 1u << 4;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionOnDemand = 1u << 5;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsIsLocalAddress = 1u << 16;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsIsDirect = 1u << 17;

struct SCNetworkReachability;
using SCNetworkReachabilityRef = SCNetworkReachability*;

// A reachability reference for a socket address; null when none can be made.
SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const void* allocator, const sockaddr* address);
bool SCNetworkReachabilityGetFlags(SCNetworkReachabilityRef target, SCNetworkReachabilityFlags* flags);
void SCNetworkReachabilityRelease(SCNetworkReachabilityRef target);

// The simulated machine's network, set by the host (and by tests).
class SimulatedNetwork {
public:
    // Absent flags: reading them fails.
    static void setFlags(std::optional<SCNetworkReachabilityFlags> flags);
    static void setCreationFails(bool fails);
    static int liveReferences();
};
