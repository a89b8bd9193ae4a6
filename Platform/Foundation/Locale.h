#pragma once

#include <optional>
#include <string>

// A locale by identifier ("en_US", "zh-Hant"), with region names from ICU.
class Locale {
public:
    explicit Locale(std::string identifier);

    // The user's locale: from the environment (LC_ALL, LC_MESSAGES, LANG), or the
    // one a test set.
    static Locale current();
    static void setCurrentIdentifier(std::optional<std::string> identifier);
    // The locale the environment names ("en_US" of "en_US.UTF-8"); absent for
    // none, "C" or "POSIX".
    static std::optional<std::string> environmentIdentifier();

    const std::string& identifier() const { return identifier_; }
    std::optional<std::string> regionCode() const;
    // The region's name in this locale's language; absent when it has none.
    std::optional<std::string> localizedRegionName(const std::string& regionCode) const;

private:
    std::string identifier_;
};
