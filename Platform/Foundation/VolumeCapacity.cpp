/*
 * Finds the free bytes for a folder, first from an installed lookup, then from the file system
 * when there is none or it gives no answer.
 */
#include "Platform/Foundation/VolumeCapacity.h"

#include <mutex>

namespace {

std::mutex& lookupMutex() {
    // Made on first use, so a lookup can be installed even during static initialization.
    static std::mutex mutex;
    return mutex;
}

VolumeCapacity::Lookup& installedLookup() {
    static VolumeCapacity::Lookup lookup;
    return lookup;
}

}  // namespace

void VolumeCapacity::setLookup(Lookup lookup) {
    std::lock_guard lock(lookupMutex());
    installedLookup() = std::move(lookup);
}

std::optional<std::int64_t> VolumeCapacity::availableBytes(const std::filesystem::path& folder) {
    Lookup lookup;
    {
        // Copied under the lock and called after it, so a lookup may itself call setLookup.
        std::lock_guard lock(lookupMutex());
        lookup = installedLookup();
    }
    std::error_code error;
    // Comes before the lookup, so a path to a plain file is absent too.
    if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
    if (lookup) {
        if (auto bytes = lookup(folder)) return bytes;
    }
    const auto space = std::filesystem::space(folder, error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(space.available);
}
