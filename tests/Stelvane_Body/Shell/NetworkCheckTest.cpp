/*
 * Covers the two steps of the network check: reading the reachability flags, and probing a web
 * site. The flags come from SimulatedNetwork, whose static state outlives a test and is put back
 * at the end. The probes go to a local FakeCloud, and the main loop has to run for their answers
 * to reach the test.
 */
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"
#include "Stelvane_Body/Shell/CheckWebsite.h"
#include "Stelvane_Body/Shell/IsNetworkReachable.h"
#include "tests/fixtures/FakeCloud.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

TEST(IsNetworkReachableTest, OnlyExactlyTheReachableFlagCounts) {
    struct Case {
        std::optional<SCNetworkReachabilityFlags> flags;  // none: they cannot be read
        bool noReference;
        bool expected;
    };
    // The flags are compared as a whole and not tested for one bit: Reachable together with
    // IsDirect is refused although its Reachable bit is set.
    const Case cases[] = {
        {kSCNetworkReachabilityFlagsReachable, false, true},
        {kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsConnectionRequired, false, false},
        {kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsDirect, false, false},
        {0, false, false},
        {std::nullopt, false, false},
        {kSCNetworkReachabilityFlagsReachable, true, false},
    };
    for (const Case& c : cases) {
        SimulatedNetwork::setFlags(c.flags);
        SimulatedNetwork::setCreationFails(c.noReference);
        EXPECT_EQ(isNetworkReachable(), c.expected);
        // Holds after failed reads as well, so a reference has to be released on the paths that
        // return false too.
        EXPECT_EQ(SimulatedNetwork::liveReferences(), 0);
    }
    SimulatedNetwork::setCreationFails(false);
    SimulatedNetwork::setFlags(kSCNetworkReachabilityFlagsReachable);
}

TEST(CheckWebsiteTest, ProbesTheRootWithAShortTimeout) {
    // A site given with or without the final slash leads to the same URL.
    for (const char* site : {"https://www.velmora.example", "https://www.velmora.example/"}) {
        const auto probe = websiteProbe(site);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->url.absoluteString(), "https://www.velmora.example/");
        EXPECT_EQ(probe->httpMethod, "GET");
        EXPECT_EQ(probe->timeoutInterval, 20s);
        EXPECT_TRUE(probe->allHTTPHeaderFields.empty());
        EXPECT_FALSE(probe->httpBody);
    }
    // An address without a scheme yields no request at all.
    EXPECT_FALSE(websiteProbe("www.velmora.example"));
}

TEST(CheckWebsiteTest, OnlyAnAnswer200Counts) {
    FakeCloud site;
    site.serveFile("/empty", FakeCloud::Answer::text("", 200));
    site.serveFile("/page", FakeCloud::Answer::text("<html></html>", 200));
    site.serveFile("/moved", FakeCloud::Answer::text("", 301));
    FakeCloud::Answer slow = FakeCloud::Answer::text("", 200);
    // Five times the 100 ms time-out of its case, so the answer is late by a clear margin.
    slow.delay = 500ms;
    site.serveFile("/slow", slow);
    // Time-outs are on the wall clock: a short one only where the answer is
    // late by design, so that a busy machine cannot make a prompt answer late.
    constexpr auto kAmple = 30s;
    constexpr auto kShort = 100ms;
    struct Case {
        std::optional<std::string> address;  // none: no probe could be made
        bool expected;
        Duration timeout = kAmple;
    };
    const Case cases[] = {
        {site.url("/empty"), true},
        {site.url("/page"), true},
        {site.url("/missing"), false},  // 404
        {site.url("/moved"), false},
        {site.url("/slow"), false, kShort},  // later than the time-out
        {"http://127.0.0.1:1/", false},  // no connection
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.value_or("no probe"));
        // Stays empty for the case without an address, and checkWebsite has to report false for it
        // like for a failed probe.
        std::optional<URLRequest> probe;
        if (c.address) {
            probe.emplace(*URL::parse(*c.address));
            probe->timeoutInterval = c.timeout;
        }
        std::optional<bool> answered;
        // Starts as true, so the check for false below passes only if the callback has written it.
        bool onMainThread = true;
        checkWebsite(probe, [&](bool ok) {
            onMainThread = MainLoop::isMainThread();
            // The callback runs off the main thread, so the result is handed to the main queue,
            // where runUntil reads it. onMainThread is written before the block is queued and so
            // is set by the time answered has a value.
            DispatchQueue::main().async([&, ok] { answered = ok; });
        });
        // The block above cannot have run yet, because the main loop has not been turned since.
        EXPECT_FALSE(answered);
        // Longer than the 30 s of kAmple, so a probe's own time-out ends first.
        ASSERT_TRUE(MainLoop::runUntil([&] { return answered.has_value(); }, 60s));
        EXPECT_EQ(*answered, c.expected);
        EXPECT_FALSE(onMainThread);
    }
}

}  // namespace
