#include "Platform/Network/MD5.h"

#include <openssl/evp.h>

MD5::Digest MD5::digest(std::string_view bytes) {
    Digest digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}
