#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The application's settings file: a JSON object of texts (comments allowed).
// A setting's environment variable wins over the file. Values are never
// logged: settings hold secrets, and the parser's own messages would quote them.
class SettingsFile {
public:
    struct Key {
        const char* name;
        const char* variable;
    };

    template <class Config>
    struct Field {
        const char* name;
        const char* variable;
        std::string Config::*member;
    };

    // The value the file, then the environment, gives each key that has one.
    // `owner` names the reader in its console lines.
    static std::map<std::string, std::string> read(const std::optional<std::filesystem::path>& file,
                                                   const std::vector<Key>& keys, std::string_view owner);
    // The one key's value; empty when neither the file nor the environment gives one.
    static std::string value(const std::optional<std::filesystem::path>& file, Key key, std::string_view owner);

    // Sets the fields that have a value.
    template <class Config, std::size_t N>
    static void apply(Config& config, const Field<Config> (&fields)[N],
                      const std::optional<std::filesystem::path>& file, std::string_view owner) {
        std::vector<Key> keys;
        for (const auto& field : fields) keys.push_back({field.name, field.variable});
        const auto values = read(file, keys, owner);
        for (const auto& field : fields) {
            if (auto it = values.find(field.name); it != values.end()) config.*field.member = it->second;
        }
    }
};
