#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

enum class TLSProtocolVersion { TLSv12 };

// How a session's transfers are made. Server certificates are always verified.
struct URLSessionConfiguration {
    static URLSessionConfiguration defaultConfiguration() { return {}; }

    std::optional<TLSProtocolVersion> tlsMinimumSupportedProtocolVersion;
    // The most a body may hold once decoded (a small compressed answer can
    // decode to gigabytes); past it, or when the server announces more, the
    // transfer fails with URLError::Code::dataLengthExceedsMaximum.
    std::uint64_t maximumDataLength = 4 << 20;        // data tasks: answers of a few kilobytes
    std::uint64_t maximumDownloadLength = 256 << 20;  // download tasks: firmware images
    // Where download tasks keep a body while it arrives (made when missing);
    // the system's temporary folder when empty. An application gives its own,
    // to remove what a transfer cut off by the program's end left there.
    std::filesystem::path downloadsFolder;
};
