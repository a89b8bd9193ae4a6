/*
 * Collects setting values from a JSON file and then from environment variables, the later source
 * overwriting the earlier. read does the merging and value runs it for a single key. A file that
 * cannot be read or parsed costs only its own values: readObject then returns an empty object, and
 * the environment is still consulted.
 */
#include "Stelvane_Body/Shell/SettingsFile.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

// Settings are a few texts; a file this large is no settings file.
constexpr std::size_t largestFile = 1 << 20;

void note(std::string_view owner, const std::string& text) { Log::line("[" + std::string(owner) + "] " + text); }

// The file's object; an empty one when there is no file or it is no JSON object.
nlohmann::json readObject(const std::filesystem::path& file, std::string_view owner) {
    std::optional<std::string> text;
    try {
        text = FileManager::defaultManager().smallFileContents(file, largestFile);
    } catch (const std::exception& error) {
        note(owner, std::string("built-in values kept: ") + error.what());
        return nlohmann::json::object();
    }
    if (!text) return nlohmann::json::object();
    // With exceptions off, a syntax error yields a discarded value, which is_object() rejects just
    // as it does an array or a number.
    auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (json.is_object()) return json;
    note(owner, "built-in values kept: " + file.string() + " is not a JSON object");
    return nlohmann::json::object();
}

}  // namespace

std::map<std::string, std::string> SettingsFile::read(const std::optional<std::filesystem::path>& file,
                                                      const std::vector<Key>& keys, std::string_view owner) {
    std::map<std::string, std::string> values;
    if (file) {
        const auto json = readObject(*file, owner);
        for (const Key& key : keys) {
            auto it = json.find(key.name);
            if (it == json.end()) continue;
            if (it->is_string()) values[key.name] = it->get<std::string>();
            else note(owner, std::string(key.name) + " is not a text; ignored (" + file->string() + ")");
        }
    }
    for (const Key& key : keys) {
        // A variable that is set but empty still counts and replaces the file's text.
        if (const char* value = std::getenv(key.variable)) values[key.name] = value;
    }
    return values;
}

std::string SettingsFile::value(const std::optional<std::filesystem::path>& file, Key key, std::string_view owner) {
    auto values = read(file, {key}, owner);
    const auto found = values.find(key.name);
    // A key without a value and a key set to an empty text look the same to the caller.
    return found == values.end() ? "" : std::move(found->second);
}
