#pragma once

#include <filesystem>
#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

// A fresh Ed25519 key pair for signing test archives; nothing is kept on disk.
class TestSigningKey {
public:
    TestSigningKey();

    std::string publicKeyBase64() const;
    // Base64 of the signature of the file's bytes.
    std::string sign(const std::filesystem::path& file) const;

private:
    std::shared_ptr<EVP_PKEY> key_;
};
