#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// One row of the release-notes window: one firmware release of a model.
struct ReleaseNote {
    std::string version;  // the word for "Version", a blank and the release's version
    std::string date;
    std::string notes;  // "1. first\n2. second"

    // The row for an entry of the release-notes document, with the notes in
    // the locale (an identifier such as "en_GB"), else in "en-US". Absent when
    // the entry lacks a text `version` or `date`, its `note` is not an object
    // of text lists, or it has neither language.
    static std::optional<ReleaseNote> fromEntry(const nlohmann::json& entry, std::string_view localeIdentifier,
                                                std::string_view versionWord);
};
