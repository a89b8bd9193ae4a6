#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The service's answer to a link request.
struct DownloadURLResponse {
    struct Result {
        std::string url;  // where the object can be fetched
        std::string checksum;
    };

    std::int64_t code = 0;
    Result result;

    // Throws JSONDecoder::Error when the body is not such an answer.
    static DownloadURLResponse decode(std::string_view body);
};
