/*
 * Converts and splits UTF-8 text with ICU. Decoding goes through UTF-16 and back to replace
 * ill-formed input; splitting walks ICU's character boundaries directly over the UTF-8 bytes. The
 * functions share no state, and lengths are passed to ICU as 32-bit numbers in most of them.
 */
#include "Platform/Foundation/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/ubrk.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <unicode/utext.h>

#include <memory>

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

}  // namespace

std::string UnicodeText::decodeUTF8(std::string_view bytes) {
    if (bytes.empty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t utf16Length = 0;
    // Called without a buffer just to learn the length. ICU reports that as an overflow error, and
    // its functions do nothing when given a failed status, so status is reset before each next
    // call.
    u_strFromUTF8WithSub(nullptr, 0, &utf16Length, bytes.data(), static_cast<int32_t>(bytes.size()), kReplacement,
                         nullptr, &status);
    std::u16string utf16(static_cast<std::size_t>(utf16Length), u'\0');
    status = U_ZERO_ERROR;
    // The buffer has no room for a terminator, which ICU reports as a warning; U_FAILURE does not
    // count warnings.
    u_strFromUTF8WithSub(utf16.data(), utf16Length, nullptr, bytes.data(), static_cast<int32_t>(bytes.size()),
                         kReplacement, nullptr, &status);
    if (U_FAILURE(status)) return {};
    int32_t utf8Length = 0;
    status = U_ZERO_ERROR;
    // The result may be longer than the input: "a" and a stray byte FF are 2 bytes, but come back
    // as 1 + 3 = 4, as U+FFFD takes three.
    u_strToUTF8(nullptr, 0, &utf8Length, utf16.data(), utf16Length, &status);
    std::string text(static_cast<std::size_t>(utf8Length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(text.data(), utf8Length, nullptr, utf16.data(), utf16Length, &status);
    return U_FAILURE(status) ? std::string() : text;
}

std::vector<std::string> UnicodeText::characters(std::string_view utf8) {
    std::vector<std::string> result;
    if (utf8.empty()) return result;
    UErrorCode status = U_ZERO_ERROR;
    // Declared before the iterator, so it is closed after it.
    std::unique_ptr<UText, decltype(&utext_close)> text(
        utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status), &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(
        ubrk_open(UBRK_CHARACTER, nullptr, nullptr, 0, &status), &ubrk_close);
    // When ICU cannot set up the split, the whole text counts as one character.
    if (U_FAILURE(status)) return {std::string(utf8)};
    ubrk_setUText(breaks.get(), text.get(), &status);
    if (U_FAILURE(status)) return {std::string(utf8)};
    int32_t start = ubrk_first(breaks.get());
    // Boundaries are byte offsets into the UTF-8. For "e", U+0301, "a" they are 0, 3 and 4, giving
    // a piece of 3 bytes and one of 1.
    for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE; start = end, end = ubrk_next(breaks.get())) {
        result.emplace_back(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
    return result;
}

std::string UnicodeText::fromScalar(char32_t scalar) {
    // The append macro below does no checks, so surrogates and values past the last code point
    // must be stopped here.
    if (scalar > 0x10FFFF || U_IS_SURROGATE(scalar)) return {};
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(scalar));
    return std::string(bytes, static_cast<std::size_t>(length));
}

std::u32string UnicodeText::scalars(std::string_view utf8) {
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    std::u32string scalars;
    // The index counts UTF-16 units: moveIndex32 steps over both halves of a surrogate pair, so
    // U+1F600 gives one scalar and not two.
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) scalars.push_back(static_cast<char32_t>(text.char32At(i)));
    return scalars;
}

std::string UnicodeText::uppercased(std::string_view utf8) {
    std::string upper;
    // Full case mapping can lengthen the text: U+00DF becomes "SS".
    icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(upper);
    return upper;
}
