#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

// The machine's mount table as DiskArbitration reads it: which folder is
// mounted on a disk node. The machine (the simulated host) supplies it.
class DAMountTable {
public:
    using Lookup = std::function<std::optional<std::filesystem::path>(std::string_view bsdName)>;

    // Null: nothing is mounted anywhere.
    static void setLookup(Lookup lookup);
    static std::optional<std::filesystem::path> volumeFor(std::string_view bsdName);
};
