/*
 * Drives the reachability calls against SimulatedNetwork, whose settings are shared by the whole
 * process. One reference is created, queried with and without flags, and released; then creation
 * itself is made to fail.
 */
#include "Platform/SystemConfiguration/SCNetworkReachability.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

namespace {

sockaddr_in anyAddress() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    return address;
}

TEST(SCNetworkReachability, FlagsComeFromTheSimulatedNetwork) {
    auto address = anyAddress();
    SimulatedNetwork::setFlags(kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsConnectionRequired);
    auto ref = SCNetworkReachabilityCreateWithAddress(nullptr, reinterpret_cast<sockaddr*>(&address));
    ASSERT_TRUE(ref);
    SCNetworkReachabilityFlags flags = 0;
    EXPECT_TRUE(SCNetworkReachabilityGetFlags(ref, &flags));
    // Reachable is 2 and ConnectionRequired is 4, which together make 6.
    EXPECT_EQ(flags, 6u);
    // The same reference now fails, so flags are looked up at each query and not kept from
    // creation.
    SimulatedNetwork::setFlags(std::nullopt);
    EXPECT_FALSE(SCNetworkReachabilityGetFlags(ref, &flags));
    SCNetworkReachabilityRelease(ref);
    EXPECT_EQ(SimulatedNetwork::liveReferences(), 0);

    SimulatedNetwork::setCreationFails(true);
    EXPECT_EQ(SCNetworkReachabilityCreateWithAddress(nullptr, reinterpret_cast<sockaddr*>(&address)), nullptr);
    // The settings outlast this test, so it leaves creation working and the network reachable.
    SimulatedNetwork::setCreationFails(false);
    SimulatedNetwork::setFlags(kSCNetworkReachabilityFlagsReachable);
}

}  // namespace
