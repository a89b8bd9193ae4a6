#pragma once

#include "Platform/Network/URLRequest.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The probe of the maker's public web site (the setting makerWebSite): a GET
// of its root that may take 20 s.
inline constexpr Duration kWebsiteProbeTimeout = std::chrono::seconds(20);

// Absent when the site is no web address.
std::optional<URLRequest> websiteProbe(const std::string& site);

// Starts the probe and returns at once. The completion runs later on the
// shared session's queue: true when the site answered with status 200
// (an empty body will do), false on anything else.
void checkWebsite(std::function<void(bool)> completion);
void checkWebsite(std::optional<URLRequest> probe, std::function<void(bool)> completion);
