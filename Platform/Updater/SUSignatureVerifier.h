#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Checks an update archive against the application's Ed25519 public key.
class SUSignatureVerifier {
public:
    enum class Result { valid, noPublicKey, unsigned_, invalid, unreadable };

    // The key as base64 of its 32 raw bytes; anything else leaves the verifier without a key.
    explicit SUSignatureVerifier(std::string_view publicKeyBase64);

    // `signatureBase64`: base64 of the 64-byte signature of the whole archive.
    Result verify(const std::filesystem::path& archive, const std::optional<std::string>& signatureBase64) const;

private:
    std::string publicKey_;  // raw bytes; empty when the key is unusable
};
