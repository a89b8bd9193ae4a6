#include "Platform/Foundation/UnicodeText.h"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeTextTest, CharactersAreWhatTheUserSees) {
    const struct {
        const char* text;
        std::size_t characters;
    } cases[] = {
        {"", 0},
        {"Cam_01", 6},
        {"e\u0301", 1},                                   // e and a combining accent
        {"\U0001F1E9\U0001F1EA", 1},                      // a flag of two regional indicators
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},  // a family joined by ZWJ
        {"\uD55C\uAE00", 2},                              // two Hangul syllables
        {"\r\n", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(UnicodeText::characterCount(c.text), c.characters) << c.text;
    EXPECT_EQ(UnicodeText::characters("ae\u0301b"), (std::vector<std::string>{"a", "e\u0301", "b"}));
    EXPECT_EQ(UnicodeText::decodeUTF8("a\xFF" "b"), "a\uFFFD" "b");
    EXPECT_EQ(UnicodeText::uppercased("stra\u00DFe"), "STRASSE");
}

}  // namespace
