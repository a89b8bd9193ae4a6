#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

// The application's user-defaults store: a small JSON file of text values,
// read on every access so that every holder sees the same values.
class SPUUserDefaults {
public:
    explicit SPUUserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

    std::optional<std::string> string(const std::string& key) const;
    // An absent value removes the key.
    void setString(const std::string& key, const std::optional<std::string>& value) const;

private:
    nlohmann::json load() const;

    std::filesystem::path file_;
};
