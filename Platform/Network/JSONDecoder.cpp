/*
 * Parses JSON text and reads typed members out of the result, turning what does not fit into a
 * JSONDecoder::Error. The top-level object comes first; the readers then look a key up through
 * member or required and check its type before converting, so nothing is coerced.
 */
#include "Platform/Network/JSONDecoder.h"

using JSON = JSONDecoder::JSON;

namespace {

// The pointer leads into the container, so it holds only while the container lives unchanged.
const JSON* member(const JSON& container, const char* key) {
    auto it = container.find(key);
    return it == container.end() ? nullptr : &*it;
}

const JSON& required(const JSON& container, const char* key) {
    const JSON* value = member(container, key);
    if (!value) throw JSONDecoder::Error(std::string("keyNotFound(\"") + key + "\")");
    return *value;
}

[[noreturn]] void mismatch(const char* type, const char* key) {
    throw JSONDecoder::Error(std::string("typeMismatch(") + type + ", \"" + key + "\")");
}

}  // namespace

JSON JSONDecoder::object(std::string_view text) {
    JSON value = JSON::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) throw Error("dataCorrupted(The given data was not valid JSON.)");
    if (!value.is_object()) throw Error("typeMismatch(Dictionary, top level)");
    return value;
}

const JSON& JSONDecoder::object(const JSON& container, const char* key) {
    const JSON& value = required(container, key);
    if (!value.is_object()) mismatch("Dictionary", key);
    return value;
}

std::string JSONDecoder::string(const JSON& container, const char* key) {
    const JSON& value = required(container, key);
    if (!value.is_string()) mismatch("String", key);
    return value.get<std::string>();
}

std::optional<std::string> JSONDecoder::optionalString(const JSON& container, const char* key) {
    const JSON* value = member(container, key);
    // Absent and null both read as nothing; a number is still a mismatch.
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) mismatch("String", key);
    return value->get<std::string>();
}

std::int64_t JSONDecoder::integer(const JSON& container, const char* key) {
    const JSON& value = required(container, key);
    // The parser keeps non-negative integers as unsigned, so 9223372036854775807 passes, while
    // 9223372036854775808 would not fit the signed result and fails; 1.0 is a float and fails too.
    if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX)) {
        return value.get<std::int64_t>();
    }
    mismatch("Int", key);
}
