#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The MD5 digest (OpenSSL underneath), for file checksums only.
class MD5 {
public:
    using Digest = std::array<std::uint8_t, 16>;
    static Digest digest(std::string_view bytes);
};
