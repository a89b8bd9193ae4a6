/*
 * Makes an Ed25519 key pair in memory and signs files with it through OpenSSL, giving keys and
 * signatures as base64 text. Failures to make a key or to sign are thrown, so a test stops there.
 */
#include "TestSigningKey.h"

#include "Platform/Foundation/FileManager.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <stdexcept>

namespace {

std::string base64(const unsigned char* bytes, std::size_t length) {
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length)).toBase64().toStdString();
}

}  // namespace

// The deleter travels with the shared pointer, so copies share one key and the last frees it.
TestSigningKey::TestSigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("no Ed25519 key");
}

std::string TestSigningKey::publicKeyBase64() const {
    unsigned char raw[32];
    // Holds the buffer's size going in and the number of bytes written coming out.
    std::size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_.get(), raw, &length);
    return base64(raw, length);
}

std::string TestSigningKey::sign(const std::filesystem::path& file) const {
    const std::string data = FileManager::defaultManager().contents(file);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char signature[64];
    std::size_t length = sizeof signature;
    // Ed25519 hashes internally, so no digest is named and the whole file is signed in one call.
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1) {
        throw std::runtime_error("signing failed");
    }
    return base64(signature, length);
}
