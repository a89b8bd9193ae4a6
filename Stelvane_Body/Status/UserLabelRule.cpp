/*
 * Decides how long a camera's user label may be and whether a typed one is acceptable. limit()
 * gives the length that check() is then called with; check() cuts the text and judges what is
 * left.
 */
#include "Stelvane_Body/Status/UserLabelRule.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSRegularExpression.h"
#include "Platform/Foundation/UnicodeText.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t kEMVLimit = 20;
constexpr std::size_t kLimit = 25;
// The hex form takes the count and four digits a character: 7 fill 29 of the 32 bytes.
constexpr std::size_t kHexFormLimit = 7;

bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// The hex form overrides the model: an eighth character would need 33 bytes.
std::size_t UserLabelRule::limit(const std::string& modelName, bool hexForm) {
    if (hexForm) return kHexFormLimit;
    return modelName == "QXREMV" ? kEMVLimit : kLimit;
}

std::optional<bool> UserLabelRule::hasForbiddenCharacter(const std::string& label) {
    std::string error;
    const auto expression = NSRegularExpression::initWithPattern(kForbiddenPattern, error);
    if (!expression) {
        Log::line("invalid regex: " + error);
        return std::nullopt;
    }
    return expression->numberOfMatchesInString(label) > 0;
}

// Counts and cuts whole characters, not bytes. The rules see only the cut text: with limit 7,
// "Camera 12" is judged as "Camera ".
UserLabelRule::Checked UserLabelRule::check(const std::string& typed, std::size_t limit) {
    auto characters = UnicodeText::characters(typed);
    std::string text = typed;
    if (characters.size() > limit) {
        text.clear();
        for (std::size_t i = 0; i < limit; ++i) text += characters[i];
    }
    const auto forbidden = hasForbiddenCharacter(text);
    // The pattern did not compile: the cut text returns without a verdict.
    if (!forbidden) return {text, std::nullopt};
    const bool accepted = !*forbidden && !isBlank(text);
    return {text, accepted ? Look::accepted : Look::refused};
}
