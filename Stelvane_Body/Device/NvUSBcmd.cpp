/*
 * Turns camera payloads into text, bytes or words and back, on top of readCommand and
 * writeCommand. The three text reads share readText, which fetches the answer into a zeroed
 * buffer, cuts it at the first zero and decodes it; they differ in how they recognise a length
 * prefix and what they do with the rest. The writes build the whole payload first and send it in a
 * single command. No state is kept between calls.
 */
#include "Stelvane_Body/Device/NvUSBcmd.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UnicodeText.h"
#include "CameraProtocol/QXRModels.h"
#include "Stelvane_Body/Device/QXRTransport.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

constexpr std::size_t kByteStringLength = 32;
// 64 words of 4 bytes make 256 bytes, exactly kQXRMaxTransferLength, so raising this would make
// writeCommand refuse the longest arrays.
constexpr std::size_t kMaxWords = 64;
constexpr std::size_t kHexGroup = 4;

std::string joined(const std::vector<std::string>& characters, std::size_t from) {
    return std::accumulate(characters.begin() + static_cast<std::ptrdiff_t>(std::min(from, characters.size())),
                           characters.end(), std::string());
}

// The rule for a text whose first character alone may be the count.
std::string afterDigitPrefix(const std::vector<std::string>& characters, const std::string& whole) {
    // The caller must rule out an empty text first, since front() needs an element. "5Hello" gives
    // "Hello" because 5 characters follow the digit, "7Hello" comes back whole, and "Hello" gives
    // an empty string because it starts with no digit.
    const std::string& first = characters.front();
    if (first.size() != 1 || first[0] < '0' || first[0] > '9') return {};
    if (static_cast<std::size_t>(first[0] - '0') == characters.size() - 1) return joined(characters, 1);
    return whole;
}

}  // namespace

std::string NvUSBcmd::readText(io_service_t service, std::uint8_t code, std::uint32_t length, bool& success,
                               std::uint8_t& firstByte) {
    // One byte more than asked, so that a zero always ends the answer.
    std::vector<std::uint8_t> buffer(std::min(length, kQXRMaxTransferLength) + 1, 0);
    // The full length is passed on even above 256: readCommand then refuses without touching the
    // buffer, which stays zero and yields an empty text.
    success = readCommand(service, code, buffer.data(), length);
    firstByte = buffer[0];
    const auto end = std::find(buffer.begin(), buffer.end(), 0);
    return UnicodeText::decodeUTF8(std::string(buffer.begin(), end));
}

std::optional<std::string> NvUSBcmd::readString(io_service_t service, std::uint8_t code, std::uint32_t length,
                                                bool& success) {
    std::uint8_t firstByte = 0;
    const std::string text = readText(service, code, length, success, firstByte);
    Log::line("cmd = " + std::to_string(code) + ", str = " + text);
    if (text.empty()) return std::nullopt;
    const auto characters = UnicodeText::characters(text);
    // The prefix is compared as a raw byte, not as a digit: byte 5 followed by "Hello" is 6
    // characters, and 5 equals 6 - 1, so "Hello" is returned.
    if (firstByte == characters.size() - 1) return joined(characters, 1);
    return text;
}

std::string NvUSBcmd::readHexUnicodeString(io_service_t service, std::uint8_t code, std::uint32_t length,
                                           bool& success) {
    std::uint8_t firstByte = 0;
    const auto characters = UnicodeText::characters(readText(service, code, length, success, firstByte));
    std::string result;
    if (characters.size() < 3) return result;
    // "0800480069" skips "08" and reads 0048 and 0069, giving "Hi". The first two characters are
    // not checked against anything, and a last group of fewer than four is dropped.
    for (std::size_t group = 2; group + kHexGroup <= characters.size(); group += kHexGroup) {
        std::string digits;
        for (std::size_t i = group; i < group + kHexGroup; ++i) digits += characters[i];
        // Read as strtoul reads base 16, stopping at the first character that is no digit.
        const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
        // Four hexadecimal digits stay below this limit, but strtoul also accepts a sign: "-001"
        // wraps to a huge value and is left out.
        if (value <= 0x10FFFF) result += UnicodeText::fromScalar(static_cast<char32_t>(value));
    }
    return result;
}

std::string NvUSBcmd::readLengthPrefixedString(io_service_t service, std::uint8_t code, std::uint32_t length,
                                               bool& success) {
    std::uint8_t firstByte = 0;
    const std::string text = readText(service, code, length, success, firstByte);
    if (text.empty()) return {};
    const auto characters = UnicodeText::characters(text);
    const auto count = static_cast<std::int64_t>(characters.size());
    // "05Hello" has 7 characters and 05 equals 7 - 2, so "Hello" is returned. Only when this fails
    // is a one-digit count tried.
    if (count >= 2 && QXRModels::decimalInteger(characters[0] + characters[1]) == count - 2)
        return joined(characters, 2);
    return afterDigitPrefix(characters, text);
}

bool NvUSBcmd::writeBytes(io_service_t service, std::uint8_t code, const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> padded(kByteStringLength, 0);
    // Three bytes go out followed by 29 zeros; of forty, the last eight are cut without an error.
    std::copy_n(bytes.begin(), std::min(bytes.size(), kByteStringLength), padded.begin());
    return writeCommand(service, code, padded.data(), kByteStringLength);
}

bool NvUSBcmd::writeUInt32Array(io_service_t service, std::uint8_t code, const std::vector<std::uint32_t>& values) {
    if (values.size() > kMaxWords) return false;
    std::vector<std::uint8_t> words;
    words.reserve(values.size() * 4);
    for (std::uint32_t value : values) {
        // Lowest byte first, whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
        for (int shift = 0; shift < 32; shift += 8) words.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return writeCommand(service, code, words.data(), static_cast<std::uint32_t>(words.size()));
}
