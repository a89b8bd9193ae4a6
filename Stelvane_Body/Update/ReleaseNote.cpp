/*
 * Turns one JSON entry into display text, checking the shape of everything first so that the later
 * conversions cannot meet a wrong type.
 */
#include "Stelvane_Body/Update/ReleaseNote.h"

#include <algorithm>

namespace {

using JSON = nlohmann::json;

bool isTextList(const JSON& value) {
    return value.is_array() && std::ranges::all_of(value, [](const JSON& line) { return line.is_string(); });
}

// Expects a list that passed isTextList, since get<std::string> throws on other types. An empty
// list gives an empty text.
std::string numbered(const JSON& lines) {
    std::string text;
    int number = 0;
    for (const JSON& line : lines) {
        if (number > 0) text += '\n';
        text += std::to_string(++number) + ". " + line.get<std::string>();
    }
    return text;
}

}  // namespace

std::optional<ReleaseNote> ReleaseNote::fromEntry(const JSON& entry, std::string_view localeIdentifier,
                                                  std::string_view versionWord) {
    if (!entry.is_object()) return std::nullopt;
    auto version = entry.find("version");
    auto date = entry.find("date");
    auto note = entry.find("note");
    // The lists of all languages are checked, so one malformed translation rejects the entry even
    // when the wanted language is sound.
    if (version == entry.end() || !version->is_string() || date == entry.end() || !date->is_string() ||
        note == entry.end() || !note->is_object() || !std::ranges::all_of(*note, isTextList)) {
        return std::nullopt;
    }
    std::string key(localeIdentifier);
    // Locale identifiers use an underscore and the document's keys a hyphen: "en_GB" looks up
    // "en-GB", then falls back to "en-US".
    std::ranges::replace(key, '_', '-');
    auto lines = note->find(key);
    if (lines == note->end()) lines = note->find("en-US");
    if (lines == note->end()) return std::nullopt;
    return ReleaseNote{std::string(versionWord) + " " + version->get<std::string>(), date->get<std::string>(),
                       numbered(*lines)};
}
