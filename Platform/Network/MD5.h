#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The MD5 digest (OpenSSL underneath), for file checksums only.
class MD5 {
public:
    using Digest = std::array<std::uint8_t, 16>;
    static Digest digest(std::string_view bytes);
    // The digest as 32 upper-case hexadecimal digits.
    static std::string hexDigest(std::string_view bytes);
};
