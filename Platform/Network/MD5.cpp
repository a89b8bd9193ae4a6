/*
 * Hashes a run of bytes in one OpenSSL call and writes the result out as text.
 */
#include "Platform/Network/MD5.h"

#include <openssl/evp.h>

MD5::Digest MD5::digest(std::string_view bytes) {
    Digest digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

std::string MD5::hexDigest(std::string_view bytes) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : digest(bytes)) {
        // High half first: the byte 0x3C gives 3, then C.
        text += hexDigits[byte >> 4];
        text += hexDigits[byte & 0x0F];
    }
    return text;
}
