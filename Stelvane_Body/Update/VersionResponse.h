#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The service's answer to a version query.
struct VersionResponse {
    struct Result {
        std::string path;                     // the object's path on the service
        std::optional<std::string> version;  // the newest version text
        std::string target;
        std::optional<std::string> checksum;  // MD5 of the release-notes document
    };

    std::int64_t code = 0;
    Result result;

    // Throws JSONDecoder::Error when the body is not such an answer.
    static VersionResponse decode(std::string_view body);
};
