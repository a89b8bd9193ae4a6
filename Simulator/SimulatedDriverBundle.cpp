/*
 * Keeps a driver bundle as real files under the host's root and answers kextstat and kextload
 * requests about it. Requests arrive as text on the control socket, answer() sorts them by prefix,
 * and both load forms end in load() once the bundle's identifier is accepted. Being installed is a
 * matter of files and being loaded a matter of the host's kernel, so either can hold without the
 * other.
 */
#include "Simulator/SimulatedDriverBundle.h"

#include "SCSIDriver/QXRSCSIDriver_info.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kListingHeader =
    "Index Refs Address            Size       Wired      Name (Version) UUID <Linked Against>\n";

fs::path infoPlist(const fs::path& bundle) { return bundle / "Contents" / "Info.plist"; }

}  // namespace

// The routes call back into this object, so they are declared last: the mutex, behaviour and
// counter exist before the first request, and the routes go before the control server does.
SimulatedDriverBundle::SimulatedDriverBundle(SimulatedHost& host, std::chrono::milliseconds clientBound)
    : host_(host),
      control_(host.toolState().folder() / kSocketName, clientBound),
      kextstatRoute_(control_.route("kextstat", [this](const std::string& request) { return answer(request); })),
      kextloadRoute_(control_.route("kextload", [this](const std::string& request) { return answer(request); })) {}

// relative_path() drops the leading slash; joining the absolute path as it stands would discard
// the host's root.
fs::path SimulatedDriverBundle::installedFolder() const { return host_.root() / fs::path(kInstalledPath).relative_path(); }

void SimulatedDriverBundle::install() {
    fs::create_directories(installedFolder() / "Contents");
    // The temporary stream closes at the end of the statement, so the file is written out when
    // install() returns.
    std::ofstream(infoPlist(installedFolder())) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                                << "\t<key>CFBundleIdentifier</key>\n\t<string>"
                                                << kQXRSCSIDriverBundleIdentifier << "</string>\n</dict>\n</plist>\n";
}

std::optional<std::string> SimulatedDriverBundle::bundleIdentifier(const fs::path& bundle) {
    std::ifstream in(infoPlist(bundle));
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    static const std::regex entry(R"(<key>CFBundleIdentifier</key>\s*<string>([^<]*)</string>)");
    std::smatch match;
    // The match holds iterators into this string, so the text needs a name and must live until the
    // group is copied out.
    const std::string plist = text.str();
    if (!std::regex_search(plist, match, entry)) return std::nullopt;
    return match[1].str();
}

// Removes files only: a driver already loaded stays loaded. Without an installed bundle this does
// nothing.
void SimulatedDriverBundle::uninstall() { fs::remove_all(installedFolder()); }

bool SimulatedDriverBundle::isInstalled() const { return fs::exists(installedFolder()); }

void SimulatedDriverBundle::setLoadBehaviour(LoadBehaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviour_ = std::move(behaviour);
}

std::pair<int, std::string> SimulatedDriverBundle::kextstat() const {
    std::string listing = kListingHeader;
    if (host_.isDriverLoaded()) {
        listing += std::string("  183    0 0xffffff7f8a1b2000 0x6000     0x6000     ") + kQXRSCSIDriverBundleIdentifier +
                   " (1.0.0) 5C1A7E42-9B3D-4F0E-8A61-2D7C3B9E4F10 <36 5 4 3 1>\n";
    }
    return {0, listing};
}

std::pair<int, std::string> SimulatedDriverBundle::kextload(const std::string& identifier) {
    // Counted before the checks, so refused requests count as well.
    ++loadRequests_;
    if (identifier != kQXRSCSIDriverBundleIdentifier || !isInstalled()) {
        return {1, "Kext with identifier " + identifier + " not found in the extension folders.\n"};
    }
    return load();
}

// Only a path inside the simulated Mac: an absolute one that never goes up.
std::pair<int, std::string> SimulatedDriverBundle::kextloadBundle(const std::string& path) {
    ++loadRequests_;
    const fs::path macPath(path);
    // Whole path components are compared: "/Library/../x" is refused, while a folder named "a..b"
    // passes.
    const bool inside = macPath.is_absolute() && std::ranges::find(macPath, "..") == macPath.end();
    const auto identifier = inside ? bundleIdentifier(host_.root() / macPath.relative_path()) : std::nullopt;
    if (!identifier) return {1, "No kernel extension bundle at " + path + ".\n"};
    if (*identifier != kQXRSCSIDriverBundleIdentifier) {
        return {1, "The kernel has no code for " + *identifier + " (" + path + ").\n"};
    }
    return load();
}

std::pair<int, std::string> SimulatedDriverBundle::load() {
    LoadBehaviour behaviour;
    {
        // Copied under the lock and used after it, so the mutex is not held while the driver loads
        // and starts on plugged cameras. Loading and the reported status are independent: a load
        // can succeed and still report failure.
        std::lock_guard lock(mutex_);
        behaviour = behaviour_;
    }
    if (behaviour.loads) host_.loadDriver();
    return {behaviour.status, behaviour.output};
}

HostControlServer::Answer SimulatedDriverBundle::answer(const std::string& request) {
    std::pair<int, std::string> reply{HostControlServer::kUnknownRequest, "unknown request\n"};
    // The "-b" form must be tested before the plain one, whose prefix it also has. The numbers 12
    // and 9 are the lengths of the two prefixes.
    if (request == "kextstat") reply = kextstat();
    else if (request.starts_with("kextload -b ")) reply = kextload(request.substr(12));
    else if (request.starts_with("kextload ")) reply = kextloadBundle(request.substr(9));
    return {reply.first, std::move(reply.second)};
}
