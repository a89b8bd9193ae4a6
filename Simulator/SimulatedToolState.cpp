/*
 * Keeps the state that the host and its tools share as links, marker files and line logs in one
 * folder, with no copy in memory, so a query sees what another process last did. An attached disk
 * is one link that moves between two folders, and a disk in use is marked by an empty file. Opened
 * targets and sudo runs are JSON lines, appended and read back in order. The host's calls about
 * disks take a bare name as it is, while those made for the tools check and shorten it first.
 */
#include "Simulator/SimulatedToolState.h"

#include "Platform/Foundation/Bundle.h"
#include "Simulator/PasswordHash.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMounted = "mounted";
constexpr const char* kUnmounted = "unmounted";
constexpr const char* kInUse = "in-use";
constexpr const char* kOpened = "opened";
constexpr const char* kRoot = "root";
constexpr const char* kAdministrator = "administrator";
constexpr const char* kSudo = "sudo";

// Only a disk node name may become a file name here; anything else (a "..",
// a slash) names no disk.
std::optional<std::string> bsdName(const std::string& disk) {
    // The whole text must match, and the second group drops the prefix: "/dev/disk4s1" gives
    // "disk4s1", while "disk4/.." gives nothing.
    static const std::regex node("(/dev/)?(disk[0-9]+(s[0-9]+)?)");
    std::smatch match;
    if (!std::regex_match(disk, match, node)) return std::nullopt;
    return match[2].str();
}

// Reads where the link points without asking whether that folder exists; a missing link is an
// absent answer.
std::optional<fs::path> linkTarget(const fs::path& link) {
    std::error_code error;
    auto target = fs::read_symlink(link, error);
    if (error) return std::nullopt;
    return target;
}

// One JSON value a line, appended in one write so that tools running at the
// same time do not mix their lines.
void appendLine(const fs::path& file, const nlohmann::json& value) {
    // dump escapes line breaks inside strings, so a value stays on one line, and the replace
    // handler substitutes invalid UTF-8 where the default would throw.
    const auto line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::ofstream(file, std::ios::app) << line + "\n" << std::flush;
}

std::vector<nlohmann::json> readLines(const fs::path& file) {
    std::vector<nlohmann::json> values;
    std::ifstream in(file);
    // A line that is not JSON becomes a discarded value instead of an exception; it is neither
    // string nor array, so the readers skip it. A missing file gives no lines.
    for (std::string line; std::getline(in, line);) values.push_back(nlohmann::json::parse(line, nullptr, false));
    return values;
}

}  // namespace

// Made absolute because children get this path through the environment and may run in another
// folder.
SimulatedToolState::SimulatedToolState(fs::path folder) : folder_(fs::absolute(std::move(folder))) {
    fs::create_directories(folder_ / kMounted);
    fs::create_directories(folder_ / kUnmounted);
}

std::optional<SimulatedToolState> SimulatedToolState::forTool(const std::string& toolName) {
    const char* folder = std::getenv(kEnvironmentVariable);
    std::error_code error;
    // Checked before constructing, since the constructor would create a missing folder and hide a
    // wrong name.
    if (folder && fs::is_directory(folder, error)) return SimulatedToolState(folder);
    std::cerr << toolName << ": no simulated host (" << kEnvironmentVariable << " names no folder)\n";
    return std::nullopt;
}

void SimulatedToolState::exportToChildren() const {
    const auto tools = Bundle::applicationFolderItem("simulated-tools").string();
    const char* current = std::getenv("PATH");
    std::string path = current ? current : "";
    // PATH stays as it is when the tools already come first, so repeated calls do not lengthen it.
    // An empty PATH gets no ':' after the tools, since an empty entry means the current folder.
    if (path != tools && !path.starts_with(tools + ":")) path = path.empty() ? tools : tools + ":" + path;
    setenv("PATH", path.c_str(), 1);
    setenv(kEnvironmentVariable, folder_.c_str(), 1);
}

