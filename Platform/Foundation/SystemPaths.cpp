/*
 * Maps absolute system paths into a root folder that can be set, guarded by a mutex. Resolving
 * works on a copy of the root, so the lock is not held meanwhile.
 */
#include "Platform/Foundation/SystemPaths.h"

#include <array>
#include <mutex>

namespace {

std::mutex gPathsMutex;
std::optional<std::filesystem::path> gRoot;

// The closing slash makes whole folder names match: "/Volumes/A" does, "/Volumes" and "/VolumesA"
// do not.
constexpr std::array<std::string_view, 4> kSystemFolders{"/Library/", "/Volumes/", "/System/", "/Applications/"};

}  // namespace

void SystemPaths::setRoot(std::optional<std::filesystem::path> root) {
    std::lock_guard lock(gPathsMutex);
    gRoot = std::move(root);
}

std::optional<std::filesystem::path> SystemPaths::root() {
    std::lock_guard lock(gPathsMutex);
    return gRoot;
}

std::filesystem::path SystemPaths::resolve(std::string_view systemPath) {
    auto base = root();
    if (!base) return std::filesystem::path(systemPath);
    for (auto folder : kSystemFolders) {
        // The leading slash goes because appending an absolute path would replace the base: with
        // root "/r", "/Volumes/A" becomes "/r/Volumes/A".
        if (systemPath.starts_with(folder)) return *base / systemPath.substr(1);
    }
    return std::filesystem::path(systemPath);
}
