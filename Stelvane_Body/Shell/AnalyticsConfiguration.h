#pragma once

#include "Platform/Network/URL.h"

#include <filesystem>
#include <optional>
#include <string>

// The usage-analytics service's settings. They sit in the same settings file
// as the application's other settings (AppConfiguration), under the names
// below, and the environment wins over the file:
//
//     analyticsHost           STELVANE_ANALYTICS_HOST
//     analyticsMeasurementId  STELVANE_ANALYTICS_MEASUREMENT_ID   (what follows "G-")
//     analyticsApiSecret      STELVANE_ANALYTICS_API_SECRET
//
// There is no built-in measurement id or secret, so nothing is sent until
// both are set. The secret is written nowhere by this class.
class AnalyticsConfiguration {
public:
    // The process's settings: loaded on first use, or the ones set last.
    static AnalyticsConfiguration shared();
    static void setShared(AnalyticsConfiguration configuration);
    static AnalyticsConfiguration load(const std::optional<std::filesystem::path>& settingsFile);

    // Where events are posted; absent while a value is missing or holds
    // anything an address would read as more than a host, id or secret.
    // Plain http only to this machine (the test services).
    std::optional<URL> collectURL() const;

    std::string host = "www.google-analytics.com";
    std::string measurementId;
    std::string apiSecret;
};