void SimulatedToolState::attach(const std::string& bsdName, const fs::path& volume, bool mounted) {
    // Creating a link over an existing one throws, and a link left in the other folder would show
    // the disk in both states.
    detach(bsdName);
    // A relative target would be resolved from the link's own folder, hence the absolute path.
    fs::create_symlink(fs::absolute(volume), folder_ / (mounted ? kMounted : kUnmounted) / bsdName);
}

void SimulatedToolState::detach(const std::string& bsdName) {
    fs::remove(folder_ / kMounted / bsdName);
    fs::remove(folder_ / kUnmounted / bsdName);
}

std::optional<fs::path> SimulatedToolState::mountedVolume(const std::string& bsdName) const {
    return linkTarget(folder_ / kMounted / bsdName);
}

std::optional<fs::path> SimulatedToolState::mount(const std::string& disk) const {
    return move(disk, kUnmounted, kMounted);
}

std::optional<fs::path> SimulatedToolState::unmount(const std::string& disk) const {
    return move(disk, kMounted, kUnmounted);
}

// Already in place counts as done, as it does for the real tool.
std::optional<fs::path> SimulatedToolState::move(const std::string& disk, const char* from, const char* to) const {
    auto name = bsdName(disk);
    if (!name) return std::nullopt;
    const auto source = folder_ / from / *name;
    const auto destination = folder_ / to / *name;
    std::error_code error;
    fs::rename(source, destination, error);
    // The rename's error is ignored because the destination tells the result: mounting disk4s1
    // twice fails to rename the second time but still finds the link, and an unattached disk finds
    // none.
    return linkTarget(destination);
}

void SimulatedToolState::setInUse(const std::string& bsdName, bool inUse) const {
    fs::create_directories(folder_ / kInUse);
    if (inUse) std::ofstream(folder_ / kInUse / bsdName);
    else fs::remove(folder_ / kInUse / bsdName);
}

bool SimulatedToolState::isInUse(const std::string& disk) const {
    const auto name = bsdName(disk);
    std::error_code error;
    return name && fs::exists(folder_ / kInUse / *name, error);
}

void SimulatedToolState::recordOpened(const std::string& target) const { appendLine(folder_ / kOpened, target); }

std::vector<std::string> SimulatedToolState::opened() const {
    std::vector<std::string> targets;
    for (const auto& target : readLines(folder_ / kOpened)) {
        if (target.is_string()) targets.push_back(target.get<std::string>());
    }
    return targets;
}

void SimulatedToolState::setRoot(const fs::path& root) const {
    std::error_code ignored;
    fs::remove(folder_ / kRoot, ignored);
    fs::create_directory_symlink(fs::absolute(root), folder_ / kRoot);
}

std::optional<fs::path> SimulatedToolState::root() const { return linkTarget(folder_ / kRoot); }

// Written aside and renamed into place, so a checker never reads half a record.
void SimulatedToolState::setAdministratorPassword(std::string_view password) const {
    const auto file = folder_ / kAdministrator;
    const auto written = folder_ / (std::string(kAdministrator) + ".new");
    std::ofstream(written, std::ios::trunc) << PasswordHash::make(password) << "\n";
    // Narrowed before the rename, so under its final name the record is open to its owner alone
    // from the start.
    fs::permissions(written, fs::perms::owner_read | fs::perms::owner_write);
    fs::rename(written, file);
}

bool SimulatedToolState::isAdministratorPassword(std::string_view password) const {
    std::ifstream in(folder_ / kAdministrator);
    std::string record;
    return std::getline(in, record) && PasswordHash::matches(record, password);
}

void SimulatedToolState::recordSudo(const std::vector<std::string>& arguments) const {
    appendLine(folder_ / kSudo, arguments);
}

std::vector<std::vector<std::string>> SimulatedToolState::sudoRuns() const {
    std::vector<std::vector<std::string>> runs;
    for (const auto& run : readLines(folder_ / kSudo)) {
        // An empty array is kept as a run without arguments; only values that are no array are
        // dropped.
        if (!run.is_array()) continue;
        std::vector<std::string> arguments;
        for (const auto& argument : run) {
            if (argument.is_string()) arguments.push_back(argument.get<std::string>());
        }
        runs.push_back(std::move(arguments));
    }
    return runs;
}
