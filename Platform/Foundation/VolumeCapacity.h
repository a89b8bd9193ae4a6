#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

// The free bytes of the volume a folder is on, as the machine reports them.
// A machine (the simulated host) may answer for its own volumes; the rest is
// asked of the file system.
class VolumeCapacity {
public:
    // Absent: the folder is not one of the machine's volumes.
    using Lookup = std::function<std::optional<std::int64_t>(const std::filesystem::path& folder)>;

    // Null: every folder is asked of the file system.
    static void setLookup(Lookup lookup);
    // Absent when the folder does not exist or its volume cannot be asked.
    static std::optional<std::int64_t> availableBytes(const std::filesystem::path& folder);
};
