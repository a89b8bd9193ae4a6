/*
 * Gives start-up tests a simulated machine and one loopback server that answers as web site, cloud
 * and analytics service. The server's address travels through the environment, and the settings
 * are read once, so makerSite() has to run before that first read; StartUpTest calls it for the
 * suite and checks the result before each test. SimulatedMac points process-wide paths and
 * analytics at the simulation and resets them when destroyed, while usageEvents() reads back what
 * reached the server.
 */
#pragma once

#include "Platform/Foundation/Authorization.h"
#include "Platform/Foundation/SystemPaths.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"
#include "Simulator/SimulatedDriverBundle.h"
#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Shell/AnalyticsConfiguration.h"
#include "Stelvane_Body/Shell/AppConfiguration.h"
#include "tests/fixtures/AlertAnswerer.h"
#include "tests/fixtures/FakeCloud.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The maker's web site, cloud and analytics service of the whole test
// program, one loopback server: the application reads its settings once.
inline FakeCloud& makerSite() {
    // The initialiser runs on the first call alone, so the server and both variables are set up
    // once, however often this is called.
    static FakeCloud& site = []() -> FakeCloud& {
        FakeCloud& cloud = FakeCloud::keepUntilTheTestsEnd(std::make_unique<FakeCloud>());
        ::setenv("STELVANE_MAKER_WEB_SITE", cloud.endpoint().c_str(), 1);
        ::setenv("STELVANE_CLOUD_SERVICE_ENDPOINT", cloud.endpoint().c_str(), 1);
        cloud.serveFile("/", FakeCloud::Answer::text("", 200));
        return cloud;
    }();
    return site;
}

// A usage event as the analytics service received it.
struct UsageEvent {
    std::string name;
    nlohmann::json params;
};

inline std::vector<UsageEvent> usageEvents(const std::string& name) {
    std::vector<UsageEvent> found;
    for (const auto& request : makerSite().requests("/mp/collect")) {
        const auto body = request.json();
        // Looks at the first entry of the request's events array; a name in a later entry is not
        // found.
        const auto& event = body["events"][0];
        if (event["name"] == name) found.push_back({name, event["params"]});
    }
    return found;
}

// A simulated Mac the application's children act on, with the driver's
// bundle, a reachable network and the program's maker site for usage events.
class SimulatedMac {
public:
    SimulatedMac() {
        for (const char* name : {"PATH", SimulatedToolState::kEnvironmentVariable}) environment_.remember(name);
        host.toolState().exportToChildren();
        SystemPaths::setRoot(host.root());
        SimulatedNetwork::setFlags(kSCNetworkReachabilityFlagsReachable);
        AnalyticsConfiguration analytics;
        analytics.host = makerSite().endpoint().substr(std::string("http://").size());
        analytics.measurementId = "TEST0001";
        analytics.apiSecret = "test-secret";
        AnalyticsConfiguration::setShared(analytics);
    }
    ~SimulatedMac() {
        Authorization::setPrompt(nullptr);
        AnalyticsConfiguration::setShared(AnalyticsConfiguration{});
        SystemPaths::setRoot(std::nullopt);
    }
    SimulatedMac(const SimulatedMac&) = delete;
    SimulatedMac& operator=(const SimulatedMac&) = delete;

private:
    // Members are destroyed in reverse order: the bundle goes before the host it was built on, and
    // this one goes last.
    ScopedEnvironment environment_;

public:
    SimulatedHost host;
    SimulatedDriverBundle bundle{host};
};

class StartUpTest : public QtAppTest {
protected:
    static void SetUpTestSuite() {
        QtAppTest::SetUpTestSuite();
        makerSite();
    }
    void SetUp() override {
        ASSERT_EQ(AppConfiguration::shared().makerWebSite, makerSite().endpoint())
            << "the settings were read before the maker site was up";
    }
};
