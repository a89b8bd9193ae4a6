#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Network/URL.h"

#include <map>
#include <optional>
#include <string>

// One HTTP request: address, method, header fields, body, cache policy and time-out.
struct URLRequest {
    // The client keeps no cache of its own, so the protocol's rules come down to
    // asking the server every time.
    enum class CachePolicy { useProtocolCachePolicy };

    explicit URLRequest(URL address) : url(std::move(address)) {}

    void setValue(std::string value, const std::string& field) { allHTTPHeaderFields[field] = std::move(value); }

    URL url;
    std::string httpMethod = "GET";
    std::map<std::string, std::string> allHTTPHeaderFields;
    std::optional<std::string> httpBody;
    CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy;
    // The request fails when nothing moves on the connection for this long.
    Duration timeoutInterval = std::chrono::seconds(60);
};
