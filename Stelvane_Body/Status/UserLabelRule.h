#pragma once

#include <cstddef>
#include <optional>
#include <string>

// What the label editor allows as the user types: digits, Latin letters and
// the underscore, not blank, at most a model's number of characters.
class UserLabelRule {
public:
    enum class Look { accepted, refused };  // black border and OK enabled / red border and OK disabled
    struct Checked {
        std::string text;         // cut to the limit
        std::optional<Look> look;  // absent when the pattern does not compile (the look stays)
        bool operator==(const Checked&) const = default;
    };

    static constexpr const char* kForbiddenPattern = "[^\\u0030-\\u0039\\u0041-\\u005A\\u0061-\\u007A\\u005F]";

    // 20 characters on a QXREMV, 25 on the others; 7 on a camera that takes the
    // label in its hex form, whose payload holds no more.
    static std::size_t limit(const std::string& modelName, bool hexForm);
    static Checked check(const std::string& typed, std::size_t limit);
    // Absent when the pattern does not compile (with a diagnostic line).
    static std::optional<bool> hasForbiddenCharacter(const std::string& label);
};
