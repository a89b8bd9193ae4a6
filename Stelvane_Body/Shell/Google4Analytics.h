#pragma once

#include "Platform/Network/URLRequest.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

// Usage reports to the web-analytics service's measurement protocol: one POST
// an event, sent and forgotten. Each event names the computer by its hardware
// UUID, read afresh from the hardware report for every body. Nothing is sent
// while the service is not configured (AnalyticsConfiguration).
namespace Google4Analytics {

using Parameters = std::map<std::string, std::string>;

// The Mac as the events describe it.
struct MacInfo {
    std::string modelIdentifier;
    std::string chip;  // "Intel" or "M1"; empty until a report was read
    std::string hardwareUUID;
    std::string osVersion;  // "14.2.1"

    bool operator==(const MacInfo&) const = default;
};

// Callable from any thread; they return once the request is handed on.
void sendEvent(const std::string& name, const Parameters& params);
// Without parameters the body is the Mac description ("User_Mac_Model"), whatever the name.
void sendEvent(const std::string& name);
void sendScreenView(const std::string& screenName, const std::string& className);

// Refreshes the process's MacInfo from the hardware report (six processes).
void collectMacInfo();
// A copy, taken under the lock its refreshes hold.
MacInfo macInfo();

// Both refresh the MacInfo first. A caller's "engagement_time_msec" or
// "session_id" replaces the fixed value in "params".
nlohmann::json eventBody(const std::string& name, const Parameters& params);
nlohmann::json defaultEventBody();

// The POST of one encoded body.
URLRequest collectRequest(URL url, std::string body);

}  // namespace Google4Analytics
