#pragma once

#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// A regular expression in the system's (ICU) syntax, "\u0030" escapes and
// all, matched over the characters of UTF-8 text rather than its bytes.
class NSRegularExpression {
public:
    // Absent when the pattern does not compile; `errorDescription` then says why.
    static std::optional<NSRegularExpression> initWithPattern(std::string_view pattern, std::string& errorDescription);

    // The matches over the whole text.
    std::size_t numberOfMatchesInString(std::string_view text) const;
    // The first match's text; absent without a match.
    std::optional<std::string> firstMatchInString(std::string_view text) const;

private:
    explicit NSRegularExpression(std::shared_ptr<const icu::RegexPattern> pattern) : pattern_(std::move(pattern)) {}
    std::shared_ptr<const icu::RegexPattern> pattern_;
};
