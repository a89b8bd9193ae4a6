/*
 * Works out which locale applies and answers region questions about it through ICU. An identifier
 * set by a caller wins over the environment, and "en" stands in when neither gives one. The
 * resulting object holds only its identifier string; ICU locales are built anew in each region
 * lookup.
 */
#include "Platform/Foundation/Locale.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <mutex>

namespace {

std::mutex gCurrentMutex;
std::optional<std::string> gCurrentOverride;

}  // namespace

Locale::Locale(std::string identifier) : identifier_(std::move(identifier)) {}

std::optional<std::string> Locale::environmentIdentifier() {
    // The first variable that is set and not empty decides, even when it names no language:
    // LC_ALL=C with LANG=de_DE gives nullopt, not "de_DE".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string id(value);
        // "de_DE.UTF-8@euro" is cut at the dot to "de_DE"; with neither sign present, npos keeps
        // the whole string.
        id = id.substr(0, id.find_first_of(".@"));  // drop the encoding and modifier
        if (id.empty() || id == "C" || id == "POSIX") return std::nullopt;
        return id;
    }
    return std::nullopt;
}

Locale Locale::current() {
    std::lock_guard lock(gCurrentMutex);
    return Locale(gCurrentOverride ? *gCurrentOverride : environmentIdentifier().value_or("en"));
}

void Locale::setCurrentIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(gCurrentMutex);
    // nullopt takes the override away, so current() reads the environment again.
    gCurrentOverride = std::move(identifier);
}

std::optional<std::string> Locale::regionCode() const {
    // "zh-Hant-TW" becomes "zh_Hant_TW" and yields "TW"; "zh-Hant" has no region and yields
    // nullopt.
    std::string posixForm = identifier_;
    for (char& c : posixForm) if (c == '-') c = '_';
    icu::Locale locale(posixForm.c_str());
    std::string region = locale.getCountry();
    if (region.empty()) return std::nullopt;
    return region;
}

std::optional<std::string> Locale::localizedRegionName(const std::string& regionCode) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale displayLocale = icu::Locale::forLanguageTag(identifier_.c_str(), status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::Locale region("", regionCode.c_str());
    icu::UnicodeString name;
    region.getDisplayCountry(displayLocale, name);
    std::string text;
    name.toUTF8String(text);
    // ICU answers with the code itself when it has no name for it.
    if (text.empty() || text == regionCode) return std::nullopt;
    return text;
}
