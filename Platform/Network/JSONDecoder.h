#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Reads an answer's members as the platform's default decoder does: keys match
// exactly, a required member that is missing or of another type fails, an
// optional one may be absent or null, members nobody asks for are ignored.
class JSONDecoder {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    using JSON = nlohmann::json;

    // The top-level object of the text.
    static JSON object(std::string_view text);

    static const JSON& object(const JSON& container, const char* key);
    static std::string string(const JSON& container, const char* key);
    static std::optional<std::string> optionalString(const JSON& container, const char* key);
    static std::int64_t integer(const JSON& container, const char* key);
};
