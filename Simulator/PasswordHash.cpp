/*
 * Turns a password into a text record and checks a password against such a record. make draws a
 * salt, derives the key and joins the four fields with '$'; matches takes them off in the same
 * order and derives again with the record's own salt and iteration count. Changing kIterations
 * therefore leaves older records usable, while changing kKeySize makes matches refuse them.
 */
#include "Simulator/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kIterations = 100000;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kKeySize = 32;

std::string hex(const Bytes& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        // The high half comes first, as fromHex expects: 0x3C becomes "3c".
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::optional<Bytes> fromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char* first = text.data() + 2 * i;
        // from_chars stops at the first character that is no hex digit, so a pair such as "4g"
        // ends one short and is refused.
        if (std::from_chars(first, first + 2, bytes[i], 16).ptr != first + 2) return std::nullopt;
    }
    return bytes;
}

std::optional<Bytes> derive(std::string_view password, const Bytes& salt, int iterations) {
    Bytes key(kKeySize);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1) {
        return std::nullopt;
    }
    return key;
}

// The next field up to '$' (or the end), taken off the front of `rest`.
std::string_view takeField(std::string_view& rest) {
    const auto end = rest.find('$');
    const auto field = rest.substr(0, end);
    // "a$b" gives "a" and leaves "b"; the next call gives "b" and leaves nothing.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return field;
}

}  // namespace

std::string PasswordHash::make(std::string_view password) {
    Bytes salt(kSaltSize);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) throw std::runtime_error("no random salt");
    auto key = derive(password, salt, kIterations);
    if (!key) throw std::runtime_error("cannot hash the password");
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + hex(salt) + "$" + hex(*key);
}

bool PasswordHash::matches(std::string_view record, std::string_view password) {
    if (takeField(record) != kScheme) return false;
    const auto iterationsText = takeField(record);
    int iterations = 0;
    const auto [end, error] =
        std::from_chars(iterationsText.data(), iterationsText.data() + iterationsText.size(), iterations);
    // The end check refuses a number with a tail, such as "100000x".
    if (error != std::errc{} || end != iterationsText.data() + iterationsText.size() || iterations < 1) return false;
    const auto salt = fromHex(takeField(record));
    const auto expected = fromHex(takeField(record));
    // The key length must be right before the comparison below reads kKeySize bytes from it. Text
    // left over after the fourth field is refused too.
    if (!salt || !expected || expected->size() != kKeySize || !record.empty()) return false;
    const auto key = derive(password, *salt, iterations);
    // CRYPTO_memcmp takes the same time wherever the keys differ, so timing does not tell how much
    // of a key matched.
    return key && CRYPTO_memcmp(key->data(), expected->data(), kKeySize) == 0;
}
