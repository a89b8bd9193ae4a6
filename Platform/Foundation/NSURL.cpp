/*
 * Checks a text as a URL in one pass of tests, then keeps the text as given, its scheme in lower
 * case and, for a file URL, the decoded path. The volume query hands that path to VolumeCapacity.
 */
#include "Platform/Foundation/NSURL.h"

#include "Platform/Foundation/VolumeCapacity.h"

#include <algorithm>
#include <cctype>

namespace {

bool isSchemeCharacter(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }

// Printable ASCII without the space and the listed marks; bytes of other characters must come as
// percent escapes.
bool mayStandInURL(unsigned char c) {
    return c > 0x20 && c < 0x7F && std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) == std::string_view::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Absent for a "%" not followed by two hexadecimal digits.
std::optional<std::string> unescaped(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 makes it absent.
        // "%41" passes and gives 4 * 16 + 1 = 65, an "A".
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        plain += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return plain;
}

}  // namespace

std::optional<NSURL> NSURL::URLWithString(std::string_view text) {
    const std::size_t colon = text.find(':');
    // The colon is tested first, so an empty text is refused before its first character is read.
    if (colon == 0 || colon == std::string_view::npos || !std::isalpha(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    if (!std::all_of(text.begin(), text.begin() + colon, [](unsigned char c) { return isSchemeCharacter(c); }))
        return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return mayStandInURL(c); })) return std::nullopt;
    NSURL url;
    url.text_ = text;
    url.scheme_ = text.substr(0, colon);
    std::ranges::transform(url.scheme_, url.scheme_.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view rest = text.substr(colon + 1);
    // Escapes are checked for every scheme, though the decoded text is used just for file URLs.
    const auto plain = unescaped(rest);
    if (!plain) return std::nullopt;
    if (url.isFileURL()) {
        std::string_view path = *plain;
        // Each prefix is cut one short of its length to keep the slash that starts the path:
        // "//localhost/tmp" and "///tmp" both give "/tmp". Other hosts, and "file:/tmp", are
        // refused.
        if (path.starts_with("//localhost/")) path.remove_prefix(11);
        else if (path.starts_with("///")) path.remove_prefix(2);
        else return std::nullopt;
        url.path_ = std::string(path);
    }
    return url;
}

std::optional<std::int64_t> NSURL::volumeAvailableCapacity() const {
    if (!isFileURL()) return std::nullopt;
    return VolumeCapacity::availableBytes(path_);
}
