#pragma once

#include <string>
#include <string_view>

// A password as the simulated Mac keeps it on disk: salted PBKDF2-HMAC-SHA256,
// written "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>", never the
// password itself.
class PasswordHash {
public:
    PasswordHash() = delete;

    // A fresh random salt each time.
    static std::string make(std::string_view password);
    // False for a malformed record.
    static bool matches(std::string_view record, std::string_view password);
};
