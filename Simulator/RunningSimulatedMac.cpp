/*
 * Registers a running simulated Mac as a symbolic link, named by its process id and pointing at
 * its root, in a folder of the user's. The constructor makes the link and the destructor removes
 * it. roots reads the links back in sorted order and clears away those whose process no longer
 * runs.
 */
#include "Simulator/RunningSimulatedMac.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool runs(const std::string& name) {
    if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) return false;
    const long pid = std::strtol(name.c_str(), nullptr, 10);
    // Signal 0 only tests whether the process exists, and EPERM means it does but belongs to
    // someone else. Zero is excluded because kill would take it as the caller's own process group.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

RunningSimulatedMac::RunningSimulatedMac(const fs::path& root) {
    const fs::path entries = folder();
    std::error_code error;
    fs::create_directories(entries, error);
    fs::permissions(entries, fs::perms::owner_all, error);
    entry_ = entries / std::to_string(::getpid());
    // Process ids are reused, and a link left under this one would make the creation below fail.
    fs::remove(entry_, error);
    fs::create_directory_symlink(fs::absolute(root), entry_, error);
}

RunningSimulatedMac::~RunningSimulatedMac() {
    std::error_code ignored;
    fs::remove(entry_, ignored);
}

fs::path RunningSimulatedMac::folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return fs::path(runtime) / "stelvane-body-macs";
    return fs::temp_directory_path() / ("stelvane-body-macs-" + std::to_string(::getuid()));
}

std::vector<fs::path> RunningSimulatedMac::roots() {
    std::vector<fs::path> roots;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder(), error)) {
        std::error_code ignored;
        if (!runs(entry.path().filename().string())) {
            fs::remove(entry.path(), ignored);
            continue;
        }
        if (auto root = fs::read_symlink(entry.path(), ignored); !ignored) roots.push_back(std::move(root));
    }
    std::ranges::sort(roots);
    return roots;
}
