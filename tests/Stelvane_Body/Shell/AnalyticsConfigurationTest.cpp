/*
 * Checks where the analytics settings come from and when they form a collect address. Loading
 * takes each value from the environment first, then from the settings file, then from the built-in
 * defaults. The address is built only when host, measurement id and secret are all present and
 * free of characters that would change the URL.
 */
#include "Stelvane_Body/Shell/AnalyticsConfiguration.h"

#include "Platform/Foundation/LogCapture.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalyticsConfiguration, TheEnvironmentWinsOverTheSettingsFile) {
    ScopedEnvironment environment;
    // Clears values that the machine running the test may have set, which would otherwise win over
    // the file.
    for (const char* name : {"STELVANE_ANALYTICS_HOST", "STELVANE_ANALYTICS_MEASUREMENT_ID"}) environment.unset(name);
    environment.set("STELVANE_ANALYTICS_API_SECRET", "from-the-environment");
    TemporaryFolder folder;
    folder.write("AppConfiguration.json", R"({"analyticsHost": "analytics.example", "analyticsMeasurementId": 42,
                                              "analyticsApiSecret": "from-the-file", "makerWebSite": "x"})");
    LogCapture console(LogChannel::Console);

    const auto configuration = AnalyticsConfiguration::load(folder.path() / "AppConfiguration.json");
    EXPECT_EQ(configuration.host, "analytics.example");
    // The file gives the number 42 where a text is expected. That one value is dropped with a
    // message, while the host beside it is still used.
    EXPECT_EQ(configuration.measurementId, "");
    EXPECT_EQ(configuration.apiSecret, "from-the-environment");
    EXPECT_TRUE(console.contains("analyticsMeasurementId is not a text; ignored"));

    environment.unset("STELVANE_ANALYTICS_API_SECRET");
    // With neither a variable nor a file, the host has a default but the id and the secret are
    // empty, so there is no address to send to.
    const auto builtIn = AnalyticsConfiguration::load(folder.path() / "missing.json");
    EXPECT_EQ(builtIn.host, "www.google-analytics.com");
    EXPECT_EQ(builtIn.apiSecret, "");
    EXPECT_FALSE(builtIn.collectURL());
}

// The id is stored without its prefix, so ABCDE12345 becomes G-ABCDE12345 in the query. The
// loopback host gets http and the others https. The refused rows either lack a value or hold
// characters such as &, #, / or @ that could add a parameter, cut the query short or point to
// another host.
TEST(AnalyticsConfiguration, CollectAddressOnlyFromPlainValues) {
    struct Case {
        std::string host;
        std::string measurementId;
        std::string apiSecret;
        std::optional<std::string> address;
    };
    const std::string query = "/mp/collect?measurement_id=G-ABCDE12345&api_secret=Tq7-vN2xLp9-Rk4wZs8Hj0";
    const Case cases[] = {
        {"www.google-analytics.com", "ABCDE12345", "Tq7-vN2xLp9-Rk4wZs8Hj0", "https://www.google-analytics.com" + query},
        {"analytics.example:8443", "ABCDE12345", "Tq7-vN2xLp9-Rk4wZs8Hj0", "https://analytics.example:8443" + query},
        {"127.0.0.1:8125", "ABCDE12345", "Tq7-vN2xLp9-Rk4wZs8Hj0", "http://127.0.0.1:8125" + query},
        {"analytics.example", "ABCDE12345", "", std::nullopt},
        {"analytics.example", "", "Tq7-vN2xLp9-Rk4wZs8Hj0", std::nullopt},
        {"", "ABCDE12345", "Tq7-vN2xLp9-Rk4wZs8Hj0", std::nullopt},
        {"analytics.example", "ABCDE12345", "s&measurement_id=G-OTHER", std::nullopt},
        {"analytics.example", "ABCDE12345", "two words", std::nullopt},
        {"analytics.example", "X#Y", "Tq7-vN2xLp9-Rk4wZs8Hj0", std::nullopt},
        {"elsewhere.example/x?", "ABCDE12345", "Tq7-vN2xLp9-Rk4wZs8Hj0", std::nullopt},
        {"user@elsewhere.example", "ABCDE12345", "Tq7-vN2xLp9-Rk4wZs8Hj0", std::nullopt},
    };
    for (const Case& c : cases) {
        AnalyticsConfiguration configuration;
        configuration.host = c.host;
        configuration.measurementId = c.measurementId;
        configuration.apiSecret = c.apiSecret;
        const auto url = configuration.collectURL();
        // Turned into an optional text so that a missing address and a wrong one are both
        // compared, and printed, in the same way.
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.address) << c.host;
    }
}

}  // namespace
