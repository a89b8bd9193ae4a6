/*
 * Reads typed values out of the variant and renders any value as log text. A getter asked for the
 * wrong type returns absent and converts nothing. The description visits the held alternative and
 * recurses into lists and maps.
 */
#include "Platform/Kernel/PropertyValue.h"

#include <cstdio>

// Signed input was cast to unsigned on construction, so a stored -1 comes back as
// 18446744073709551615.
std::optional<std::uint64_t> PropertyValue::number() const {
    if (const auto* n = std::get_if<std::uint64_t>(&value_)) return *n;
    return std::nullopt;
}

std::optional<bool> PropertyValue::boolean() const {
    if (const auto* b = std::get_if<bool>(&value_)) return *b;
    return std::nullopt;
}

std::string PropertyValue::description() const {
    struct Describe {
        // Text is not quoted, so the string "true" and the Boolean look the same in a log.
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(std::uint64_t number) const { return std::to_string(number); }
        std::string operator()(bool boolean) const { return boolean ? "true" : "false"; }
        std::string operator()(const Data& data) const {
            std::string text = "<";
            // Two hex digits and the terminator; bytes 10 and 255 give <0aff>.
            char hex[3];
            for (auto byte : data) {
                std::snprintf(hex, sizeof hex, "%02x", byte);
                text += hex;
            }
            return text + ">";
        }
        std::string operator()(const List& list) const {
            std::string text = "(";
            // The separator goes before every element but the first: 1 and 2 give (1, 2).
            for (std::size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + list[i].description();
            return text + ")";
        }
        std::string operator()(const Map& map) const {
            std::string text = "{";
            // Each entry ends with its own separator, so a = 1 alone gives {a = 1; }.
            for (const auto& [key, value] : map) text += key + " = " + value.description() + "; ";
            return text + "}";
        }
    };
    return std::visit(Describe{}, value_);
}
