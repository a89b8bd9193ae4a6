#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text as the system's strings see it: UTF-8 whose ill-formed bytes become
// U+FFFD, made of characters as the user sees them (grapheme clusters).
class UnicodeText {
public:
    // The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
    static std::string decodeUTF8(std::string_view bytes);
    // The characters of well-formed UTF-8 text, each as its own text.
    static std::vector<std::string> characters(std::string_view utf8);
    static std::size_t characterCount(std::string_view utf8) { return characters(utf8).size(); }
    // The UTF-8 form of one Unicode scalar value; empty for a value that is none.
    static std::string fromScalar(char32_t scalar);
    // The Unicode scalars of UTF-8 text, each ill-formed sequence as U+FFFD.
    static std::u32string scalars(std::string_view utf8);
    // Upper case by the root locale's rules, whatever the user's locale is.
    static std::string uppercased(std::string_view utf8);
};
