#pragma once

#include <optional>

enum class TLSProtocolVersion { TLSv12 };

// How a session's transfers are made. Server certificates are always verified.
struct URLSessionConfiguration {
    static URLSessionConfiguration defaultConfiguration() { return {}; }

    std::optional<TLSProtocolVersion> tlsMinimumSupportedProtocolVersion;
};
