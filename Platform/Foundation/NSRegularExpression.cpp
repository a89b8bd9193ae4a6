/*
 * Compiles a pattern once with ICU and matches it against text converted from UTF-8 to ICU's
 * UTF-16 strings. Copies of the object share the compiled pattern, while each query creates its
 * own matcher, so no match position carries over between calls.
 */
#include "Platform/Foundation/NSRegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

}  // namespace

std::optional<NSRegularExpression> NSRegularExpression::initWithPattern(std::string_view pattern,
                                                                         std::string& errorDescription) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    // compile() hands over ownership of the pattern, which the shared pointer takes at once, so
    // the failure path below frees it too.
    std::shared_ptr<const icu::RegexPattern> compiled(icu::RegexPattern::compile(unicode(pattern), 0, where, status));
    if (U_FAILURE(status) || !compiled) {
        errorDescription = "The value \u201C" + std::string(pattern) + "\u201D is invalid.";
        return std::nullopt;
    }
    return NSRegularExpression(std::move(compiled));
}

std::size_t NSRegularExpression::numberOfMatchesInString(std::string_view text) const {
    // Must be a named variable that outlives the matcher: ICU's matcher refers to the string and
    // does not copy it.
    const icu::UnicodeString subject = unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(subject, status));
    if (U_FAILURE(status)) return 0;
    // Each search resumes after the previous match, so matches do not overlap: "aa" is found twice
    // in "aaaa".
    std::size_t count = 0;
    while (matcher->find(status) && U_SUCCESS(status)) ++count;
    return count;
}

std::optional<std::string> NSRegularExpression::firstMatchInString(std::string_view text) const {
    const icu::UnicodeString subject = unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(subject, status));
    // The status is checked again after find(), since matching itself can fail; that counts as no
    // match.
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status)) return std::nullopt;
    std::string match;
    matcher->group(status).toUTF8String(match);
    return match;
}
