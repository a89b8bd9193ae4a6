#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Where the machine's absolute system paths ("/Library/Extensions/...",
// "/Volumes/...") are: under the simulated host's root folder once one is set.
class SystemPaths {
public:
    static void setRoot(std::optional<std::filesystem::path> root);
    static std::optional<std::filesystem::path> root();
    // The path itself when no root is set or it is not a system path.
    static std::filesystem::path resolve(std::string_view systemPath);
};
