#pragma once

#include "Platform/IOKit/IOKitLib.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Camera commands in the camera's payload forms: byte strings padded to 32
// bytes, arrays of little-endian 32-bit words, and three ways of reading a
// text answer. The success flag of a read is the transport's verdict; the
// text is decoded whatever it was (a failed read leaves zeros, so no text).
class NvUSBcmd {
public:
    NvUSBcmd() = delete;

    // Absent when the answer is empty; a leading byte that equals the
    // number of characters after it is a length prefix and is dropped.
    static std::optional<std::string> readString(io_service_t service, std::uint8_t code, std::uint32_t length,
                                                 bool& success);
    // Two characters, then groups of four hexadecimal digits, one Unicode scalar each.
    static std::string readHexUnicodeString(io_service_t service, std::uint8_t code, std::uint32_t length,
                                            bool& success);
    // A text after a one- or two-digit count of the characters that follow it.
    static std::string readLengthPrefixedString(io_service_t service, std::uint8_t code, std::uint32_t length,
                                                bool& success);
    // The first 32 bytes, padded with zeros to 32.
    static bool writeBytes(io_service_t service, std::uint8_t code, const std::vector<std::uint8_t>& bytes);
    // A text's bytes as writeBytes sends them.
    static std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
    // At most 64 values.
    static bool writeUInt32Array(io_service_t service, std::uint8_t code, const std::vector<std::uint32_t>& values);

private:
    // The answer up to its first zero byte, as text.
    static std::string readText(io_service_t service, std::uint8_t code, std::uint32_t length, bool& success,
                                std::uint8_t& firstByte);
};
