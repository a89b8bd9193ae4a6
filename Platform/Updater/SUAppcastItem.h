#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One version of the application that an appcast offers.
struct SUAppcastItem {
    std::optional<std::string> title{};
    std::string versionString{};         // compared with the running version
    std::string displayVersionString{};  // shown to people; the version string when the feed gives none
    std::string fileURL{};               // the archive's address
    std::uint64_t contentLength = 0;   // 0 when the feed does not say
    std::optional<std::string> edSignature{};  // base64 Ed25519 signature of the archive
};
